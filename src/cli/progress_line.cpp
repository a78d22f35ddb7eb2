#include "cli/progress_line.h"

#include <algorithm>
#include <iostream>
#include <unistd.h>

namespace talveros::cli {

std::string progressBar(double fraction, int width) {
    const int filled = static_cast<int>(std::clamp(fraction, 0.0, 1.0) * width);
    return '[' + std::string(static_cast<std::size_t>(filled), '#') +
           std::string(static_cast<std::size_t>(width - filled), '.') + ']';
}

bool progressWanted(const std::ostream& err, bool quiet) {
    return !quiet && &err == &std::cerr && ::isatty(STDERR_FILENO) == 1;
}

void ProgressLine::draw(const std::string& text, bool force) {
    const auto now = Clock::now();
    if (open_ && !force && now - drawn_ < std::chrono::milliseconds(100)) {
        return;
    }
    drawn_ = now;
    open_ = true;
    // "\r" and clear-to-end-of-line redraw in place.
    out_ << '\r' << text << "\x1b[K" << std::flush;
}

void ProgressLine::finish() {
    if (open_) {
        out_ << '\n' << std::flush;
        open_ = false;
    }
}

} // namespace talveros::cli
