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
    FanLink session(context);
    if (!session.connect() || !session.awaitListReport()) {
        return exit_code::unreachable;
    }
    const int row = static_cast<int>(*number) - 1;
    const int rows = session.state.videoList.rowCount();
    if (row >= rows) {
        context.err << "talveros-cli " << name << ": there is no video " << *number << "; the fan lists "
                    << rows << '\n';
        return exit_code::usage;
    }
    const auto payload = session.session.videoList().onClick(row, column, session.state.connected);
    if (!payload) {
        // The list never sends these for the row being played or uploaded.
        context.err << "talveros-cli " << name << ": video " << *number
                    << " is being played or uploaded; the list takes no command for it\n";
        return exit_code::usage;
    }
    return session.session.sendControlFrame(*payload) && session.flushed() ? exit_code::ok
                                                                           : exit_code::unreachable;
}

} // namespace

int runPlay(CliContext& context, const ParsedOptions& options) {
    return runListAction(context, options, "play", column::play);
}

int runDelete(CliContext& context, const ParsedOptions& options) {
    return runListAction(context, options, "delete", column::remove);
}

} // namespace talveros::cli
