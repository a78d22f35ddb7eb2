#pragma once
// The stop signals every talveros-cli command takes: SIGINT, SIGTERM and SIGHUP (a hang-up, the
// terminal closed, does what SIGTERM does). runCli makes one StopSignals before a command starts any
// thread, so none dies of them. A command that gives them a meaning of its own (a cancel, an end)
// holds a Handler while it runs and chooses its exit status; in any other, a signal only ends the
// waits (FanLink's, the password prompt), the command closes its connections and removes its
// temporaries on its way out, and runCli exits with 128 + the signal's number.
#include "cli/interrupt_watcher.h"

#include <atomic>
#include <functional>
#include <mutex>

namespace talveros::cli {

class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The first stop signal taken; 0 before any.
    int signal() const { return first_.load(); }
    // Whether the first one came while no Handler lived (runCli then exits with 128 + it).
    bool unhandled() const { return signal() != 0 && !handled_; }
    // Readable once a signal was taken: for a wait in poll() (the password prompt).
    int wakeFd() const { return wakeFd_; }

    // Who picks the exit status of a command stopped by a signal.
    enum class Status { command, signal };

    // While it lives every stop signal goes to `onSignal`, on the watcher thread; one that came
    // before it was made is handed over at once, on the caller's thread. An ordinary function that
    // may lock, notify and print; the Handler's destructor waits for a call under way. With
    // Status::signal it only ends the command's own waits, and runCli still exits with 128 + the
    // signal's number.
    class Handler {
    public:
        Handler(StopSignals* stops, std::function<void(int signal)> onSignal,
                Status status = Status::command);
        ~Handler();
        Handler(const Handler&) = delete;
        Handler& operator=(const Handler&) = delete;

    private:
        StopSignals* stops_;
        std::function<void(int)> onSignal_;
        Status status_;
        friend class StopSignals;
    };

private:
    void take(int signal);

    std::mutex mutex_; // held while a handler runs, and while one comes or goes
    Handler* handler_ = nullptr;
    std::atomic<int> first_{0};
    bool handled_ = false; // the first signal went to a handler that picks the status (under mutex_)
    int wakeFd_ = -1;
    InterruptWatcher watcher_; // last: its thread ends before the rest goes
};

} // namespace talveros::cli
