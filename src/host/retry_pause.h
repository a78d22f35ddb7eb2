#pragma once
// How long the connection thread waits before its next attempt: a fan that is away, or one that
// takes the connection and drops it at once, is asked less and less often (0.5 s, doubling, at most
// 10 s, each pause drawn within a fifth either side so that many hosts do not knock in step), and a
// link that lasted starts the schedule again.
#include "host/clock.h"

#include <chrono>
#include <random>

namespace talveros {

class RetryPause {
public:
    static constexpr std::chrono::milliseconds first{500};
    static constexpr std::chrono::milliseconds longest{10000};
    // A link counts as lasting once the fan has reported on it and it stayed up this long.
    static constexpr std::chrono::milliseconds lasting{5000};

    explicit RetryPause(const Clock& clock = steadyClock())
        : clock_(clock), random_(std::random_device{}()) {}
    RetryPause(const Clock& clock, unsigned seed) : clock_(clock), random_(seed) {}

    // The pause before the next attempt; each call makes the following one longer.
    std::chrono::milliseconds next();
    // When the next attempt is due: now plus next().
    Clock::time_point nextAttempt() { return clock_.now() + next(); }
    // The next pause is the first one again (a link that lasted, the Connect button).
    void reset() { nominal_ = first; }
    // A link came up now.
    void linkBegan() { linkBegan_ = clock_.now(); }
    // The link that came up at linkBegan() ended now, with or without a report from the fan on it.
    void linkEnded(bool reported) {
        if (reported && clock_.now() - linkBegan_ >= lasting) {
            reset();
        }
    }

private:
    const Clock& clock_;
    std::chrono::milliseconds nominal_ = first;
    Clock::time_point linkBegan_{};
    std::minstd_rand random_;
};

} // namespace talveros
