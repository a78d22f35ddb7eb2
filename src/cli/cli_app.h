#pragma once
// talveros-cli: the host's core driven from a terminal. Each command is a function over the core
// that writes to the streams it is given, so tests run the whole CLI in-process.
#include "cli/options.h"
#include "host/host_settings.h"
#include "protocol/wire_log.h"

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace talveros::cli {

// Exit statuses shared by the commands; each command's help says what they mean for it.
namespace exit_code {
inline constexpr int ok = 0;
inline constexpr int unreachable = 1; // the fan could not be reached or the connection was lost
inline constexpr int usage = 2;       // a usage error or a refused value
inline constexpr int wifiCheck = 3;   // a check of the Wi-Fi settings failed
inline constexpr int interrupted = 130;
} // namespace exit_code

class StopSignals;

struct CliContext {
    HostSettings settings; // --host and --port applied
    WireLog wire;          // enabled by --verbose or TALVEROS_LOG=wire
    std::ostream& out;
    std::ostream& err;
    // --silence-limit: after this many seconds without a byte from the fan the link counts as lost.
    double silenceLimitSeconds = 10.0;
    // SIGINT, SIGTERM and SIGHUP while the command runs (runCli's; null outside it).
    StopSignals* stop = nullptr;
};

// What one exit status means for a command.
struct ExitStatus {
    int code;
    std::string_view meaning;
};

// One command as the parser, --help, the man page and the bash completion know it.
struct CliCommand {
    std::string_view name;
    std::string_view operands; // "INPUT", "FILE...": what the usage line shows before the options
    std::string_view summary;  // one line for the command list
    std::vector<OptionDeclaration> options;
    std::vector<ExitStatus> exits;
    // Paragraphs ("\n\n" between them) for the command's --help and its section of the man page.
    std::string details;
    ValueCompletion operandCompletion = ValueCompletion::files;
    int (*run)(CliContext& context, const ParsedOptions& options) = nullptr;
};

// All commands, in the order the help lists them.
const std::vector<CliCommand>& cliCommands();

// The options that come before the command name, in the order the help lists them.
const std::vector<OptionDeclaration>& globalOptions();

// Where the global options end: at the command name, or at --help or --version, which act at once.
struct GlobalOptionsEnd {
    enum class Action { runCommand, help, version };
    Action action = Action::runCommand;
    std::size_t commandIndex = 0; // the command name's index in the arguments (their size: none)
};

// Applies the options before the command name to `context`; a UsageError for a bad one.
GlobalOptionsEnd applyGlobalOptions(const std::vector<std::string>& args, CliContext& context);

// Runs one command line (without the program name). Usage errors print a message and the usage
// and give exit_code::usage.
int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// True when `args` asks for help ("--help" or "-h" anywhere before "--").
bool wantsHelp(const std::vector<std::string>& args);

} // namespace talveros::cli
