#include "host/outgoing_frames.h"

#include <algorithm>

namespace talveros {

OutgoingFrames::OutgoingFrames(const Clock& clock, std::size_t limit, std::chrono::milliseconds stallLimit,
                               WireLog wire)
    : clock_(clock), limit_(limit), stallLimit_(stallLimit), wire_(wire) {}

void OutgoingFrames::open(ByteView greeting) {
    std::lock_guard lock(mutex_);
    frames_.clear();
    batch_.clear();
    frontSent_ = 0;
    frames_.emplace_back(greeting.begin(), greeting.end());
    greetingAhead_ = true;
    pending_ = 1;
    ++queued_;
    open_ = true;
    wasWriting_ = false;
}

void OutgoingFrames::close() {
    {
        std::lock_guard lock(mutex_);
        open_ = false;
        dropped_ += frames_.size() + batch_.size();
        frames_.clear(); // frames for this connection; the next one starts afresh
        batch_.clear();
        frontSent_ = 0;
        greetingAhead_ = false;
        pending_ = 0;
    }
    progress_.notify_all(); // waitUntilWritten: what was queued on this connection is gone
}

bool OutgoingFrames::push(Bytes frame) {
    std::lock_guard lock(mutex_);
    if (!open_ || pending_ >= limit_) {
        return false;
    }
    frames_.push_back(std::move(frame));
    ++pending_;
    ++queued_;
    return true;
}

bool OutgoingFrames::waitUntilWritten(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    const std::uint64_t target = queued_;
    const std::uint64_t dropped = dropped_;
    const bool ended = progress_.wait_for(lock, limit, [&] { return written_ + dropped_ >= target; });
    return ended && dropped_ == dropped;
}

OutgoingFrames::Turn OutgoingFrames::pump(Stream& stream, bool reading, Clock::time_point until,
                                          bool writing) {
    writing = writing && pending_ > 0;
    if (writing && !wasWriting_) {
        tookByte_ = clock_.now(); // the stall watch starts with the first frame that waits
    }
    wasWriting_ = writing;
    const auto deadline = writing ? std::min(until, tookByte_ + stallLimit_) : until;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - clock_.now());
    const auto ready =
        stream.waitReady(reading, writing, std::max(clock_.waitSlice(left), std::chrono::milliseconds(1)));
    Turn turn;
    turn.readable = ready.readable;
    if (ready.writable) {
        const long taken = writeSome(stream);
        if (taken < 0) {
            turn.failed = true;
        } else if (taken > 0) {
            tookByte_ = clock_.now();
        }
    } else if (writing && clock_.now() - tookByte_ >= stallLimit_) {
        turn.failed = true; // a fan that stopped reading
    }
    return turn;
}

long OutgoingFrames::writeSome(Stream& stream) {
    if (batch_.empty()) {
        std::lock_guard lock(mutex_);
        batch_.swap(frames_);
    }
    if (batch_.empty()) {
        return 0;
    }
    const ByteView rest = ByteView(batch_.front()).subspan(frontSent_);
    const long n = stream.sendSome(rest);
    if (n <= 0) {
        return n;
    }
    frontSent_ += static_cast<std::size_t>(n);
    if (static_cast<std::size_t>(n) == rest.size()) {
        if (wire_.enabled() && !greetingAhead_) {
            wire_.logControlFrame("sent", batch_.front());
        }
        greetingAhead_ = false;
        batch_.pop_front();
        frontSent_ = 0;
        {
            std::lock_guard lock(mutex_);
            --pending_;
            ++written_;
        }
        progress_.notify_all();
    }
    return n;
}

} // namespace talveros
