#include "link/wire_log.h"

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
