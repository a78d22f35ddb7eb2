#pragma once
// How a text from outside (a video name the fan reports) is shown in a terminal or a list: its
// control characters become visible escapes, so that it cannot move the cursor, clear the screen,
// retitle the terminal or add a line of its own.
#include <string>
#include <string_view>

namespace talveros {

// `utf8` with every C0 control character and DEL written as "\t", "\n", "\r" or "\xHH", every C1
// control character (U+0080 to U+009F) as "\u00HH", and every byte that is not part of a valid
// UTF-8 sequence as "\xHH"; everything else is kept as it is.
std::string visibleText(std::string_view utf8);

} // namespace talveros
