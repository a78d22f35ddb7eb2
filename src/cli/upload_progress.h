#pragma once
// The per-file progress bar of `talveros-cli upload`: bytes, percent, speed and time left, redrawn
// in place on a terminal.
#include "cli/progress_line.h"

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace talveros::cli {

// One line: "clip.BIN [#####...] 45%  12.3/27.0 MB  410.5 MB/s  0:03 left".
std::string formatUploadProgress(std::string_view name, std::int64_t sent, std::int64_t total,
                                 double seconds);

class UploadProgressBar {
public:
    using Clock = std::chrono::steady_clock;

    explicit UploadProgressBar(std::ostream& out) : line_(out) {}

    // Redraws at most ten times a second, and always when a file starts or its last byte has gone.
    void update(std::string_view name, std::int64_t sent, std::int64_t total);
    // Ends the current line, if one is shown.
    void finish() { line_.finish(); }

private:
    ProgressLine line_;
    std::string name_;
    Clock::time_point started_{};
};

} // namespace talveros::cli
