// The table of talveros-cli's commands: each one's name, operands, options, exit statuses and help
// text. The parser, --help, the man page and the bash completion are made from it; each command
// lives in a file of its own (cmd_*.cpp).
#include "cli/commands.h"
#include "cli/cli_app.h"
#include "cli/reference.h"
#include "host/remote_commands.h"

namespace talveros::cli {

namespace {

using VC = ValueCompletion;

const OptionDeclaration typeOption{
    "--type", "T", "the fan model, a number 'talveros-cli types' lists", true, false, "", VC::deviceTypes};
const OptionDeclaration modeOption{"--mode",
                                   "colorful|common|highlight",
                                   "the colour mode: colorful, common or highlight",
                                   true,
                                   false,
                                   "",
                                   VC::colourModes};
const OptionDeclaration regionOption{
    "--region", "CX,CY,R",
    "the circle to show: its centre CX,CY and radius R in the source's pixels (R at least 1)"};
const OptionDeclaration quietOption{"--quiet", "",
                                    "draw no progress bar (none is drawn unless stderr is a "
                                    "terminal)"};
const OptionDeclaration jsonOption{"--json", "",
                                   "print one JSON object: {\"statusLine\": ..., \"deviceType\": N, "
                                   "\"rows\": [[six cells], ...]}"};

// What a stop signal gives a command that has no meaning of its own for it: it ends at once with
// its connections closed and its temporaries removed.
std::vector<ExitStatus> withStops(std::vector<ExitStatus> exits) {
    exits.insert(exits.end(), {{129, "stopped by a hang-up (SIGHUP, the terminal closed)"},
                               {130, "stopped with Ctrl-C (SIGINT)"},
                               {143, "stopped by SIGTERM"}});
    return exits;
}

const std::vector<ExitStatus> printExits = withStops({{0, "printed"}, {2, "a usage error"}});
const std::vector<ExitStatus> listActionExits = withStops({
    {0, "sent"},
    {1, "the fan could not be reached, sent no list report within 5 s, or the send failed"},
    {2, "a usage error, no such video, or the video is being played or uploaded"},
});

std::string sendDetails() {
    std::string names;
    for (const auto& command : remoteCommands()) {
        appendWord(names, command.name);
    }
    return "Sends one remote-control command: cw and ccw turn the picture clockwise or counter-clockwise, "
           "format erases the fan's card. The fan does not answer a command; its next list report shows "
           "the new state.\n\nBefore format it asks on the terminal, as the window does; typing Format "
           "sends it, anything else sends nothing. Without a terminal it needs --yes.\n\nNAME: " +
           names;
}

} // namespace

const std::vector<OptionDeclaration>& globalOptions() {
    static const std::vector<OptionDeclaration> options = {
        {"--host", "ADDR", "the fan's IPv4 address; default 192.168.4.1, the fan's own"},
        {"--port", "N", "the fan's TCP port, 1 to 65535; default 20320"},
        {"--silence-limit", "SECS",
         "after this many seconds without a byte from the fan the link counts as lost, 1 to 86400 (the fan "
         "reports every 0.5 s); default 10"},
        {"--verbose", "", "dump every byte sent and received in hex on stderr"},
        {"--version", "", "print the program's version and exit"},
        {"--help", "", "list the commands and exit; 'talveros-cli COMMAND --help' tells one command", false,
         false, "-h"},
    };
    return options;
}

const std::vector<CliCommand>& cliCommands() {
    static const std::vector<CliCommand> commands = {
        {"version",
         "",
         "print the program's version",
         {},
         printExits,
         "Prints the program's version, as --version does.",
         VC::nothing,
         runVersion},
        {"status",
         "",
         "print the fan's video list and status line",
         {jsonOption},
         withStops({{0, "printed"},
                    {1, "the fan could not be reached, or sent no list report it could take within 5 s"},
                    {2, "a usage error"}}),
         "Connects, waits at most 5 seconds for the fan's first list report, and prints the status line "
         "(model, sound, sleeping, brightness, loop mode, paused or playing) and the video list. Control "
         "characters in the fan's names are shown escaped (\\x1b, \\r, \\n, \\u009b), so a name can "
         "neither drive the terminal nor add a row.",
         VC::nothing,
         runStatus},
        {"watch",
         "",
         "print the list and status line after every change",
         {{"--json", "", "print one JSON object a line, as status --json does"}},
         {{0, "ended by Ctrl-C, SIGTERM or a hang-up (SIGHUP) (a lost fan is waited for)"},
          {2, "a usage error"}},
         "Prints the status line and the list after every change (names escaped as for status). "
         "Reconnects after a loss as the window does, less and less often while the fan stays away; a "
         "fan that drops every connection is told once, not at every attempt. Ctrl-C, SIGTERM or a "
         "hang-up ends it.",
         VC::nothing,
         runWatch},
        {"send",
         "NAME",
         "send a remote-control command",
         {{"--yes", "", "format: erase the card without asking (needed when standard input is no terminal)"}},
         withStops({{0, "sent"},
                    {1, "the fan could not be reached, the send failed, or format was not confirmed"},
                    {2, "a usage error, an unknown command name, or format without --yes and no terminal "
                        "to ask on"}}),
         sendDetails(),
         VC::remoteNames,
         runSend},
        {"play",
         "N",
         "play video N of the list",
         {},
         listActionExits,
         "Plays video N of the list, the number the list shows (1 for \"01\"). The video being played or "
         "uploaded takes no command.",
         VC::nothing,
         runPlay},
        {"delete",
         "N",
         "delete video N of the list from the fan",
         {},
         listActionExits,
         "Deletes video N of the list, the number the list shows (1 for \"01\"), from the fan's card. The "
         "video being played or uploaded takes no command.",
         VC::nothing,
         runDelete},
        {"picture-time",
         "SECONDS",
         "set how long a picture is shown (5-30 s)",
         {},
         withStops({{0, "sent (\"Succeed.\")"},
                    {1, "the fan could not be reached, or the send failed"},
                    {2, "a usage error, or seconds outside 5-30 (\"5-30(S)!\")"}}),
         "Sets how long the fan shows a still picture, 5 to 30 seconds. The value is read as atoi(3) "
         "reads it: \"7s\" is 7.",
         VC::nothing,
         runPictureTime},
        {"wifi",
         "",
         "change the fan's Wi-Fi name and password",
         {{"--new-name", "NAME", "the network's new name", true},
          {"--password", "CURRENT",
           "the current password; asked for when not given (given here, it shows in ps to every user)"},
          {"--new-password", "PW",
           "the new password, 8 to 16 characters; asked for when not given (given here, it shows in ps)"},
          {"--confirm", "PW", "the new password again; goes with --new-password (default: the same)"},
          {"--passwords-from-stdin", "",
           "read the current password from the first line of standard input, the new one from the second"}},
         {{0, "the new settings were sent"},
          {1, "the fan could not be reached, did not answer the request, or the send failed"},
          {2, "a usage error, or no terminal to ask for a password on"},
          {3, "a check of the settings failed (the dialog's message says which)"},
          {129, "stopped by a hang-up (SIGHUP, the terminal closed), also at a password prompt"},
          {130, "stopped with Ctrl-C (SIGINT), also at a password prompt"},
          {143, "stopped by SIGTERM, also at a password prompt"}},
         "Changes the name and password of the fan's Wi-Fi network after the checks of the window's "
         "settings dialog.\n\n"
         "The passwords that are not given are asked for on the terminal, without showing them. "
         "--passwords-from-stdin reads the current password from the first line of standard input and the "
         "new one from the second. Either way no password stands on the command line, where any user of "
         "the machine can read it (ps), and none is ever printed.",
         VC::nothing,
         runWifi},
        {"upload",
         "FILE...",
         "upload files to the fan's card, with progress",
         {quietOption},
         {{0, "every file went"},
          {1, "the fan could not be reached, or the fan's SD card error"},
          {2, "a usage error (a FILE that does not exist), or another device is uploading"},
          {4, "the fan refused the file (no rights)"},
          {127, "the fan is busy"},
          {251, "the connection was lost, the fan took no byte for 30 seconds, or it did not confirm the end "
                "of a file (it neither closed the connection nor took a byte for 10 seconds after the last)"},
          {252, "a file could not be sent (it cannot be opened or read, is a folder, a named pipe or a "
                "device, is an empty .BIN, changed its length while it was sent, or its name has "
                "characters the fan's code page CP936 lacks; the message says which)"},
          {253, "cancelled with Ctrl-C"},
          {254, "no upload connection could be made"},
          {255, "the fan's reply was not understood"},
          {129, "stopped by a hang-up (SIGHUP, the terminal closed); the fan keeps nothing of the file under "
                "way"},
          {130, "Ctrl-C before the first file started"},
          {143, "stopped by SIGTERM; the fan keeps nothing of the file under way"}},
         "Uploads the files to the fan's card one after another. A .BIN video's .mp3 companion follows it "
         "when the fan plays sound. Ctrl-C cancels at once, even while the fan has stopped reading; "
         "the fan keeps nothing of the file under way (not while a sound companion is sent). Past the "
         "first file, the exit status is that of the file that stopped the batch.",
         VC::files,
         runUpload},
        {"types",
         "",
         "list the fan models: number, label, pixels per line, lines, advance, frame bytes",
         {},
         printExits,
         "Lists the fan models: number, label, pixels per line P, lines L, advance A and the bytes of one "
         "frame.",
         VC::nothing,
         runTypes},
        {"inspect",
         "FILE.BIN",
         "draw a frame of a .BIN file as the fan shows it",
         {typeOption,
          {"--frame", "N", "the frame to draw, counted from 0; default 0"},
          {"--png", "OUT.png", "the PNG picture to write", true, false, "", VC::files}},
         withStops(
             {{0, "the picture was written"},
              {2, "a usage error, or the file cannot be read, is no whole number of frames of the type, "
                  "has no frame N, or the picture cannot be written"}}),
         "Draws frame N of a .BIN file as a fan of type T shows it, to check a conversion before "
         "uploading.",
         VC::files,
         runInspect},
        {"encode-image",
         "PICTURE",
         "convert one still picture into a one-frame .BIN file",
         {typeOption,
          modeOption,
          {"--region", "CX,CY,R",
           "the circle to show: its centre CX,CY and radius R in the picture's pixels (R at least 1); "
           "default the circle as wide as the picture (as tall, for a tall one)"},
          {"-o", "OUT.BIN", "the .BIN file to write", true, false, "", VC::files}},
         withStops({{0, "the .BIN file was written"},
                    {2, "a usage error, the picture cannot be read, or the output cannot be written"}}),
         "Turns one picture into a one-frame .BIN file.",
         VC::files,
         runEncodeImage},
        {"decode",
         "INPUT...",
         "turn videos into NAME.BIN and their NAME.mp3 sound",
         {{"--name", "NAME",
           "the output's name: NAME.BIN and NAME.mp3; needed with a single INPUT, refused with several"},
          typeOption,
          modeOption,
          {"--region", "CX,CY,R",
           "the circle to show: its centre CX,CY and radius R in the pixels of the upright picture in its "
           "display shape (R at least 1); a single INPUT only"},
          {"--output-dir", "DIR", "the folder to write to; default each video's own", false, false, "",
           VC::directories},
          {"--jobs", "N",
           "with several INPUTs, decode N at once, 1 to 64; default what this machine's processors keep "
           "busy"},
          {"--no-audio", "", "make no .mp3 sound companion"},
          quietOption},
         {{0, "finished: every NAME.BIN (and NAME.mp3) is in place"},
          {1, "a video could not be opened or decoded (the reason follows), or an output file could not be "
              "created"},
          {2, "a usage error or a refused name"},
          {129, "cancelled by a hang-up (SIGHUP, the terminal closed); earlier files are left as they were"},
          {130, "cancelled with Ctrl-C; earlier files are left as they were"},
          {143, "cancelled with SIGTERM; earlier files are left as they were"}},
         "Turns a video into NAME.BIN (12 frames a second) and its sound track into NAME.mp3 through "
         "ffmpeg(1), beside the video or in DIR.\n\n"
         "The video is read as players show it: turned upright by its display rotation, stretched to its "
         "pixels' shape, in the colours its tags give (untagged: BT.709 above 576 lines, BT.601 at or "
         "below; HDR is not tone-mapped), transparent parts black, interlaced pictures deinterlaced, and "
         "fan frame k showing the picture on screen at k/12 s whatever its frame rate. The .mp3 starts at "
         "the first picture and lasts as long as the pictures; a video without sound makes none and says "
         "so. A named pipe, a device or a folder is refused at once.\n\n"
         "NAME is one file name the fan can store: no /, \\, .. or final ., no control character, and no "
         "character outside code page 936 such as an emoji.\n\n"
         "With several INPUTs each is decoded with the same type and mode, the default circle, and the name "
         "of its input without its extension (clip.mp4 makes clip.BIN and clip.mp3), N at a time; each file "
         "is byte for byte what a single decode of it makes. An input whose name the fan would refuse, or "
         "whose output another input already makes, is skipped and the rest go on. A line tells each "
         "finished file, a progress line the whole run, and a summary ends it; the exit status is that of "
         "the worst file. The jobs share one job's picture budgets "
         "(what each adds is its video decoder's own frames); fewer jobs take less memory.\n\n"
         "Earlier files of the same names are replaced only when their job finishes; Ctrl-C, SIGTERM or "
         "a hang-up (SIGHUP) cancels every job, leaving them as they were. A job that ends without a new "
         "sound renames "
         "an earlier NAME.mp3 to NAME.mp3.bak (.bak2, ... when taken) and says so, so that no upload sends "
         "it with the new NAME.BIN.",
         VC::files,
         runDecode},
        {"sync",
         "DIR",
         "make the fan's card hold every .BIN of a folder, with its .mp3",
         {{"--delete", "", "also delete the videos the folder lacks, one at a time"},
          {"--dry-run", "",
           "print what the sync would do, in the order it would do it, change nothing, and exit with the "
           "status the sync would give"},
          quietOption},
         {{0, "the card holds every .BIN of DIR (or the plan says it would)"},
          {1, "the fan could not be reached or sent no list report within 5 s, a file of DIR was skipped "
              "(empty, "
              "a name the fan would refuse or store like another file's), an upload failed (a video whose "
              "sound did not go is deleted again), a deletion did not take, or a file of DIR is not on the "
              "card at the end"},
          {2, "a usage error (DIR is not a folder)"},
          {3, "the video being played is not in DIR and no video that stays can take its place: it is left"},
          {4, "the fan's list is full (100 videos): sync cannot see the rest of the card, so it uploads no "
              "file the list lacks (it may be there) and deletes nothing beyond the list"},
          {129, "stopped by a hang-up (SIGHUP, the terminal closed)"},
          {130, "stopped with Ctrl-C"},
          {143, "stopped by SIGTERM"}},
         "Uploads every .BIN file of DIR (with its .mp3 companion when the fan plays sound) that the fan's "
         "list lacks. A file counts as listed under its name without extension or under the shortened "
         "capital form the fan gives long names (holiday video.BIN as HOLIDAYV), letter case aside.\n\n"
         "Before anything is sent, files that cannot go are skipped with their reason, and the others go: "
         "an empty .BIN, a name with characters the fan's code page CP936 lacks (emoji) or that decode "
         "would refuse (control characters, \"..\"), and a name the fan would store like an earlier "
         "file's (the same letters in another case, or the same shortened capital form): the first of "
         "those goes.\n\n"
         "With --delete, each video the folder lacks is deleted as the list's Delete does, one at a time. "
         "Each click goes to the row that holds the video's name in the newest list report, and the next "
         "report tells which name went: a video of DIR that went in its place (the list moved as the "
         "click went) is uploaded again. The video being played takes no deletion: play first moves on "
         "to a video that stays; when none stays, it is left and the exit status is 3.\n\n"
         "A video whose .mp3 companion did not go is deleted again (the list cannot show a missing "
         "sound), so that the next sync sends both. Names are printed with control characters escaped, "
         "as status prints them. When several of 1, 3 and 4 apply, the smallest is given.",
         VC::directories,
         runSync},
        {"preview",
         "FILE.BIN",
         "make a video of a .BIN file as the fan shows it (12 frames per second)",
         {typeOption,
          {"-o", "OUT.mp4|OUT.gif",
           "the video to write: H.264 for .mp4, a palette per frame for .gif (the extension picks)", true,
           false, "", VC::files},
          {"--size", "N",
           "the diameter in pixels, 16 to 4096, even for .mp4; default twice the pixels per line"},
          quietOption},
         {{0, "the video was written"},
          {1, "ffmpeg is missing or failed, or OUT could not be written"},
          {2, "a usage error, or the file is not whole frames of the type"},
          {129, "cancelled by a hang-up (SIGHUP, the terminal closed); an earlier OUT is left as it was"},
          {130, "cancelled with Ctrl-C; an earlier OUT is left as it was"},
          {143, "cancelled with SIGTERM; an earlier OUT is left as it was"}},
         "Makes a video of a .BIN file as a fan of type T shows it, frame by frame at 12 frames a second "
         "(each frame the picture inspect --frame N draws), encoded by ffmpeg(1). An earlier OUT is "
         "replaced only when the video is complete.",
         VC::files,
         runPreview},
        {"compose",
         "OUT.BIN",
         "draw a video from pictures and text (a turning logo, words round the ring, a slideshow)",
         {typeOption,
          modeOption,
          {"--seconds", "S",
           "the video's length in seconds; default a slideshow's slides once round, else 10"},
          {"--audio", "FILE", "make OUT.mp3 from this sound file, cut or padded with silence to the length",
           false, false, "", VC::files},
          {"--picture", "FILE", "a layer: a picture (transparent parts show black)", false, true, "",
           VC::files},
          {"--spin", "TURNS_PER_S",
           "the layer before turns about the centre, clockwise as the fan shows it (negative: anticlockwise)",
           false, true},
          {"--pulse", "SCALE,PERIOD",
           "the layer before grows to SCALE times its size (0.1 to 4) and back every PERIOD seconds", false,
           true},
          {"--fit", "", "the picture or slides before: all of each within the circle (the default)", false,
           true},
          {"--fill", "", "the picture or slides before: the circle covered, what lies outside it cut", false,
           true},
          {"--text", "TEXT",
           "a layer: a line of text, any script; fonts are chosen for characters the font lacks", false,
           true},
          {"--font", "NAME", "the text's font family, as 'fc-list : family' lists it; default Sans", false,
           true},
          {"--size", "PX",
           "the text's size in fan pixels (the fan's radius is its pixels per line); default a "
           "quarter of the radius",
           false, true},
          {"--color", "RGB", "the text's colour: RRGGBB in hexadecimal or R,G,B; default ffffff", false,
           true},
          {"--outline", "PX", "a black rim this wide round the text's letters; default 0", false, true},
          {"--ring", "", "the text round the rim, centred at the top, reading clockwise", false, true},
          {"--scroll", "PX_PER_S",
           "the text across the middle, this many pixels a second to the left (negative: to the right)",
           false, true},
          {"--at", "X,Y", "the text's centre X,Y pixels right of and below the fan's centre; default 0,0",
           false, true},
          {"--slideshow", "FILE...", "a layer: the pictures one after another, round again after the last",
           false, true, "", VC::files},
          {"--each", "SECONDS",
           "the slideshow before: seconds each picture shows, its fade included; default 2", false, true},
          {"--fade", "SECONDS", "the slideshow before: seconds of the cross-fade into the next; default 0.5",
           false, true},
          quietOption},
         withStops(
             {{0, "OUT.BIN (and OUT.mp3 with --audio) was written"},
              {1, "OUT.BIN or OUT.mp3 could not be written, or ffmpeg could not make the sound; earlier "
                  "files are left as they were"},
              {2, "a usage error, or a video that cannot be made (the reason follows); nothing is written"}}),
         "Draws a video for the fan from layers of pictures and text, frame by frame at 12 frames a second, "
         "straight into OUT.BIN, as decode writes a video's. The layers are drawn in the order given, each "
         "over the ones before, on black (the fan's LEDs off) within the fan's circle. Each option after a "
         "layer changes that layer: --spin and --pulse any layer, --fit and --fill a picture or slideshow, "
         "--font to --at a text, --each and --fade a slideshow.\n\n"
         "Lengths are in fan pixels: the fan's radius is its pixels per line ('talveros-cli types' lists "
         "them; 256 for type 4), the circle's centre is 0,0 and y grows downwards. A picture's alpha channel "
         "is kept: what is transparent stays black. Text is shaped by Pango: kerning, mixed scripts, and "
         "characters the font lacks (Chinese in a Latin font) drawn from another installed font. Ring text "
         "lies between the rim and a line's height inside it (the output says which radii); with --spin it "
         "runs round the ring.\n\n"
         "A video that cannot be made is refused before anything is written, with the reason: no layer, a "
         "length under one frame, a picture that is missing or no picture, a font family that is not "
         "installed, a character no installed font has, a text that does not fit (in the circle at its "
         "place, round the ring), or a value out of its range.\n\n"
         "With --audio, ffmpeg(1) makes OUT.mp3 from FILE while the frames are drawn. OUT.BIN and OUT.mp3 "
         "replace earlier files only when both are complete; Ctrl-C, SIGTERM or a hang-up (SIGHUP) cancels, "
         "leaving them as they were. Without --audio no OUT.mp3 is made, and an earlier one is renamed to "
         "OUT.mp3.bak (.bak2, ... when taken) so that no upload sends it with the new pictures.",
         VC::files,
         runCompose},
    };
    return commands;
}

} // namespace talveros::cli
