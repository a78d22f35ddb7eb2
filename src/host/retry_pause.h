#pragma once
// How long the connection thread waits before its next attempt: a fan that is away, or one that
// takes the connection and drops it at once, is asked less and less often (0.5 s, doubling, at most
// 10 s, each pause drawn within a fifth either side so that many hosts do not knock in step), and a
// link that lasted starts the schedule again.
#include <chrono>
#include <random>

namespace talveros {

class RetryPause {
public:
    static constexpr std::chrono::milliseconds first{500};
    static constexpr std::chrono::milliseconds longest{10000};
    // A link counts as lasting once the fan has reported on it and it stayed up this long.
    static constexpr std::chrono::milliseconds lasting{5000};

    RetryPause() : random_(std::random_device{}()) {}
    explicit RetryPause(unsigned seed) : random_(seed) {}

    // The pause before the next attempt; each call makes the following one longer.
    std::chrono::milliseconds next();
    // The next pause is the first one again (a link that lasted, the Connect button).
    void reset() { nominal_ = first; }
    // A link ended after being up for `up`, with or without a report from the fan on it.
    void linkEnded(std::chrono::steady_clock::duration up, bool reported) {
        if (reported && up >= lasting) {
            reset();
        }
    }

private:
    std::chrono::milliseconds nominal_ = first;
    std::minstd_rand random_;
};

} // namespace talveros
