// Feeds arbitrary bytes to the emulator's connection handler as a host would send them: as they
// are, behind a control greeting and behind an upload greeting, cut into reads at positions taken
// from the input. The card is a folder inside a private temporary folder; after every input that
// folder must hold the card and nothing else, whatever names the upload frames carried.
#include "sim/fan_connection.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace talveros;
using namespace talveros::sim;

struct Sandbox {
    fs::path root;
    fs::path card;
    Sandbox() {
        std::string pattern = (fs::temp_directory_path() / "talveros-fuzz-sim-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        root = pattern;
        card = root / "card";
    }
    ~Sandbox() {
        std::error_code error;
        fs::remove_all(root, error);
    }
    void reset() const {
        std::error_code error;
        fs::remove_all(card, error);
        fs::create_directory(card);
        for (const char* name : {"a.BIN", "a.mp3", "b.BIN"}) {
            std::FILE* file = std::fopen((card / name).c_str(), "w");
            if (file != nullptr) {
                std::fclose(file);
            }
        }
    }
    // Only the card folder in the sandbox, and only plain files in the card.
    void check() const {
        for (const auto& entry : fs::directory_iterator(root)) {
            if (entry.path() != card) {
                std::abort();
            }
        }
        for (const auto& entry : fs::directory_iterator(card)) {
            if (!entry.is_regular_file()) {
                std::abort();
            }
        }
    }
};

Faults faultsFor(std::uint8_t selector) {
    Faults faults;
    switch (selector % 4) {
    case 1:
        faults.shortName = true;
        break;
    case 2:
        if (selector & 4) {
            faults.stallUploadAfter = selector;
        } else {
            faults.dropUploadAfter = selector;
        }
        faults.refusedNames.push_back("a.BIN");
        break;
    case 3:
        faults.split = faults.coalesce = faults.garbage = true;
        break;
    default:
        break;
    }
    return faults;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Sandbox sandbox;
    const ByteView input(data, size);
    const ByteView prefixes[] = {{}, controlGreeting(), uploadGreeting()};
    for (const auto prefix : prefixes) {
        sandbox.reset();
        SdCard card(sandbox.card);
        FanConfig config;
        config.faults = faultsFor(size > 0 ? data[size - 1] : 0);
        FanDevice device(card, config);
        FanConnection connection(device, 1, "fuzz");
        bool closed = connection.onBytes(prefix).close;
        std::size_t step = size > 0 ? data[0] % 64 + 1 : 1;
        for (std::size_t pos = 0; pos < size && !closed; pos += step, step = step * 7 % 97 + 1) {
            closed = connection.onBytes(input.subspan(pos, std::min(step, size - pos))).close;
            connection.onReportTimer();
        }
        connection.onClosed(size % 2 == 0);
        sandbox.check();
    }
    return 0;
}
