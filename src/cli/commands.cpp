// The table of talveros-cli's commands. Each command lives in a file of its own (cmd_*.cpp).
#include "cli/cli_app.h"
#include "cli/commands.h"

namespace talveros::cli {

const std::vector<CliCommand>& cliCommands() {
    static const std::vector<CliCommand> commands = {
        {"version", "version", "print the program's version", runVersion},
        {"decode",
         "decode INPUT --name NAME --type T --mode colorful|common|highlight [--region CX,CY,R] "
         "[--output-dir DIR] [--no-audio] [--quiet]",
         "turn a video into NAME.BIN and its NAME.mp3 sound", runDecode},
    };
    return commands;
}

} // namespace talveros::cli
