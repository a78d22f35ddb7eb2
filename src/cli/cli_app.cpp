#include "cli/cli_app.h"

#include "cli/commands.h"
#include "cli/options.h"
#include "cli/reference.h"
#include "cli/stop_signals.h"
#include "decode/media_library.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iostream>

namespace talveros::cli {
namespace {

constexpr double longestSilenceLimit = 86400; // a day: far beyond any link, still exact in milliseconds

double silenceLimitOption(const std::string& text) {
    double seconds = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), seconds, std::chars_format::fixed);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(seconds) ||
        seconds < 1 || seconds > longestSilenceLimit) {
        throw UsageError(std::string(silenceLimitRefusal) + " \"" + text + "\"");
    }
    return seconds;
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

GlobalOptionsEnd applyGlobalOptions(const std::vector<std::string>& args, CliContext& context) {
    const auto& known = globalOptions();
    std::size_t i = 0;
    for (; i < args.size() && args[i].starts_with("-"); ++i) {
        const std::string& arg = args[i];
        const auto eq = arg.find('=');
        const std::string given = arg.substr(0, eq);
        const OptionDeclaration* option = &findOption(known, given);
        const std::string name(option->name);
        if (!option->takesValue()) {
            if (eq != std::string::npos) {
                throw UsageError(name + " takes no value");
            }
            if (name == "--help") {
                return {GlobalOptionsEnd::Action::help, i};
            }
            if (name == "--version") {
                return {GlobalOptionsEnd::Action::version, i};
            }
            context.wire = WireLog(&context.err); // --verbose
            continue;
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
        } else if (name == "--port") {
            const auto port = parseInteger(value, 1, 65535);
            if (!port) {
                throw UsageError("--port takes a port number from 1 to 65535, not \"" + value + "\"");
            }
            context.settings.controlPort = static_cast<int>(*port);
            context.settings.uploadPort = static_cast<int>(*port);
        } else {
            context.silenceLimitSeconds = silenceLimitOption(value);
            context.settings.silenceLimit = std::chrono::milliseconds(
                std::max<long long>(1, std::llround(context.silenceLimitSeconds * 1000)));
        }
    }
    return {GlobalOptionsEnd::Action::runCommand, i};
}

int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CliContext context{HostSettings::fromEnvironment(), WireLog(), out, err};
    try {
        // Global options come before the command name.
        const auto end = applyGlobalOptions(args, context);
        if (end.action == GlobalOptionsEnd::Action::help) {
            out << programHelp();
            return exit_code::ok;
        }
        if (end.action == GlobalOptionsEnd::Action::version) {
            return runVersion(context, ParsedOptions{});
        }
        if (!context.wire.enabled() && WireLog::enabledByEnvironment()) {
            context.wire = WireLog(&err);
        }
        if (!context.wire.enabled()) {
            quietVideoReaderLogs();
        }
        const std::size_t i = end.commandIndex;
        if (i == args.size()) {
            err << programHelp();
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
            out << commandHelp(*command);
            return exit_code::ok;
        }
        try {
            // Before the command starts any thread, so every thread leaves the signals to it.
            StopSignals stops;
            context.stop = &stops;
            const int status = command->run(context, parseOptions(rest, command->options));
            context.stop = nullptr;
            return stops.unhandled() ? 128 + stops.signal() : status;
        } catch (const UsageError& e) {
            err << "talveros-cli " << command->name << ": " << e.what() << '\n'
                << "usage: talveros-cli " << usageLine(*command) << '\n';
            return exit_code::usage;
        }
    } catch (const UsageError& e) {
        err << "talveros-cli: " << e.what() << '\n';
        return exit_code::usage;
    }
}

} // namespace talveros::cli
