#include "i18n/translated_text.h"

#include "i18n/catalogue.h"
#include "i18n/text_translation.h"
#include "protocol/translatable.h"

#include <QTranslator>

namespace talveros::i18n {
namespace {

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

Lookup lookUpIn(const QTranslator& translator) {
    return [&translator](std::string_view source) -> std::optional<std::string> {
        const std::string text(source);
        const QString translation = translator.translate(textContext, text.c_str());
        if (translation.isEmpty()) {
            return std::nullopt;
        }
        return translation.toStdString();
    };
}

} // namespace

QString translatedText(std::string_view utf8) {
    const QTranslator* translator = catalogue();
    if (translator == nullptr) {
        return fromUtf8(utf8);
    }
    return fromUtf8(translateText(utf8, lookUpIn(*translator)));
}

QString translatedWords(std::string_view utf8, std::span<const std::string_view> words) {
    const QTranslator* translator = catalogue();
    if (translator == nullptr) {
        return fromUtf8(utf8);
    }
    return fromUtf8(translateWords(utf8, words, lookUpIn(*translator)));
}

} // namespace talveros::i18n
