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
    FanLink session(context);
    // The range is checked before anything else, whether or not the fan can be reached.
    if (!playTimePayload(seconds)) {
        session.ui.message(text::playTimeRange);
        return exit_code::usage;
    }
    if (!session.connect()) {
        return exit_code::unreachable;
    }
    switch (session.session.applyPlayTime(seconds)) {
    case PlayTimeResult::sent:
        return session.flushed() ? exit_code::ok : exit_code::unreachable;
    case PlayTimeResult::refused:
        return exit_code::usage;
    case PlayTimeResult::notSent:
        break;
    }
    return exit_code::unreachable;
}

} // namespace talveros::cli
