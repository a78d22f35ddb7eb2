#pragma once
// The remote-control commands: the one-letter commands of the button panel, and the picture play
// time with its rules.
#include "protocol/bytes.h"

#include <optional>
#include <span>
#include <string_view>

namespace talveros {

class ConnectionManager;
class HostUi;

struct RemoteCommand {
    std::string_view name;    // the CLI's name: "on-off", "next", ...
    std::string_view caption; // the button's caption
    char letter;
    // A command that erases what the fan's card holds is sent only once the user has said yes to
    // this question, by its confirm button (the window) or word (the terminal; --yes off one).
    // Empty for the others.
    std::string_view question = {};
    std::string_view confirm = {};

    bool asksFirst() const { return !question.empty(); }
};

// The twelve letter commands, in the order of the panel.
std::span<const RemoteCommand> remoteCommands();
const RemoteCommand* findRemoteCommand(std::string_view name);

// The number at the start of `text`, read the way atoi reads it: leading white space and one sign,
// digits up to the first other character, 0 when there are none. Saturates instead of overflowing.
int leadingNumber(std::string_view text);

inline constexpr int minPlayTime = 5;
inline constexpr int maxPlayTime = 30;

// While typing: a value above 30 is refused at once (the field is emptied and the range shown).
bool playTimeTooLong(std::string_view text);
// 'C' and the seconds, or nothing when the value is outside 5..30.
std::optional<Bytes> playTimePayload(std::string_view text);

enum class PlayTimeResult {
    refused, // outside 5..30: "5-30(S)!" shown; the field is to be emptied
    notSent, // not connected or the send failed: the not-connected message shown; keep the field
    sent,    // sent whole: "Succeed." shown; the field is to be emptied
};

// Apply of the play-time group.
PlayTimeResult applyPlayTime(std::string_view text, ConnectionManager& connection, HostUi& ui);

} // namespace talveros
