#include "cli/stop_signals.h"

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace talveros::cli {

StopSignals::StopSignals()
    : wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      watcher_([this](int signal) { take(signal); }, {SIGINT, SIGTERM, SIGHUP}) {}

StopSignals::~StopSignals() {
    if (wakeFd_ >= 0) {
        ::close(wakeFd_);
    }
}

void StopSignals::take(int signal) {
    std::lock_guard lock(mutex_);
    int none = 0;
    if (first_.compare_exchange_strong(none, signal)) {
        handled_ = handler_ != nullptr && handler_->status_ == Status::command;
        if (wakeFd_ >= 0) {
            const std::uint64_t one = 1;
            // Fails only when the counter is full, and then the watcher is woken already.
            [[maybe_unused]] const auto written = ::write(wakeFd_, &one, sizeof one);
        }
    }
    if (handler_ != nullptr) {
        handler_->onSignal_(signal);
    }
}

StopSignals::Handler::Handler(StopSignals* stops, std::function<void(int)> onSignal, Status status)
    : stops_(stops), onSignal_(std::move(onSignal)), status_(status) {
    if (stops_ == nullptr) {
        return;
    }
    std::lock_guard lock(stops_->mutex_);
    stops_->handler_ = this;
    if (const int early = stops_->signal(); early != 0) {
        stops_->handled_ = status_ == Status::command;
        onSignal_(early);
    }
}

StopSignals::Handler::~Handler() {
    if (stops_ != nullptr) {
        std::lock_guard lock(stops_->mutex_);
        stops_->handler_ = nullptr;
    }
}

} // namespace talveros::cli
