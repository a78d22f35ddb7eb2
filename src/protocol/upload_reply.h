#pragma once
// The fan's 28-byte answer to an upload's name frame, and its meaning as an upload result.
#include "protocol/bytes.h"

#include <optional>

namespace talveros {

inline constexpr std::size_t uploadReplySize = 28;

// Upload results: 0 success, the fan's response codes passed through, and the host's own failures.
namespace upload_result {
inline constexpr std::uint8_t ok = 0;
inline constexpr std::uint8_t sdCardError = 1;
inline constexpr std::uint8_t otherDeviceUploading = 2;
inline constexpr std::uint8_t refused = 4;
inline constexpr std::uint8_t busy = 127;
inline constexpr std::uint8_t connectionLost = 251;
inline constexpr std::uint8_t cannotOpenFile = 252;
inline constexpr std::uint8_t cancelled = 253;
inline constexpr std::uint8_t cannotConnect = 254;
inline constexpr std::uint8_t badReply = 255;
} // namespace upload_result

struct UploadReplyCheck {
    std::uint8_t result = upload_result::badReply;
    // Set only by a reply with a non-zero status byte: its bit 7 (the fan takes audio companions).
    std::optional<bool> deviceTakesAudio;
};

// Markers, length code (exactly 28 bytes, 5 payload bytes), then the status byte: 0 gives the
// response code; otherwise bit 7 is the audio flag and bits 0-6 at 64 or more mean busy (127).
UploadReplyCheck checkUploadReply(ByteView reply);

// The fan's side: the 28-byte reply with `status` and `response` (the last three payload bytes zero).
Bytes encodeUploadReply(std::uint8_t status, std::uint8_t response);

} // namespace talveros
