#include "cli/interrupt_watcher.h"

#include <pthread.h>

namespace talveros::cli {

InterruptWatcher::InterruptWatcher(std::function<void()> onInterrupt, std::initializer_list<int> signals)
    : InterruptWatcher([onInterrupt = std::move(onInterrupt)](int) { onInterrupt(); }, signals) {}

InterruptWatcher::InterruptWatcher(std::function<void(int signal)> onSignal,
                                   std::initializer_list<int> signals) {
    sigemptyset(&set_);
    sigaddset(&set_, SIGINT); // also how the destructor wakes the watcher
    for (const int signal : signals) {
        sigaddset(&set_, signal);
    }
    pthread_sigmask(SIG_BLOCK, &set_, &previous_);
    // The thread reads only members: `signals` lives in the caller's frame, gone once this returns.
    thread_ = std::jthread([this, onSignal = std::move(onSignal)](std::stop_token stop) {
        const timespec pause{1, 0};
        while (!stop.stop_requested()) {
            const int got = sigtimedwait(&set_, nullptr, &pause);
            if (got > 0 && !stop.stop_requested()) {
                onSignal(got);
            }
        }
    });
}

InterruptWatcher::~InterruptWatcher() {
    thread_.request_stop();
    pthread_kill(thread_.native_handle(), SIGINT); // wakes the watcher now, not at its next pause
    thread_.join();
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

} // namespace talveros::cli
