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
    return formatUploadProgress(name, sent, total,
                                std::optional(seconds > 0 ? static_cast<double>(sent) / seconds : 0.0));
}

std::string formatUploadProgress(std::string_view name, std::int64_t sent, std::int64_t total,
                                 std::optional<double> bytesPerSecond) {
    const double fraction =
        total > 0 ? std::clamp(static_cast<double>(sent) / static_cast<double>(total), 0.0, 1.0) : 1.0;
    const double rate = bytesPerSecond.value_or(0);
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
    std::snprintf(line, sizeof line, " %s %3d%%  %.1f/%.1f MB  %.1f MB/s  %s left",
                  progressBar(fraction, 20).c_str(), static_cast<int>(fraction * 100),
                  static_cast<double>(sent) / 1e6, static_cast<double>(total) / 1e6, rate / 1e6,
                  left.c_str());
    return shortened(name, 24) + line;
}

void UploadProgressBar::update(std::string_view name, std::int64_t sent, std::int64_t total) {
    const auto now = Clock::now();
    const bool newFile = !line_.open() || sent == 0 || name != name_;
    if (newFile) {
        line_.finish();
        name_ = name;
        rate_.start(now);
    }
    rate_.add(now, sent);
    line_.draw(formatUploadProgress(name, sent, total, rate_.bytesPerSecond(now)), newFile || sent >= total);
}

} // namespace talveros::cli
