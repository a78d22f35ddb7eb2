#include "cli/commands.h"
#include "cli/fan_link.h"
#include "cli/options.h"
#include "host/host_texts.h"
#include "host/remote_commands.h"

namespace talveros::cli {

int runPictureTime(CliContext& context, const ParsedOptions& options) {
    if (options.positionals().size() != 1) {
        throw UsageError("picture-time takes the number of seconds (5 to 30)");
    }
    const std::string& seconds = options.positionals()[0];
    DeviceCommand command(context);
    // The range is checked before anything else, whether or not the fan can be reached.
    if (!playTimePayload(seconds)) {
        command.link.ui.message(text::playTimeRange);
        return exit_code::usage;
    }
    return command.run(DeviceCommand::Wait::connection, [&](FanLink& link) {
        switch (link.session.applyPlayTime(seconds)) {
        case PlayTimeResult::sent:
            return exit_code::ok;
        case PlayTimeResult::refused:
            return exit_code::usage;
        case PlayTimeResult::notSent:
            break;
        }
        return exit_code::unreachable;
    });
}

} // namespace talveros::cli
