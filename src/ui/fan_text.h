#pragma once
// How the fan's texts are shown: its CP936 bytes as Qt text, with control characters turned into
// visible symbols so a damaged or hostile name can neither hide parts of itself nor break a line.
#include <QString>

#include <string_view>

namespace talveros {

// U+0000-U+001F become U+2400-U+241F, DEL becomes U+2421, other C1 controls "\xNN"; bytes that are
// not CP936 show as U+FFFD.
QString fanText(std::string_view cp936);

// The same for text already in UTF-8 (the core's own captions and messages). A terminal gets
// escapes instead of symbols: visibleText (host/visible_text.h).
QString captionText(std::string_view utf8);

// A message for a box: captionText, except that line breaks stay line breaks (a failure's reason
// comes on a line of its own).
QString messageText(std::string_view utf8);

// The same for a core text in the user's language (i18n/translated_text.h).
QString translatedCaption(std::string_view utf8);
QString translatedMessage(std::string_view utf8);
// The status line, translated word by word (host/status_line.h).
QString translatedStatusLine(std::string_view utf8);

} // namespace talveros
