#include "host/remote_commands.h"

#include "protocol/translatable.h"

#include "host/connection_manager.h"
#include "host/host_texts.h"

#include <algorithm>
#include <array>
#include <climits>

namespace talveros {
namespace {

constexpr std::array<RemoteCommand, 12> commands = {{
    {"list-loop", TALVEROS_TEXT("talveros", "List loop"), 'h'},
    {"prev", TALVEROS_TEXT("talveros", "Last one"), 'd'},
    {"next", TALVEROS_TEXT("talveros", "Next one"), 'c'},
    {"play-pause", TALVEROS_TEXT("talveros", "Play/Pause"), 'e'},
    {"single-loop", TALVEROS_TEXT("talveros", "Single loop"), 'g'},
    {"cw", TALVEROS_TEXT("talveros", "CW adjust"), 'p'},
    {"ccw", TALVEROS_TEXT("talveros", "CCW adjust"), 'q'},
    {"on-off", TALVEROS_TEXT("talveros", "On/Off"), 'a'},
    {"brightness-up", TALVEROS_TEXT("talveros", "Brightness+"), 'm'},
    {"brightness-down", TALVEROS_TEXT("talveros", "Brightness-"), 'l'},
    {"clear-cache", TALVEROS_TEXT("talveros", "Clear Cache"), 'k'},
    {"format", TALVEROS_TEXT("talveros", "Format Disk"), 'j', text::formatQuestion, text::formatConfirm},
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
