#pragma once
// A byte stream to the fan, as the connection and upload code see it. TcpStream is the real one;
// tests use streams that feed bytes from memory, split every write or fail on purpose.
#include "protocol/bytes.h"

#include <chrono>
#include <cstddef>

namespace talveros {

class Stream {
public:
    virtual ~Stream() = default;

    // Sends every byte, continuing after partial sends; false when the connection fails (or, with a
    // stall limit set, when the peer has acknowledged no byte for that long).
    virtual bool sendAll(ByteView bytes) = 0;

    // Like sendAll(), but fails once `limit` has passed without every byte sent (some may have gone).
    // Streams without their own time limits send as sendAll() does.
    virtual bool sendAllWithin(ByteView bytes, std::chrono::milliseconds limit) {
        static_cast<void>(limit);
        return sendAll(bytes);
    }

    // Blocks until some bytes arrive and returns how many were stored in `buffer`; 0 when the peer
    // closed the connection, -1 on an error, a time-out or after shutdown().
    virtual long receive(std::span<std::uint8_t> buffer) = 0;

    // Like receive(), but gives up after `limit` with -1 (a negative or zero limit waits without end).
    virtual long receiveFor(std::span<std::uint8_t> buffer, std::chrono::milliseconds limit) = 0;

    // Ends both directions so that a read blocked in another thread returns at once.
    virtual void shutdown() = 0;
};

} // namespace talveros
