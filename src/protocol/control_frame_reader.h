#pragma once
// Reassembles control frames from a TCP byte stream. TCP may join several frames into one read or
// split one frame over several, so bytes are buffered and every whole valid frame is handed out;
// bytes that cannot begin a valid frame are skipped up to the next start marker.
#include "protocol/frame_codec.h"

#include <optional>

namespace talveros {

class ControlFrameReader {
public:
    // Adds whatever one read returned.
    void feed(ByteView bytes);
    // The next whole valid frame, or nullopt until more bytes arrive.
    std::optional<ControlFrame> next();
    // Drops everything buffered (a new connection starts clean).
    void reset();
    std::size_t bufferedBytes() const { return buffer_.size(); }

private:
    Bytes buffer_;
    std::size_t start_ = 0; // first byte not yet consumed
    void compact();
};

} // namespace talveros
