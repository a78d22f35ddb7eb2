#pragma once
// The core's texts (UTF-8 source texts of the tables, see protocol/translatable.h) in the loaded
// catalogue's language. A text the catalogue has is translated whole; one built from a pattern
// ("Failed to open the file!\n%1: %2") is recognised, its pattern translated and its parts put back
// (parts that are texts of their own translated too); a message of several lines is translated line
// by line. Anything else (a file name, the system's wording) stays as it is.
#include <QString>

#include <span>
#include <string_view>

namespace talveros::i18n {

QString translatedText(std::string_view utf8);

// A text the core puts together from `words` (the status line, a model label): each of them is
// translated where it stands, the rest (numbers, spaces) stays. The longest word is taken first.
QString translatedWords(std::string_view utf8, std::span<const std::string_view> words);

} // namespace talveros::i18n
