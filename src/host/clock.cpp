#include "host/clock.h"

#include <algorithm>

namespace talveros {
namespace {

class SteadyClock final : public Clock {
public:
    time_point now() const override { return std::chrono::steady_clock::now(); }

    bool waitUntil(std::condition_variable_any& cv, std::unique_lock<std::mutex>& lock, std::stop_token stop,
                   time_point deadline, const std::function<bool()>& ready) override {
        return cv.wait_until(lock, stop, deadline, ready);
    }

    std::chrono::milliseconds waitSlice(std::chrono::milliseconds left) const override {
        return std::max(left, std::chrono::milliseconds(0));
    }
};

} // namespace

Clock& steadyClock() {
    static SteadyClock clock;
    return clock;
}

} // namespace talveros
