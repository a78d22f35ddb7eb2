#include "protocol/wire_log.h"

#include "protocol/frame_codec.h"
#include "protocol/wifi_settings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string_view>

namespace talveros {

std::string hexDump(ByteView bytes) {
    std::string out;
    for (std::size_t line = 0; line < bytes.size(); line += 16) {
        char cell[4];
        std::string text;
        for (std::size_t i = line; i < line + 16; ++i) {
            if (i < bytes.size()) {
                std::snprintf(cell, sizeof cell, "%02x ", bytes[i]);
                out += cell;
                text += bytes[i] >= 0x20 && bytes[i] < 0x7f ? static_cast<char>(bytes[i]) : '.';
            } else {
                out += "   ";
            }
        }
        out += ' ';
        out += text;
        out += '\n';
    }
    return out;
}

Bytes maskWifiSecrets(ByteView frame) {
    Bytes masked(frame.begin(), frame.end());
    if (frame.size() < controlFrameOverhead + 1 || !validateControlFrame(frame)) {
        return masked;
    }
    const std::size_t dataBegin = 16;
    const std::size_t dataEnd = frame.size() - endMarker.size();
    std::size_t secretBegin = dataEnd;
    if (frame[15] == wifiPasswordLetter) {
        secretBegin = dataBegin;
    } else if (frame[15] == wifiSettingsLetter && dataBegin < dataEnd) {
        secretBegin = std::min(dataEnd, dataBegin + 1 + frame[dataBegin]); // after N and the name
    }
    std::fill(masked.begin() + static_cast<std::ptrdiff_t>(secretBegin),
              masked.begin() + static_cast<std::ptrdiff_t>(dataEnd), std::uint8_t{'*'});
    return masked;
}

void WireLog::logControlFrame(std::string_view direction, ByteView frame) const {
    if (out_ != nullptr) {
        log(direction, maskWifiSecrets(frame));
    }
}

bool WireLog::enabledByEnvironment() {
    const char* value = std::getenv("TALVEROS_LOG");
    return value != nullptr && std::string_view(value) == "wire";
}

void WireLog::log(std::string_view direction, ByteView bytes) const {
    if (out_ == nullptr) {
        return;
    }
    static std::mutex mutex; // several threads may log at once; keep each dump whole
    std::lock_guard lock(mutex);
    *out_ << direction << ' ' << bytes.size() << " bytes\n" << hexDump(bytes) << std::flush;
}

} // namespace talveros
