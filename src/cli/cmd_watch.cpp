#include "cli/commands.h"
#include "cli/fan_link.h"
#include "cli/options.h"
#include "cli/stop_signals.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <ostream>

namespace talveros::cli {

int runWatch(CliContext& context, const ParsedOptions& options) {
    if (!options.positionals().empty()) {
        throw UsageError("watch takes no arguments");
    }
    const bool json = options.has("--json");
    // Declared before the session, which outlives them otherwise while its thread still reports.
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<DeviceView> latest;
    // The views printed since the fan last reported: a fan that takes each connection and drops it
    // again brings the same few views back on every attempt, and each is printed once.
    std::vector<DeviceView> sinceReport;
    bool interrupted = false;
    // Ctrl-C, SIGTERM or a hang-up ends watch, with status 0.
    StopSignals::Handler interrupts(context.stop, [&](int) {
        std::lock_guard lock(mutex);
        interrupted = true;
        changed.notify_one();
    });
    // The connection thread's own: what the last view was made from. A report like the one before
    // (the fan repeats its report while nothing happens) is dropped before any text is converted.
    std::optional<RawDeviceView> seen;
    FanLink session(context);
    session.onLinkEvent([&](LinkEvent event) {
        if (event == LinkEvent::listReport) {
            std::lock_guard lock(mutex);
            sinceReport.clear();
        }
        if (seen && seen->sameAs(session.session)) {
            return;
        }
        auto raw = RawDeviceView::of(session.session);
        auto view = DeviceView::of(raw);
        seen = std::move(raw);
        std::lock_guard lock(mutex);
        latest = std::move(view);
        changed.notify_one();
    });
    session.session.start();
    std::optional<DeviceView> printed;
    std::unique_lock lock(mutex);
    // Under the lock: the connection thread may already be storing a view of its own.
    if (!latest) {
        latest = DeviceView::of(session.session);
    }
    const auto isNews = [&] {
        return latest && latest != printed &&
               std::find(sinceReport.begin(), sinceReport.end(), *latest) == sinceReport.end();
    };
    while (!interrupted) {
        if (isNews()) {
            printed = std::move(latest);
            latest.reset();
            sinceReport.push_back(*printed);
            lock.unlock();
            context.out << (json ? toJson(*printed) + '\n' : toText(*printed) + '\n') << std::flush;
            lock.lock();
        }
        changed.wait(lock, [&] { return interrupted || isNews(); });
    }
    lock.unlock();
    session.session.close();
    return exit_code::ok;
}

} // namespace talveros::cli
