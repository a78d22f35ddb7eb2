// The upload exchange alone, for bench/upload.sh: one UploadExchange::uploadOneFile with the default
// limits (the 200 ms pause, the stall limit) and the same chunks, progress calls and list-row
// updates as talveros-cli, but no control connection and no start of the whole program. Set beside
// talveros-cli and plain_upload_sender it tells the upload's own cost from the CLI's.
// Usage: exchange_upload_sender HOST PORT FILE     (exit status: the upload result)
#include "host/upload_state.h"
#include "upload/upload_exchange.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// The list row and the user's side, doing nothing, as with --quiet.
class QuietRow final : public talveros::UploadRow {
public:
    void setUploadTotalBytes(std::int64_t) override {}
    void updateUploadProgress(std::int64_t) override {}
    void endUploadRow() override {}
};

class QuietUi final : public talveros::UploadUi {
public:
    void setUploadCaption(std::string_view) override {}
    void message(std::string_view) override {}
    std::optional<std::vector<std::string>> chooseFiles() override { return std::nullopt; }
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: exchange_upload_sender HOST PORT FILE\n");
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN); // as talveros-cli does
    talveros::UploadState state;
    QuietRow row;
    QuietUi ui;
    talveros::UploadExchange exchange(state, row, ui);
    return exchange.uploadOneFile(argv[1], std::stoi(argv[2]), argv[3],
                                  std::filesystem::path(argv[3]).filename().string());
}
