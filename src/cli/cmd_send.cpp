#include "cli/commands.h"
#include "cli/fan_link.h"
#include "cli/options.h"
#include "cli/stop_signals.h"
#include "host/host_texts.h"
#include "host/remote_commands.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <ostream>
#include <poll.h>
#include <unistd.h>

namespace talveros::cli {
namespace {

// One line typed on standard input (without its end); nullopt when the input ended first or a stop
// signal came (the signals are taken by a thread of their own, so they cannot cut a read short).
std::optional<std::string> typedLine(const CliContext& context) {
    const int stopFd = context.stop != nullptr ? context.stop->wakeFd() : -1;
    std::string line;
    for (;;) {
        pollfd waits[2] = {{STDIN_FILENO, POLLIN, 0}, {stopFd, POLLIN, 0}};
        if (::poll(waits, stopFd >= 0 ? 2 : 1, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        if ((waits[1].revents & POLLIN) != 0) {
            return std::nullopt;
        }
        char c = 0;
        const auto n = ::read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return std::nullopt;
        }
        if (c == '\n') {
            return line;
        }
        line += c;
    }
}

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return lower;
}

// A command that asks first (format erases the card): the window asks, and so does this, on a
// terminal (typing its confirm word, in any case, sends it); elsewhere only --yes lets it go. True
// when it may be sent.
bool confirmed(CliContext& context, const ParsedOptions& options, const RemoteCommand& command) {
    if (!command.asksFirst() || options.has("--yes")) {
        return true;
    }
    if (::isatty(STDIN_FILENO) != 1) {
        throw UsageError("send " + std::string(command.name) +
                         " erases the fan's card: give --yes to send it without being asked");
    }
    context.err << command.question << "\n"
                << command.confirm << " or " << text::questionCancel << "? " << std::flush;
    const auto answer = typedLine(context);
    if (answer && lowerCase(*answer) == lowerCase(command.confirm)) {
        return true;
    }
    if (answer) {
        context.err << "Nothing was sent.\n";
    }
    return false;
}

} // namespace

int runSend(CliContext& context, const ParsedOptions& options) {
    if (options.positionals().size() != 1) {
        throw UsageError("send takes one command name");
    }
    const RemoteCommand* command = findRemoteCommand(options.positionals()[0]);
    if (command == nullptr) {
        std::string names;
        for (const auto& known : remoteCommands()) {
            names += (names.empty() ? "" : " ") + std::string(known.name);
        }
        throw UsageError("unknown command name \"" + options.positionals()[0] + "\"; one of: " + names);
    }
    if (!confirmed(context, options, *command)) {
        return exit_code::unreachable;
    }
    return DeviceCommand(context).run(DeviceCommand::Wait::connection, [&](FanLink& link) {
        return DeviceCommand::sent(link.session.sendCommand(*command));
    });
}

} // namespace talveros::cli
