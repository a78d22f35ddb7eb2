// The table of talveros-cli's commands. Each command lives in a file of its own (cmd_*.cpp).
#include "cli/commands.h"
#include "cli/cli_app.h"

namespace talveros::cli {

const std::vector<CliCommand>& cliCommands() {
    static const std::vector<CliCommand> commands = {
        {"version", "version", "print the program's version", runVersion},
        {"upload", "upload FILE... [--quiet]", "upload files to the fan's card, with progress", runUpload},
    };
    return commands;
}

} // namespace talveros::cli
