#include "cli/commands.h"
#include "cli/device_session.h"
#include "cli/options.h"

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <ostream>

namespace talveros::cli {
namespace {

std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free); // set from a signal handler

extern "C" void onInterrupt(int) {
    interrupted = true;
}

// Catches Ctrl-C (and SIGTERM) for as long as it lives, so watch can end cleanly.
class InterruptGuard {
public:
    InterruptGuard() {
        interrupted = false;
        struct sigaction action {};
        action.sa_handler = onInterrupt;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &oldInt_);
        sigaction(SIGTERM, &action, &oldTerm_);
    }
    ~InterruptGuard() {
        sigaction(SIGINT, &oldInt_, nullptr);
        sigaction(SIGTERM, &oldTerm_, nullptr);
    }
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

private:
    struct sigaction oldInt_ {};
    struct sigaction oldTerm_ {};
};

} // namespace

int runWatch(CliContext& context, const std::vector<std::string>& args) {
    const auto options = parseOptions(args, {{"--json"}});
    if (!options.positionals().empty()) {
        throw UsageError("watch takes no arguments");
    }
    const bool json = options.has("--json");
    InterruptGuard guard;
    // Declared before the session, which outlives them otherwise while its thread still reports.
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<DeviceView> latest;
    DeviceSession session(context);
    session.connection.setObserver([&](LinkEvent) {
        auto view = DeviceView::of(session.state);
        std::lock_guard lock(mutex);
        latest = std::move(view);
        changed.notify_one();
    });
    session.connection.start();
    std::optional<DeviceView> printed;
    std::unique_lock lock(mutex);
    // Under the lock: the connection thread may already be storing a view of its own.
    if (!latest) {
        latest = DeviceView::of(session.state);
    }
    while (!interrupted) {
        if (latest && latest != printed) {
            printed = std::move(latest);
            latest.reset();
            lock.unlock();
            context.out << (json ? toJson(*printed) + '\n' : toText(*printed) + '\n') << std::flush;
            lock.lock();
        }
        // A signal cannot notify a condition variable, so look at the flag a few times a second.
        changed.wait_for(lock, std::chrono::milliseconds(100));
    }
    lock.unlock();
    session.connection.stop();
    return exit_code::ok;
}

} // namespace talveros::cli
