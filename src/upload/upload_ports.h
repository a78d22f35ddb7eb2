#pragma once
// What an upload touches outside itself, as small interfaces the front ends implement: the upload
// row of the video list, and the user's side (the button's caption, messages, the choice of files,
// progress for a front end that shows more than the list).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talveros {

// The upload row of the video list. Byte counts are 64-bit: files of 2 GiB and more are common.
class UploadRow {
public:
    virtual ~UploadRow() = default;
    virtual void setUploadTotalBytes(std::int64_t total) = 0;
    // Sets uploadedBytes and shows it against uploadTotalBytes in the row (percentage, mebibytes,
    // colour), in one step.
    virtual void updateUploadProgress(std::int64_t uploadedBytes) = 0;
    // The row turns plain again and no row is the upload row.
    virtual void endUploadRow() = 0;
};

class UploadUi {
public:
    virtual ~UploadUi() = default;
    virtual void setUploadCaption(std::string_view caption) = 0;
    // Shows a message and returns when the user has dismissed it.
    virtual void message(std::string_view text) = 0;
    // The files of one batch (full paths, in order); nullopt when the user chose none.
    virtual std::optional<std::vector<std::string>> chooseFiles() = 0;
    // After the name is accepted (sent 0) and after every chunk: `name` is the bare local name.
    virtual void onProgress(std::string_view name, std::int64_t sent, std::int64_t total) {
        static_cast<void>(name);
        static_cast<void>(sent);
        static_cast<void>(total);
    }
};

} // namespace talveros
