#include "cli/commands.h"
#include "cli/fan_link.h"
#include "cli/options.h"

namespace talveros::cli {
namespace {

// play N and delete N: the click on the row's "Play" or "Delete" cell, under the list's rules.
int runListAction(CliContext& context, const ParsedOptions& options, std::string_view name, int column) {
    if (options.positionals().size() != 1) {
        throw UsageError(std::string(name) + " takes one video number");
    }
    const auto number = parseInteger(options.positionals()[0], 1, 256);
    if (!number) {
        throw UsageError("the video number is the number the list shows (1 for \"01\"), not \"" +
                         options.positionals()[0] + "\"");
    }
    return DeviceCommand(context).run(DeviceCommand::Wait::listReport, [&](FanLink& link) {
        const int row = static_cast<int>(*number) - 1;
        const int rows = link.state.videoList.rowCount();
        if (row >= rows) {
            context.err << "talveros-cli " << name << ": there is no video " << *number << "; the fan lists "
                        << rows << '\n';
            return exit_code::usage;
        }
        switch (link.session.onListClick(row, column)) {
        case HostSession::ListClick::sent:
            return exit_code::ok;
        case HostSession::ListClick::notSent:
            return exit_code::unreachable;
        case HostSession::ListClick::nothing:
            break;
        }
        // The list never sends these for the row being played or uploaded.
        context.err << "talveros-cli " << name << ": video " << *number
                    << " is being played or uploaded; the list takes no command for it\n";
        return exit_code::usage;
    });
}

} // namespace

int runPlay(CliContext& context, const ParsedOptions& options) {
    return runListAction(context, options, "play", column::play);
}

int runDelete(CliContext& context, const ParsedOptions& options) {
    return runListAction(context, options, "delete", column::remove);
}

} // namespace talveros::cli
