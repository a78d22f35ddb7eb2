#include "cli/cli_app.h"

#include "cli/commands.h"
#include "cli/options.h"
#include "decode/media_library.h"

#include <algorithm>
#include <iostream>

namespace talveros::cli {
namespace {

constexpr std::string_view programUsage =
    "usage: talveros-cli [--host ADDR] [--port N] [--verbose] COMMAND ...\n"
    "       talveros-cli --version | --help\n"
    "\n"
    "Talks to a rotating LED fan display over its Wi-Fi network, converts videos into its frame\n"
    "format and uploads them. --host defaults to the fan's own address (192.168.4.1), --port to\n"
    "20320. --verbose dumps the wire traffic in hex on stderr.\n";

void printProgramHelp(std::ostream& out) {
    out << programUsage << "\ncommands:\n";
    std::size_t width = 0;
    for (const auto& command : cliCommands()) {
        width = std::max(width, command.name.size());
    }
    for (const auto& command : cliCommands()) {
        out << "  " << command.name << std::string(width + 2 - command.name.size(), ' ') << command.summary
            << '\n';
    }
    out << "\n'talveros-cli COMMAND --help' shows a command's options and exit statuses.\n";
}

} // namespace

bool wantsHelp(const std::vector<std::string>& args) {
    for (const auto& arg : args) {
        if (arg == "--") {
            return false;
        }
        if (arg == "--help" || arg == "-h") {
            return true;
        }
    }
    return false;
}

int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CliContext context{HostSettings::fromEnvironment(), WireLog(), out, err};
    std::size_t i = 0;
    try {
        // Global options come before the command name.
        for (; i < args.size() && args[i].starts_with("-"); ++i) {
            const std::string& arg = args[i];
            if (arg == "--help" || arg == "-h") {
                printProgramHelp(out);
                return exit_code::ok;
            }
            if (arg == "--version") {
                return runVersion(context, {});
            }
            if (arg == "--verbose") {
                context.wire = WireLog(&err);
                continue;
            }
            const auto eq = arg.find('=');
            const std::string name = arg.substr(0, eq);
            if (name != "--host" && name != "--port") {
                throw UsageError("unknown option " + name);
            }
            std::string value;
            if (eq != std::string::npos) {
                value = arg.substr(eq + 1);
            } else if (i + 1 < args.size()) {
                value = args[++i];
            } else {
                throw UsageError(name + " needs a value");
            }
            if (name == "--host") {
                if (value.empty()) {
                    throw UsageError("--host needs an address");
                }
                context.settings.deviceHost = value;
            } else {
                const auto port = parseInteger(value, 1, 65535);
                if (!port) {
                    throw UsageError("--port takes a port number from 1 to 65535, not \"" + value + "\"");
                }
                context.settings.controlPort = static_cast<int>(*port);
                context.settings.uploadPort = static_cast<int>(*port);
            }
        }
        if (!context.wire.enabled() && WireLog::enabledByEnvironment()) {
            context.wire = WireLog(&err);
        }
        if (!context.wire.enabled()) {
            quietVideoReaderLogs();
        }
        if (i == args.size()) {
            printProgramHelp(err);
            return exit_code::usage;
        }
        const auto& commands = cliCommands();
        const auto command = std::find_if(commands.begin(), commands.end(),
                                          [&](const CliCommand& c) { return c.name == args[i]; });
        if (command == commands.end()) {
            throw UsageError("unknown command \"" + args[i] + "\" ('talveros-cli --help' lists them)");
        }
        const std::vector<std::string> rest(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
        if (wantsHelp(rest)) {
            out << "usage: talveros-cli [--host ADDR] [--port N] [--verbose] " << command->usage << '\n'
                << "\nexit status:\n"
                << command->exits;
            return exit_code::ok;
        }
        try {
            return command->run(context, rest);
        } catch (const UsageError& e) {
            err << "talveros-cli " << command->name << ": " << e.what() << '\n'
                << "usage: talveros-cli " << command->usage << '\n';
            return exit_code::usage;
        }
    } catch (const UsageError& e) {
        err << "talveros-cli: " << e.what() << '\n';
        return exit_code::usage;
    }
}

} // namespace talveros::cli
