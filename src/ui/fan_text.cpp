#include "ui/fan_text.h"

#include "host/status_line.h"
#include "i18n/translated_text.h"
#include "protocol/text_codec.h"
#include "ui/qt_text.h"

namespace talveros {

namespace {

QString shownText(const QString& text, bool keepLineBreaks) {
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (keepLineBreaks && code == u'\n') {
            shown.append(c);
        } else if (code < 0x20) {
            shown.append(QChar(static_cast<char16_t>(0x2400 + code)));
        } else if (code == 0x7F) {
            shown.append(QChar(static_cast<char16_t>(0x2421)));
        } else if (code >= 0x80 && code <= 0x9F) {
            shown.append(QStringLiteral("\\x") + QString::number(code, 16).toUpper());
        } else {
            shown.append(c);
        }
    }
    return shown;
}

} // namespace

QString captionText(std::string_view utf8) {
    return shownText(fromUtf8(utf8), false);
}

QString messageText(std::string_view utf8) {
    return shownText(fromUtf8(utf8), true);
}

QString translatedCaption(std::string_view utf8) {
    return shownText(i18n::translatedText(utf8), false);
}

QString translatedMessage(std::string_view utf8) {
    return shownText(i18n::translatedText(utf8), true);
}

QString translatedStatusLine(std::string_view utf8) {
    // "Asking for device config" is one text; a fan's state is made of words.
    const QString whole = i18n::translatedText(utf8);
    if (whole != fromUtf8(utf8)) {
        return shownText(whole, false);
    }
    return shownText(i18n::translatedWords(utf8, statusLinePhrases()), false);
}

QString fanText(std::string_view cp936) {
    return captionText(cp936ToUtf8(cp936));
}

} // namespace talveros
