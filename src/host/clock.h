#pragma once
// Where the host's time limits (the fan's silence, a stalled send, the pause between connection
// attempts, an upload's waits) read the time and wait for it. The program runs on the steady clock;
// a test gives a clock it moves by hand, so that limits of seconds are checked in no real time.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>

namespace talveros {

class Clock {
public:
    using duration = std::chrono::steady_clock::duration;
    using time_point = std::chrono::steady_clock::time_point;

    virtual ~Clock() = default;

    virtual time_point now() const = 0;

    // Waits as condition_variable_any::wait_until does: until `ready()` holds, `stop` is requested
    // or this clock reaches `deadline`. `lock` holds `cv`'s mutex on entry and on return; a notify of
    // `cv` makes it look again. Returns ready().
    virtual bool waitUntil(std::condition_variable_any& cv, std::unique_lock<std::mutex>& lock,
                           std::stop_token stop, time_point deadline, const std::function<bool()>& ready) = 0;

    // How much of `left` (the time to a deadline) a wait this clock cannot end (a socket's poll)
    // may take before its caller looks at the clock again: all of it for the steady clock, a moment
    // for one that a test moves. Never negative.
    virtual std::chrono::milliseconds waitSlice(std::chrono::milliseconds left) const = 0;
};

// std::chrono::steady_clock, for the program.
Clock& steadyClock();

} // namespace talveros
