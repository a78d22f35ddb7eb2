#include "cli/commands.h"
#include "cli/device_session.h"
#include "cli/options.h"
#include "host/remote_commands.h"

namespace talveros::cli {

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
    DeviceSession session(context);
    if (!session.connect()) {
        return exit_code::unreachable;
    }
    const Bytes payload{static_cast<std::uint8_t>(command->letter)};
    return session.session.sendControlFrame(payload) && session.flushed() ? exit_code::ok
                                                                          : exit_code::unreachable;
}

} // namespace talveros::cli
