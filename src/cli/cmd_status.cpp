#include "cli/commands.h"
#include "cli/fan_link.h"
#include "cli/options.h"

#include <mutex>
#include <optional>
#include <ostream>

namespace talveros::cli {

int runStatus(CliContext& context, const ParsedOptions& options) {
    if (!options.positionals().empty()) {
        throw UsageError("status takes no arguments");
    }
    // Declared before the link: the connection thread may still call the observer until the
    // session has stopped it.
    std::mutex mutex;
    std::optional<DeviceView> first;
    DeviceCommand command(context);
    FanLink& link = command.link;
    // Taken on the connection thread right after the report, before any later one can change it.
    link.onLinkEvent([&](LinkEvent event) {
        if (event == LinkEvent::listReport) {
            std::lock_guard lock(mutex);
            if (!first) {
                first = DeviceView::of(link.session);
            }
        }
    });
    if (!command.reach(DeviceCommand::Wait::listReport)) {
        return exit_code::unreachable;
    }
    link.session.close();
    context.out << (options.has("--json") ? toJson(*first) + '\n' : toText(*first)) << std::flush;
    return exit_code::ok;
}

} // namespace talveros::cli
