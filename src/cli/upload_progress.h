#pragma once
// The per-file progress bar of `talveros-cli upload`: bytes, percent, speed and time left, redrawn
// in place on a terminal.
#include "cli/progress_line.h"
#include "upload/upload_story.h"

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace talveros::cli {

// One line: "clip.BIN [#####...] 45%  12.3/27.0 MB  410.5 MB/s  0:03 left", at the average rate
// of `seconds` since the file began.
std::string formatUploadProgress(std::string_view name, std::int64_t sent, std::int64_t total,
                                 double seconds);
// The same at a rate measured elsewhere (RecentRate); no time left without one.
std::string formatUploadProgress(std::string_view name, std::int64_t sent, std::int64_t total,
                                 std::optional<double> bytesPerSecond);

class UploadProgressBar {
public:
    using Clock = std::chrono::steady_clock;

    explicit UploadProgressBar(std::ostream& out) : line_(out) {}

    // Redraws at most ten times a second, and always when a file starts or its last byte has gone.
    // The speed and the time left are those of the last few seconds (RecentRate).
    void update(std::string_view name, std::int64_t sent, std::int64_t total);
    // Ends the current line, if one is shown.
    void finish() { line_.finish(); }

private:
    ProgressLine line_;
    std::string name_;
    RecentRate rate_;
};

} // namespace talveros::cli
