#pragma once
// Hex dumps of wire traffic for debugging a real fan: "--verbose" or TALVEROS_LOG=wire.
#include "protocol/bytes.h"

#include <ostream>
#include <string>

namespace talveros {

// "41 37 46 33 ...  A7F3..." lines of 16 bytes.
std::string hexDump(ByteView bytes);

// A copy of a whole control frame in which no Wi-Fi password can be read: the data of an 'r' report
// and the password part of an 's' payload are replaced by '*'. Other frames come back unchanged.
Bytes maskWifiSecrets(ByteView frame);

// Writes "<direction> <n> bytes" and the dump to `out` when enabled.
class WireLog {
public:
    explicit WireLog(std::ostream* out = nullptr) : out_(out) {}
    static bool enabledByEnvironment();
    bool enabled() const { return out_ != nullptr; }
    void log(std::string_view direction, ByteView bytes) const;
    // Logs one whole control frame with its Wi-Fi secrets masked (see maskWifiSecrets).
    void logControlFrame(std::string_view direction, ByteView frame) const;

private:
    std::ostream* out_;
};

} // namespace talveros
