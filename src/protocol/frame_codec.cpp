#include "protocol/frame_codec.h"

#include <algorithm>
#include <cstring>

namespace talveros {
namespace {

constexpr std::string_view controlGreetingText = "A7F35E91C04DD6B2E8A4C3F1";
constexpr std::string_view uploadGreetingText = "E4A1C7B9D6B2E8A4C3F1";

bool startsWith(ByteView bytes, std::string_view marker) {
    return bytes.size() >= marker.size() && std::memcmp(bytes.data(), marker.data(), marker.size()) == 0;
}

void append(Bytes& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
}

int asSigned(std::uint8_t b) {
    return static_cast<std::int8_t>(b);
}

} // namespace

// Upload length check: W = (U1 * 5 + U2) * 3 + U3, signed bytes; a frame of n payload bytes has
// W = n + 417.
int decodeUploadLengthCode(std::uint8_t u1, std::uint8_t u2, std::uint8_t u3) {
    return (asSigned(u1) * 5 + asSigned(u2)) * 3 + asSigned(u3);
}

ByteView controlGreeting() {
    return asBytes(controlGreetingText);
}
ByteView uploadGreeting() {
    return asBytes(uploadGreetingText);
}

std::optional<Bytes> encodeControlFrame(ByteView payload, std::size_t limit) {
    const std::size_t n = payload.size();
    if (n == 0 || n > limit) {
        return std::nullopt;
    }
    Bytes frame;
    frame.reserve(n + controlFrameOverhead);
    append(frame, controlStartMarker);
    frame.push_back(static_cast<std::uint8_t>(n / 323));
    frame.push_back(static_cast<std::uint8_t>((n / 17) % 19 + 99));
    frame.push_back(static_cast<std::uint8_t>((n % 323) % 17 + 98));
    frame.insert(frame.end(), payload.begin(), payload.end());
    append(frame, endMarker);
    return frame;
}

int decodeLengthCode(std::uint8_t l1, std::uint8_t l2, std::uint8_t l3) {
    return (asSigned(l1) * 19 + asSigned(l2)) * 17 + asSigned(l3);
}

std::optional<ControlFrame> validateControlFrame(ByteView bytes) {
    const std::size_t r = bytes.size();
    if (r < controlFrameOverhead || !startsWith(bytes, controlStartMarker)) {
        return std::nullopt;
    }
    if (!startsWith(bytes.subspan(r - endMarker.size()), endMarker)) {
        return std::nullopt;
    }
    const int v = decodeLengthCode(bytes[12], bytes[13], bytes[14]);
    if (v != static_cast<int>(r) + 1754) {
        return std::nullopt;
    }
    if (r == controlFrameOverhead) {
        return std::nullopt; // empty payload: no type letter
    }
    ControlFrame frame;
    frame.typeLetter = bytes[15];
    const std::size_t dataSize = static_cast<std::size_t>(v - 1782);
    frame.data.assign(bytes.begin() + 16, bytes.begin() + 16 + static_cast<std::ptrdiff_t>(dataSize));
    return frame;
}

std::optional<Bytes> encodeUploadFrame(ByteView payload) {
    const std::size_t n = payload.size();
    if (n > maxUploadPayload) {
        return std::nullopt;
    }
    Bytes frame;
    frame.reserve(n + uploadFrameOverhead);
    append(frame, uploadStartMarker);
    frame.push_back(static_cast<std::uint8_t>(n / 15));
    frame.push_back(static_cast<std::uint8_t>((n / 3) % 5 + 106));
    frame.push_back(static_cast<std::uint8_t>((n % 15) % 3 + 99));
    frame.insert(frame.end(), payload.begin(), payload.end());
    append(frame, endMarker);
    return frame;
}

UploadFrameParse parseUploadFrame(ByteView stream) {
    UploadFrameParse result;
    const std::size_t have = std::min(stream.size(), uploadStartMarker.size());
    if (!std::equal(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(have),
                    uploadStartMarker.begin())) {
        result.status = UploadFrameParse::Status::Invalid;
        return result;
    }
    if (stream.size() < 11) {
        return result;
    }
    const int w = decodeUploadLengthCode(stream[8], stream[9], stream[10]);
    const int n = w - 417;
    if (n < 0 || n > static_cast<int>(maxUploadPayload)) {
        result.status = UploadFrameParse::Status::Invalid;
        return result;
    }
    const std::size_t total = static_cast<std::size_t>(n) + uploadFrameOverhead;
    if (stream.size() < total) {
        return result;
    }
    if (!startsWith(stream.subspan(total - endMarker.size()), endMarker)) {
        result.status = UploadFrameParse::Status::Invalid;
        return result;
    }
    result.status = UploadFrameParse::Status::Frame;
    result.consumed = total;
    result.payload.assign(stream.begin() + 11, stream.begin() + 11 + n);
    return result;
}

GreetingKind classifyGreeting(ByteView firstBytes) {
    const auto matchesPrefix = [&](std::string_view greeting) {
        const std::size_t have = std::min(firstBytes.size(), greeting.size());
        // std::equal, not memcmp: an empty span may have no data pointer at all.
        return std::equal(firstBytes.begin(), firstBytes.begin() + static_cast<std::ptrdiff_t>(have),
                          greeting.begin());
    };
    const bool control = matchesPrefix(controlGreetingText);
    const bool upload = matchesPrefix(uploadGreetingText);
    if (control && firstBytes.size() >= controlGreetingSize) {
        return GreetingKind::Control;
    }
    if (upload && firstBytes.size() >= uploadGreetingSize) {
        return GreetingKind::Upload;
    }
    return control || upload ? GreetingKind::NeedMore : GreetingKind::Invalid;
}

} // namespace talveros
