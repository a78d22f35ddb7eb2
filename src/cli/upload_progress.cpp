#include "cli/upload_progress.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace talveros::cli {
namespace {

// At most `limit` characters of a UTF-8 name, cut at a character boundary.
std::string shortened(std::string_view name, std::size_t limit) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if ((static_cast<unsigned char>(name[i]) & 0xC0) != 0x80 && characters++ == limit) {
            return std::string(name.substr(0, i)) + "~";
        }
    }
    return std::string(name);
}

} // namespace

std::string formatUploadProgress(std::string_view name, std::int64_t sent, std::int64_t total,
                                 double seconds) {
    constexpr int barWidth = 20;
    const double fraction =
        total > 0 ? std::clamp(static_cast<double>(sent) / static_cast<double>(total), 0.0, 1.0) : 1.0;
    const int filled = static_cast<int>(fraction * barWidth);
    const double rate = seconds > 0 ? static_cast<double>(sent) / seconds : 0; // bytes per second
    std::string left = "--:--";
    if (sent >= total) {
        left = "0:00";
    } else if (rate > 0) {
        const auto remaining = static_cast<long>(static_cast<double>(total - sent) / rate + 0.5);
        char text[32];
        std::snprintf(text, sizeof text, "%ld:%02ld", remaining / 60, remaining % 60);
        left = text;
    }
    char line[160];
    std::snprintf(line, sizeof line, " [%s%s] %3d%%  %.1f/%.1f MB  %.1f MB/s  %s left",
                  std::string(static_cast<std::size_t>(filled), '#').c_str(),
                  std::string(static_cast<std::size_t>(barWidth - filled), '.').c_str(),
                  static_cast<int>(fraction * 100), static_cast<double>(sent) / 1e6,
                  static_cast<double>(total) / 1e6, rate / 1e6, left.c_str());
    return shortened(name, 24) + line;
}

void UploadProgressBar::update(std::string_view name, std::int64_t sent, std::int64_t total) {
    const auto now = Clock::now();
    const bool newFile = !open_ || sent == 0 || name != name_;
    if (newFile) {
        finish();
        name_ = name;
        started_ = now;
    } else if (sent < total && now - drawn_ < std::chrono::milliseconds(100)) {
        return;
    }
    drawn_ = now;
    open_ = true;
    const double seconds = std::chrono::duration<double>(now - started_).count();
    // "\r" and clear-to-end-of-line redraw in place.
    out_ << '\r' << formatUploadProgress(name, sent, total, seconds) << "\x1b[K" << std::flush;
}

void UploadProgressBar::finish() {
    if (open_) {
        out_ << '\n' << std::flush;
        open_ = false;
    }
}

} // namespace talveros::cli
