#pragma once
// The one switch that releases every worker waiting on the user. A front end's blocking port call (a
// message box, a dialog, a file choice) waits through the gate for its answer; HostSession::close()
// closes the gate, and every wait, pending or later, returns at once as "no answer": a message counts
// as dismissed, a dialog as cancelled, a file choice as none.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace talveros {

class PortGate {
public:
    // Closes the gate for good and wakes every wait.
    void close();
    bool closed() const;

    // Blocks until `answered()` is true or the gate is closed; true when answered. `answered` is
    // re-checked under the gate's lock after every notify(), so whoever produces the answer sets it
    // and then calls notify().
    bool wait(const std::function<bool()>& answered);
    // The same with a time limit; false on time-out too.
    bool waitFor(const std::function<bool()>& answered, std::chrono::milliseconds limit);
    void notify();

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool closed_ = false;
};

} // namespace talveros
