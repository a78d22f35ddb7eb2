// The table of talveros-cli's commands. Each command lives in a file of its own (cmd_*.cpp).
#include "cli/commands.h"
#include "cli/cli_app.h"

namespace talveros::cli {

namespace {

// What each exit status means, per command (the lines of "exit status:" in its help).
constexpr std::string_view printExits = "  0    printed\n  2    a usage error\n";
constexpr std::string_view statusExits =
    "  0    printed\n"
    "  1    the fan could not be reached, or sent no list report it could take within 5 s\n"
    "  2    a usage error\n";
constexpr std::string_view watchExits = "  0    ended by Ctrl-C or SIGTERM (a lost fan is waited for)\n"
                                        "  2    a usage error\n";
constexpr std::string_view sendExits = "  0    sent\n"
                                       "  1    the fan could not be reached, or the send failed\n"
                                       "  2    a usage error or an unknown command name\n";
constexpr std::string_view listActionExits =
    "  0    sent\n"
    "  1    the fan could not be reached, sent no list report within 5 s, or the send failed\n"
    "  2    a usage error, no such video, or the video is being played or uploaded\n";
constexpr std::string_view pictureTimeExits =
    "  0    sent (\"Succeed.\")\n"
    "  1    the fan could not be reached, or the send failed\n"
    "  2    a usage error, or seconds outside 5-30 (\"5-30(S)!\")\n";
constexpr std::string_view wifiExits =
    "  0    the new settings were sent\n"
    "  1    the fan could not be reached, did not answer the request, or the send failed\n"
    "  2    a usage error, or no terminal to ask for a password on\n"
    "  3    a check of the settings failed (the dialog's message says which)\n"
    "  130  Ctrl-C at a password prompt\n";
constexpr std::string_view uploadExits =
    "  0    every file went\n"
    "  1    the fan could not be reached, or the fan's SD card error\n"
    "  2    a usage error (a FILE that does not exist), or another device is uploading\n"
    "  4    the fan refused the file (no rights)\n"
    "  127  the fan is busy\n"
    "  251  the connection was lost\n"
    "  252  a file could not be opened\n"
    "  253  cancelled with Ctrl-C\n"
    "  254  no upload connection could be made\n"
    "  255  the fan's reply was not understood\n"
    "  130  Ctrl-C before the first file started\n"
    "  Past the first file, the status is that of the file that stopped the batch.\n";
constexpr std::string_view inspectExits =
    "  0    the picture was written\n"
    "  2    a usage error, or the file cannot be read, is no whole number of frames of the\n"
    "       type, has no frame N, or the picture cannot be written\n";
constexpr std::string_view encodeImageExits =
    "  0    the .BIN file was written\n"
    "  2    a usage error, the picture cannot be read, or the output cannot be written\n";
constexpr std::string_view previewExits =
    "  0    the video was written\n"
    "  1    ffmpeg is missing or failed, or OUT could not be written\n"
    "  2    a usage error, or the file is not whole frames of the type\n"
    "  129  cancelled by a hang-up (SIGHUP, the terminal closed); an earlier OUT is left as it was\n"
    "  130  cancelled with Ctrl-C; an earlier OUT is left as it was\n"
    "  143  cancelled with SIGTERM; an earlier OUT is left as it was\n";
constexpr std::string_view decodeExits =
    "  0    finished: NAME.BIN (and NAME.mp3) are in place\n"
    "  1    the video could not be opened or decoded, or the output file could not be created\n"
    "  2    a usage error or a refused name\n"
    "  129  cancelled by a hang-up (SIGHUP, the terminal closed); earlier files are left as they were\n"
    "  130  cancelled with Ctrl-C; earlier files are left as they were\n"
    "  143  cancelled with SIGTERM; earlier files are left as they were\n";

} // namespace

const std::vector<CliCommand>& cliCommands() {
    static const std::vector<CliCommand> commands = {
        {"version", "version", "print the program's version", runVersion, printExits},
        {"status", "status [--json]", "print the fan's video list and status line", runStatus, statusExits},
        {"watch", "watch [--json]", "print the list and status line after every change", runWatch,
         watchExits},
        {"send", sendUsage, "send a remote-control command", runSend, sendExits},
        {"play", "play N", "play video N of the list", runPlay, listActionExits},
        {"delete", "delete N", "delete video N of the list from the fan", runDelete, listActionExits},
        {"picture-time", "picture-time SECONDS", "set how long a picture is shown (5-30 s)", runPictureTime,
         pictureTimeExits},
        {"wifi", wifiUsage, "change the fan's Wi-Fi name and password", runWifi, wifiExits},
        {"upload", "upload FILE... [--quiet]", "upload files to the fan's card, with progress", runUpload,
         uploadExits},
        {"types", "types", "list the fan models: number, label, pixels per line, lines, advance, frame bytes",
         runTypes, printExits},
        {"inspect", "inspect FILE.BIN --type T [--frame N] --png OUT.png",
         "draw a frame of a .BIN file as the fan shows it", runInspect, inspectExits},
        {"encode-image",
         "encode-image PICTURE --type T --mode colorful|common|highlight [--region CX,CY,R] -o OUT.BIN",
         "convert one still picture into a one-frame .BIN file", runEncodeImage, encodeImageExits},
        {"decode",
         "decode INPUT --name NAME --type T --mode colorful|common|highlight [--region CX,CY,R] "
         "[--output-dir DIR] [--no-audio] [--quiet]",
         "turn a video into NAME.BIN and its NAME.mp3 sound", runDecode, decodeExits},
        {"preview", "preview FILE.BIN --type T -o OUT.mp4|OUT.gif [--size N] [--quiet]",
         "make a video of a .BIN file as the fan shows it (12 frames per second)", runPreview, previewExits},
    };
    return commands;
}

} // namespace talveros::cli
