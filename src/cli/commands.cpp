// The table of talveros-cli's commands. Each command lives in a file of its own (cmd_*.cpp).
#include "cli/commands.h"
#include "cli/cli_app.h"

namespace talveros::cli {

const std::vector<CliCommand>& cliCommands() {
    static const std::vector<CliCommand> commands = {
        {"version", "version", "print the program's version", runVersion},
        {"status", "status [--json]", "print the fan's video list and status line", runStatus},
        {"watch", "watch [--json]", "print the list and status line after every change", runWatch},
        {"send", sendUsage, "send a remote-control command", runSend},
        {"play", "play N", "play video N of the list", runPlay},
        {"delete", "delete N", "delete video N of the list from the fan", runDelete},
        {"picture-time", "picture-time SECONDS", "set how long a picture is shown (5-30 s)", runPictureTime},
        {"wifi", wifiUsage, "change the fan's Wi-Fi name and password", runWifi},
        {"upload", "upload FILE... [--quiet]", "upload files to the fan's card, with progress", runUpload},
        {"types", "types", "list the fan models: number, label, pixels per line, lines, advance, frame bytes",
         runTypes},
        {"inspect", "inspect FILE.BIN --type T [--frame N] --png OUT.png",
         "draw a frame of a .BIN file as the fan shows it", runInspect},
        {"encode-image",
         "encode-image PICTURE --type T --mode colorful|common|highlight [--region CX,CY,R] -o OUT.BIN",
         "convert one still picture into a one-frame .BIN file", runEncodeImage},
        {"decode",
         "decode INPUT --name NAME --type T --mode colorful|common|highlight [--region CX,CY,R] "
         "[--output-dir DIR] [--no-audio] [--quiet]",
         "turn a video into NAME.BIN and its NAME.mp3 sound", runDecode},
        {"preview", "preview FILE.BIN --type T -o OUT.mp4|OUT.gif [--size N] [--quiet]",
         "make a video of a .BIN file as the fan shows it (12 frames per second)", runPreview},
    };
    return commands;
}

} // namespace talveros::cli
