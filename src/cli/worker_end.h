#pragma once
// Waits until a session worker's thread has returned, keeping the outcome its job reported on the
// way: how a command that started one job through the session learns how it ended.
#include "session/session_observer.h"

#include <condition_variable>
#include <mutex>
#include <optional>

namespace talveros::cli {

template <class Outcome> class WorkerEnd : public SessionObserver {
public:
    explicit WorkerEnd(SessionWorker worker) : worker_(worker) {}

    void workerEnded(SessionWorker worker) override {
        if (worker == worker_) {
            std::lock_guard lock(mutex_);
            ended_ = true;
            changed_.notify_all();
        }
    }
    // Until the worker's thread has returned, or stop() was called; nullopt when it ended without
    // an outcome (or has not ended yet).
    std::optional<Outcome> wait() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return ended_ || stopped_; });
        return ended_ ? outcome_ : std::nullopt;
    }
    // From any thread: a wait() under way, and every later one, returns at once (the command is to
    // end, and it closes the session, which ends the worker).
    void stop() {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        changed_.notify_all();
    }

protected:
    void keep(const Outcome& outcome) {
        std::lock_guard lock(mutex_);
        outcome_ = outcome;
    }

private:
    const SessionWorker worker_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Outcome> outcome_;
    bool ended_ = false;
    bool stopped_ = false;
};

} // namespace talveros::cli
