#pragma once
// What the peer of a TCP socket has acknowledged, from the system's own count (Linux's tcp_info),
// kept apart because its header and the C library's TCP header cannot both be included.
#include <cstdint>
#include <optional>

namespace talveros {

// Bytes of data the peer has acknowledged on `fd` since the connection began; nullopt where the
// system does not tell.
std::optional<std::uint64_t> acknowledgedBytes(int fd);

} // namespace talveros
