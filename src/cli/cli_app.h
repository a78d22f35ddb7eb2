#pragma once
// talveros-cli: the host's core driven from a terminal. Each command is a function over the core
// that writes to the streams it is given, so tests run the whole CLI in-process.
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

struct CliContext {
    HostSettings settings; // --host and --port applied
    WireLog wire;          // enabled by --verbose or TALVEROS_LOG=wire
    std::ostream& out;
    std::ostream& err;
};

struct CliCommand {
    std::string_view name;
    std::string_view usage;   // "decode INPUT --name NAME ..."
    std::string_view summary; // one line for the command list
    int (*run)(CliContext& context, const std::vector<std::string>& args);
    std::string_view exits; // "  0    done\n  2    a usage error\n...": what each exit status means here
};

// All commands, in the order the help lists them.
const std::vector<CliCommand>& cliCommands();

// Runs one command line (without the program name). Usage errors print a message and the usage
// and give exit_code::usage.
int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// True when `args` asks for help ("--help" or "-h" anywhere before "--").
bool wantsHelp(const std::vector<std::string>& args);

} // namespace talveros::cli
