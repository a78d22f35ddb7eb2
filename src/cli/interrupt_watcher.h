#pragma once
// Ctrl-C (and optionally SIGTERM) for a command that must end or cancel cleanly: while an
// InterruptWatcher lives, the signals are blocked in the thread that made it and in every thread
// started after it, and a watcher thread takes them and runs the callback, an ordinary function
// that may lock, notify and print. Make it before the command starts its worker threads.
#include <csignal>
#include <functional>
#include <initializer_list>
#include <thread>

namespace talveros::cli {

class InterruptWatcher {
public:
    // SIGINT is always watched; `signals` adds more. The list is copied: the watcher thread outlives
    // the caller's braces.
    explicit InterruptWatcher(std::function<void()> onInterrupt,
                              std::initializer_list<int> signals = {SIGINT});
    // The same, telling the callback which of the signals came (to exit with 128 + its number).
    InterruptWatcher(std::function<void(int signal)> onSignal, std::initializer_list<int> signals);
    ~InterruptWatcher();
    InterruptWatcher(const InterruptWatcher&) = delete;
    InterruptWatcher& operator=(const InterruptWatcher&) = delete;

private:
    sigset_t set_{}; // what the watcher takes: SIGINT and `signals`
    sigset_t previous_{};
    std::jthread thread_;
};

} // namespace talveros::cli
