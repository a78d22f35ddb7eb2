#include "i18n/translated_text.h"

#include "i18n/catalogue.h"
#include "i18n/terminal_text.h"
#include "protocol/translatable.h"
#include "upload/upload_texts.h"

#include <QTranslator>

#include <algorithm>
#include <optional>
#include <vector>

namespace talveros::i18n {
namespace {

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::optional<QString> lookUp(const QTranslator& translator, std::string_view source) {
    const std::string text(source);
    QString translation = translator.translate(textContext, text.c_str());
    if (translation.isEmpty()) {
        return std::nullopt;
    }
    return translation;
}

// A pattern cut at its placeholders: literals[0] %n literals[1] %m ... literals[k].
struct Pattern {
    std::string_view source;
    std::vector<std::string_view> literals;
    std::vector<int> placeholders; // 0 for %1
};

Pattern cut(std::string_view source) {
    Pattern pattern{source, {}, {}};
    std::size_t start = 0;
    for (std::size_t i = 0; i + 1 < source.size(); ++i) {
        if (source[i] == '%' && source[i + 1] >= '1' && source[i + 1] <= '9') {
            pattern.literals.push_back(source.substr(start, i - start));
            pattern.placeholders.push_back(source[i + 1] - '1');
            start = i + 2;
            ++i;
        }
    }
    pattern.literals.push_back(source.substr(start));
    return pattern;
}

const std::vector<Pattern>& patterns() {
    static const std::vector<Pattern> all = [] {
        std::vector<Pattern> cutPatterns;
        for (const std::string_view source : upload_text::patterns) {
            cutPatterns.push_back(cut(source));
        }
        // "Failed to read the file!\n%1: %2" would take any longer message of that first line: the
        // pattern with the most text of its own is tried first.
        const auto ownText = [](const Pattern& pattern) {
            std::size_t length = 0;
            for (const std::string_view literal : pattern.literals) {
                length += literal.size();
            }
            return length;
        };
        std::stable_sort(cutPatterns.begin(), cutPatterns.end(),
                         [&](const Pattern& a, const Pattern& b) { return ownText(a) > ownText(b); });
        return cutPatterns;
    }();
    return all;
}

// The parts of `text` in placeholder order, when `text` is `pattern` filled in.
std::optional<std::vector<std::string_view>> match(const Pattern& pattern, std::string_view text) {
    const auto& literals = pattern.literals;
    if (!text.starts_with(literals.front()) ||
        !text.substr(literals.front().size()).ends_with(literals.back())) {
        return std::nullopt;
    }
    std::vector<std::string_view> parts(pattern.placeholders.size());
    std::size_t at = literals.front().size();
    const std::size_t end = text.size() - literals.back().size();
    for (std::size_t i = 0; i < pattern.placeholders.size(); ++i) {
        std::size_t partEnd = end;
        if (i + 1 < pattern.placeholders.size()) {
            partEnd = text.find(literals[i + 1], at);
            if (partEnd == std::string_view::npos || partEnd > end) {
                return std::nullopt;
            }
        }
        if (partEnd < at) {
            return std::nullopt;
        }
        parts[static_cast<std::size_t>(pattern.placeholders[i])] = text.substr(at, partEnd - at);
        at = partEnd + (i + 1 < pattern.placeholders.size() ? literals[i + 1].size() : 0);
    }
    return parts;
}

QString filled(const QString& pattern, const std::vector<QString>& parts) {
    QString text;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'%' && i + 1 < pattern.size() && pattern[i + 1] >= u'1' && pattern[i + 1] <= u'9') {
            const auto index = static_cast<std::size_t>(pattern[i + 1].unicode() - u'1');
            if (index < parts.size()) {
                text += parts[index];
                ++i;
                continue;
            }
        }
        text += c;
    }
    return text;
}

std::optional<QString> translatedWhole(const QTranslator& translator, std::string_view text) {
    if (auto translation = lookUp(translator, text)) {
        return translation;
    }
    for (const Pattern& pattern : patterns()) {
        const auto parts = match(pattern, text);
        if (!parts) {
            continue;
        }
        const auto translatedPattern = lookUp(translator, pattern.source);
        if (!translatedPattern) {
            return std::nullopt;
        }
        std::vector<QString> shownParts;
        for (const std::string_view part : *parts) {
            shownParts.push_back(lookUp(translator, part).value_or(fromUtf8(part)));
        }
        return filled(*translatedPattern, shownParts);
    }
    return std::nullopt;
}

} // namespace

QString translatedText(std::string_view utf8) {
    const QTranslator* translator = catalogue();
    if (translator == nullptr || utf8.empty()) {
        return fromUtf8(utf8);
    }
    if (auto whole = translatedWhole(*translator, utf8)) {
        return *whole;
    }
    if (utf8.find('\n') == std::string_view::npos) {
        return fromUtf8(utf8);
    }
    QStringList lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = utf8.find('\n', start);
        const std::string_view line = utf8.substr(start, end == std::string_view::npos ? end : end - start);
        lines.append(line.empty() ? QString() : translatedWhole(*translator, line).value_or(fromUtf8(line)));
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return lines.join(u'\n');
}

bool loadTerminalCatalogue() {
    return loadSystemCatalogue();
}

std::string translatedUtf8(std::string_view utf8) {
    if (catalogue() == nullptr) {
        return std::string(utf8);
    }
    return translatedText(utf8).toStdString();
}

} // namespace talveros::i18n
