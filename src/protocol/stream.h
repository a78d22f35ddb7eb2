#pragma once
// A byte stream to the fan, as the connection and upload code see it. TcpStream is the real one;
// tests use streams that feed bytes from memory, split every write or fail on purpose.
#include "protocol/bytes.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <span>
#include <sys/types.h>
#include <thread>

namespace talveros {

// How a sendFileRange() ended, and how many bytes of the range went out before that.
struct FileSendResult {
    enum class End {
        Sent,       // the whole range
        FileEnded,  // the file ended inside the range
        ReadFailed, // the file could not be read (`error` says why)
        SendFailed, // the connection failed (as sendAll() fails)
    };
    End end = End::Sent;
    std::size_t sent = 0;
    int error = 0; // errno of a failed read
};

// How the peer took the end of what was sent to it (Stream::finishSending).
enum class PeerEnd {
    Confirmed,   // it closed the connection after taking every byte
    Lost,        // it reset the connection, or closed it with bytes it never acknowledged
    Unconfirmed, // it neither closed nor reset the connection, nor took a byte, within the limit
    Interrupted, // shutdown() was called meanwhile
};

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

    // Sends `count` bytes of the open file `fd` from `offset` on, leaving the file's own position
    // alone (a pipe, which has no positions, is read where it is), and fails as sendAll() does. This one
    // reads the file into `buffer` piece by piece and sends each piece with sendAll(), one send per piece; a
    // piece the file ends inside is not sent. A stream that can hand file bytes to the system directly
    // (TcpStream) overrides it.
    virtual FileSendResult sendFileRange(int fd, off_t offset, std::size_t count,
                                         std::span<std::uint8_t> buffer);

    // Blocks until some bytes arrive and returns how many were stored in `buffer`; 0 when the peer
    // closed the connection, -1 on an error, a time-out or after shutdown().
    virtual long receive(std::span<std::uint8_t> buffer) = 0;

    // Like receive(), but gives up after `limit` with -1 (a negative or zero limit waits without end).
    virtual long receiveFor(std::span<std::uint8_t> buffer, std::chrono::milliseconds limit) = 0;

    // Ends both directions so that a read blocked in another thread returns at once.
    virtual void shutdown() = 0;

    // Ends the sending direction (the peer reads the end of the stream) and waits for the peer to
    // close the connection in turn, dropping whatever it sends meanwhile: only a peer that has read
    // everything to its end closes with every byte acknowledged, so a peer that says nothing about
    // what it got tells it this way. Unconfirmed once `limit` (zero or less: no limit) has passed
    // since the peer last acknowledged a byte. This one (a stream that cannot tell) answers
    // Confirmed at once.
    virtual PeerEnd finishSending(std::chrono::milliseconds limit) {
        static_cast<void>(limit);
        return PeerEnd::Confirmed;
    }

    // Drops the connection at once and throws away what the peer has not received yet (a TCP
    // reset), so that the peer cannot take it for whole later. This one shuts the stream down.
    virtual void reset() { shutdown(); }

    // For a connection served by one thread that both reads and writes. What waitReady() found.
    struct Readiness {
        bool readable = false; // a receive() returns at once (bytes, the peer's close or an error)
        bool writable = false; // a sendSome() takes some bytes
    };
    // Waits at most `limit` (a positive limit) until (when `reading`) bytes can be read, or (when
    // `writing`) some can be sent, or until wake() is called; none of them at the limit or after a
    // wake. This one says at once that what was asked is due (receive() then blocks as it does), and
    // waits a little when nothing was asked.
    virtual Readiness waitReady(bool reading, bool writing, std::chrono::milliseconds limit) {
        if (!reading && !writing) {
            std::this_thread::sleep_for(std::min(limit, std::chrono::milliseconds(10)));
        }
        return {reading, writing};
    }
    // Ends a waitReady() under way in another thread at once, or the next one.
    virtual void wake() {}
    // Sends what the connection takes now without waiting for room: the count taken (0 when there is
    // none), -1 when the connection failed. This one sends every byte with sendAll().
    virtual long sendSome(ByteView bytes) { return sendAll(bytes) ? static_cast<long>(bytes.size()) : -1; }
};

} // namespace talveros
