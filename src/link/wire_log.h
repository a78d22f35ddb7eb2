#pragma once
// Hex dumps of wire traffic for debugging a real fan: "--verbose" or TALVEROS_LOG=wire.
#include "link/bytes.h"

#include <ostream>
#include <string>

namespace talveros {

// "41 37 46 33 ...  A7F3..." lines of 16 bytes.
std::string hexDump(ByteView bytes);

// Writes "<direction> <n> bytes" and the dump to `out` when enabled.
class WireLog {
public:
    explicit WireLog(std::ostream* out = nullptr) : out_(out) {}
    static bool enabledByEnvironment();
    bool enabled() const { return out_ != nullptr; }
    void log(std::string_view direction, ByteView bytes) const;

private:
    std::ostream* out_;
};

} // namespace talveros
