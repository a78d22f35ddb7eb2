#include "i18n/text_translation.h"

#include "decode/decode_texts.h"
#include "upload/upload_texts.h"

#include <algorithm>
#include <vector>

namespace talveros::i18n {
namespace {

// A pattern cut at its placeholders: literals[0] %n literals[1] %m ... literals[k].
struct Pattern {
    std::string_view source;
    std::vector<std::string_view> literals;
    std::vector<std::size_t> placeholders; // 0 for %1
};

bool isPlaceholder(std::string_view text, std::size_t at) {
    return text[at] == '%' && at + 1 < text.size() && text[at + 1] >= '1' && text[at + 1] <= '9';
}

Pattern cut(std::string_view source) {
    Pattern pattern{source, {}, {}};
    std::size_t start = 0;
    for (std::size_t i = 0; i < source.size(); ++i) {
        if (isPlaceholder(source, i)) {
            pattern.literals.push_back(source.substr(start, i - start));
            pattern.placeholders.push_back(static_cast<std::size_t>(source[i + 1] - '1'));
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
        for (const auto& table : {std::span<const std::string_view>(upload_text::patterns),
                                  std::span<const std::string_view>(decode_text::patterns)}) {
            for (const std::string_view source : table) {
                cutPatterns.push_back(cut(source));
            }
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
    if (text.size() < literals.front().size() + literals.back().size() ||
        !text.starts_with(literals.front()) || !text.ends_with(literals.back())) {
        return std::nullopt;
    }
    std::vector<std::string_view> parts(pattern.placeholders.size());
    std::size_t at = literals.front().size();
    const std::size_t end = text.size() - literals.back().size();
    for (std::size_t i = 0; i < pattern.placeholders.size(); ++i) {
        const bool last = i + 1 == pattern.placeholders.size();
        const std::size_t partEnd = last ? end : text.find(literals[i + 1], at);
        if (partEnd == std::string_view::npos || partEnd > end || partEnd < at) {
            return std::nullopt;
        }
        const std::size_t index = pattern.placeholders[i];
        if (index < parts.size()) {
            parts[index] = text.substr(at, partEnd - at);
        }
        at = partEnd + (last ? 0 : literals[i + 1].size());
    }
    return parts;
}

std::string filled(std::string_view pattern, const std::vector<std::string>& parts) {
    std::string text;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (isPlaceholder(pattern, i)) {
            const auto index = static_cast<std::size_t>(pattern[i + 1] - '1');
            if (index < parts.size()) {
                text += parts[index];
                ++i;
                continue;
            }
        }
        text += pattern[i];
    }
    return text;
}

std::optional<std::string> translatedWhole(std::string_view text, const Lookup& lookUp) {
    if (auto translation = lookUp(text)) {
        return translation;
    }
    for (const Pattern& pattern : patterns()) {
        const auto parts = match(pattern, text);
        if (!parts) {
            continue;
        }
        const auto translatedPattern = lookUp(pattern.source);
        if (!translatedPattern) {
            return std::nullopt;
        }
        std::vector<std::string> shownParts;
        for (const std::string_view part : *parts) {
            shownParts.push_back(lookUp(part).value_or(std::string(part)));
        }
        return filled(*translatedPattern, shownParts);
    }
    return std::nullopt;
}

} // namespace

std::string translateText(std::string_view utf8, const Lookup& lookUp) {
    if (utf8.empty()) {
        return {};
    }
    if (auto whole = translatedWhole(utf8, lookUp)) {
        return *whole;
    }
    if (utf8.find('\n') == std::string_view::npos) {
        return std::string(utf8);
    }
    std::string shown;
    for (std::size_t start = 0;;) {
        const std::size_t end = utf8.find('\n', start);
        const std::string_view line = utf8.substr(start, end == std::string_view::npos ? end : end - start);
        shown += line.empty() ? std::string() : translatedWhole(line, lookUp).value_or(std::string(line));
        if (end == std::string_view::npos) {
            return shown;
        }
        shown += '\n';
        start = end + 1;
    }
}

std::string translateWords(std::string_view utf8, std::span<const std::string_view> words,
                           const Lookup& lookUp) {
    std::string shown;
    std::size_t plainFrom = 0;
    std::size_t at = 0;
    while (at < utf8.size()) {
        std::string_view longest;
        for (const std::string_view word : words) {
            if (word.size() > longest.size() && utf8.substr(at).starts_with(word)) {
                longest = word;
            }
        }
        if (longest.empty()) {
            ++at;
            continue;
        }
        shown += utf8.substr(plainFrom, at - plainFrom);
        shown += lookUp(longest).value_or(std::string(longest));
        at += longest.size();
        plainFrom = at;
    }
    shown += utf8.substr(plainFrom);
    return shown;
}

} // namespace talveros::i18n
