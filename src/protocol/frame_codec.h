#pragma once
// The fan's two framings (control frames and upload frames) and the two fixed greetings.
// This is the only place that knows the markers and the length codes.
#include "protocol/bytes.h"

#include <cstddef>
#include <optional>

namespace talveros {

inline constexpr std::string_view controlStartMarker = "A7F35E91C04D";
inline constexpr std::string_view uploadStartMarker = "E4A1C7B9";
inline constexpr std::string_view endMarker = "D6B2E8A4C3F1";

inline constexpr std::size_t controlFrameOverhead = 27; // marker, 3 length bytes, end marker
inline constexpr std::size_t uploadFrameOverhead = 23;
inline constexpr std::size_t maxControlPayload = 1460 - controlFrameOverhead; // 1433
inline constexpr std::size_t maxUploadPayload = 1460 - uploadFrameOverhead;   // 1437
inline constexpr std::size_t controlReceiveLimit = 4096; // largest control frame a host accepts
inline constexpr std::size_t maxReportPayload = controlReceiveLimit - controlFrameOverhead; // 4069

inline constexpr std::size_t controlGreetingSize = 24;
inline constexpr std::size_t uploadGreetingSize = 20;

// "A7F35E91C04DD6B2E8A4C3F1": sent once at the start of every control connection.
ByteView controlGreeting();
// "E4A1C7B9D6B2E8A4C3F1": opens an upload connection and follows the last byte of the file.
ByteView uploadGreeting();

// A whole control frame around `payload` (type letter first). Refused (nullopt) when the payload is
// empty or longer than `limit`: the host's frames fit its 1460-byte buffer, while the fan's reports may
// fill a whole receive buffer (maxReportPayload).
std::optional<Bytes> encodeControlFrame(ByteView payload, std::size_t limit = maxControlPayload);

// V = (L1 * 19 + L2) * 17 + L3 with the three length bytes read as signed 8-bit values.
// A well-formed frame of n payload bytes has V = n + 1781.
int decodeLengthCode(std::uint8_t l1, std::uint8_t l2, std::uint8_t l3);

// One received control frame: its type letter and the payload bytes after it.
struct ControlFrame {
    std::uint8_t typeLetter = 0;
    Bytes data;
};

// Validates `bytes` as exactly one control frame: start marker, end marker as the last 12 bytes,
// and a length code matching the size. A valid frame whose payload is empty has no type letter and
// also gives nullopt.
std::optional<ControlFrame> validateControlFrame(ByteView bytes);

// W = (U1 * 5 + U2) * 3 + U3 with signed bytes; a well-formed upload frame of n bytes has W = n + 417.
int decodeUploadLengthCode(std::uint8_t u1, std::uint8_t u2, std::uint8_t u3);

// An upload frame around `payload`; refused when longer than maxUploadPayload.
std::optional<Bytes> encodeUploadFrame(ByteView payload);

// Finding one upload frame at the front of a byte stream (the emulator reads name frames this way).
struct UploadFrameParse {
    enum class Status { NeedMore, Invalid, Frame };
    Status status = Status::NeedMore;
    std::size_t consumed = 0; // bytes of the stream the frame took (Frame only)
    Bytes payload;
};
UploadFrameParse parseUploadFrame(ByteView stream);

// What the first bytes of a new connection say it is.
enum class GreetingKind { NeedMore, Control, Upload, Invalid };
GreetingKind classifyGreeting(ByteView firstBytes);

} // namespace talveros
