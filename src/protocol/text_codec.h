#pragma once
// Conversions between the fan's code page (CP936, also called GBK) and UTF-8, used only at the edges:
// where names from the fan are shown and where local file names are sent to it.
#include <optional>
#include <string>
#include <string_view>

namespace talveros {

// CP936 bytes to UTF-8. A byte sequence that is not valid CP936 becomes U+FFFD (one per bad byte),
// so a damaged name from the fan still shows, visibly marked.
std::string cp936ToUtf8(std::string_view cp936);

// UTF-8 to CP936; nullopt when the text is not valid UTF-8 or holds a character CP936 lacks.
std::optional<std::string> utf8ToCp936(std::string_view utf8);

} // namespace talveros
