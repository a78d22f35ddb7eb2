#include "session/port_gate.h"

namespace talveros {

void PortGate::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    changed_.notify_all();
}

bool PortGate::closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

bool PortGate::wait(const std::function<bool()>& answered) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return closed_ || answered(); });
    return !closed_ && answered();
}

bool PortGate::waitFor(const std::function<bool()>& answered, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, limit, [&] { return closed_ || answered(); });
    return !closed_ && answered();
}

void PortGate::notify() {
    { std::lock_guard lock(mutex_); }
    changed_.notify_all();
}

} // namespace talveros
