#include "host/remote_commands.h"

#include "host/connection_manager.h"
#include "host/host_texts.h"

#include <algorithm>
#include <array>
#include <climits>

namespace talveros {
namespace {

constexpr std::array<RemoteCommand, 12> commands = {{
    {"list-loop", "List loop", 'h'},
    {"prev", "Last one", 'd'},
    {"next", "Next one", 'c'},
    {"play-pause", "Play/Pause", 'e'},
    {"single-loop", "Single loop", 'g'},
    {"cw", "CW adjust", 'p'},
    {"ccw", "CCW adjust", 'q'},
    {"on-off", "On/Off", 'a'},
    {"brightness-up", "Brightness+", 'm'},
    {"brightness-down", "Brightness-", 'l'},
    {"clear-cache", "Clear Cache", 'k'},
    {"format", "Format Disk", 'j', text::formatQuestion, text::formatConfirm},
}};

bool isSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

} // namespace

std::span<const RemoteCommand> remoteCommands() {
    return commands;
}

const RemoteCommand* findRemoteCommand(std::string_view name) {
    for (const auto& command : commands) {
        if (command.name == name) {
            return &command;
        }
    }
    return nullptr;
}

int leadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = std::min<long long>(value * 10 + (text[i] - '0'), static_cast<long long>(INT_MAX) + 1);
    }
    if (negative) {
        value = -value;
    }
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

bool playTimeTooLong(std::string_view text) {
    return leadingNumber(text) > maxPlayTime;
}

std::optional<Bytes> playTimePayload(std::string_view text) {
    const int seconds = leadingNumber(text);
    if (seconds < minPlayTime || seconds > maxPlayTime) {
        return std::nullopt;
    }
    return Bytes{'C', static_cast<std::uint8_t>(seconds)};
}

PlayTimeResult applyPlayTime(std::string_view text, ConnectionManager& connection, HostUi& ui) {
    const auto payload = playTimePayload(text);
    if (!payload) {
        ui.message(text::playTimeRange);
        return PlayTimeResult::refused;
    }
    // sendControlFrame refuses without a connection, and reports a failed send, with its message.
    if (!connection.sendControlFrame(*payload)) {
        return PlayTimeResult::notSent;
    }
    ui.message(text::succeed);
    return PlayTimeResult::sent;
}

} // namespace talveros
