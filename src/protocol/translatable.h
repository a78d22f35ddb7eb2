#pragma once
// The core's texts are the program's source texts; the window and the CLI translate them where they
// are shown. TALVEROS_TEXT marks one for lupdate (it reads it as QT_TRANSLATE_NOOP) and leaves the
// text as it is, so the core needs no Qt. A text with numbers or names inside is a pattern with %1,
// %2, ... filled by fillText(): the front ends recognise the pattern and translate it, not the result.
#include <initializer_list>
#include <string>
#include <string_view>

#define TALVEROS_TEXT(context, text) text

namespace talveros {

// The one context of every table text, for lupdate and for the translators.
inline constexpr const char* textContext = "talveros";

// `pattern` with %1 to %9 replaced by the arguments in order; a % before anything else stays.
inline std::string fillText(std::string_view pattern, std::initializer_list<std::string_view> args) {
    std::string text;
    text.reserve(pattern.size() + 32);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const auto index = static_cast<std::size_t>(pattern[i + 1] - '1');
            if (index < args.size()) {
                text += *(args.begin() + index);
                ++i;
                continue;
            }
        }
        text += c;
    }
    return text;
}

} // namespace talveros
