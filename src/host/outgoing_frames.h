#pragma once
// The control frames on their way to the fan. Any thread adds whole frames and returns at once; the
// connection thread alone writes them, through pump(), as the stream takes bytes, and notices a fan
// that has taken no byte of a waiting frame for the stall limit.
#include "host/clock.h"
#include "protocol/bytes.h"
#include "protocol/stream.h"
#include "protocol/wire_log.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

namespace talveros {

class OutgoingFrames {
public:
    OutgoingFrames(const Clock& clock, std::size_t limit, std::chrono::milliseconds stallLimit,
                   WireLog wire = WireLog());

    // Connection thread. Starts a connection's queue with its greeting as the first frame (not
    // logged here: the connection logs it); frames are taken from then on.
    void open(ByteView greeting);
    // Connection thread. The connection ended: what still waits is dropped (it was meant for that
    // connection), and frames are refused until the next open().
    void close();
    // Any thread. Queues one whole frame; false (nothing queued) while closed or with `limit` frames
    // waiting.
    bool push(Bytes frame);
    // Frames waiting, the one under way included.
    bool waiting() const { return pending_ > 0; }

    // Waits (at most `limit`, real time) until every frame queued so far has been handed to the
    // system. False when the connection they were queued on ended first, or at the limit.
    bool waitUntilWritten(std::chrono::milliseconds limit);

    // What one turn of the pump found.
    struct Turn {
        bool readable = false; // the stream has bytes to read (or its end, or an error)
        bool failed = false;   // a write failed, or the stall limit ended the connection
    };
    // Connection thread only. Waits until the stream can take bytes of a waiting frame, until it has
    // bytes to read (when `reading`), or until `until` (sooner when the stall limit comes first, and
    // never longer than the clock allows, see Clock::waitSlice); writes what the stream takes.
    // Stream::wake() ends the wait early. With `writing` false nothing is written (a connection
    // that failed already, kept open only until the user has answered).
    Turn pump(Stream& stream, bool reading, Clock::time_point until, bool writing = true);

private:
    // Writes what the stream takes of the batch's first frame: the count, -1 when the stream failed.
    long writeSome(Stream& stream);

    const Clock& clock_;
    const std::size_t limit_;
    const std::chrono::milliseconds stallLimit_;
    WireLog wire_;

    std::mutex mutex_; // guards frames_, open_ and the counts
    std::condition_variable progress_;
    bool open_ = false;
    // Whole frames waiting for the pump. The pump takes them all at once into its own batch_, so a
    // caller meets the lock once per batch, not once per frame; the batch's first frame may be
    // written in part already (frontSent_ bytes).
    std::deque<Bytes> frames_;
    std::deque<Bytes> batch_;             // connection thread only
    std::size_t frontSent_ = 0;           // connection thread only
    bool greetingAhead_ = false;          // connection thread only: the batch's first frame is it
    std::atomic<std::size_t> pending_{0}; // frames in frames_ and batch_; raised under the lock
    std::uint64_t queued_ = 0;            // in all, on every connection, greetings too
    std::uint64_t written_ = 0;
    std::uint64_t dropped_ = 0; // still waiting when their connection ended

    // The pump's stall watch: when the fan last took a byte while frames waited.
    Clock::time_point tookByte_{};
    bool wasWriting_ = false;
};

} // namespace talveros
