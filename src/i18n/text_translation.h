#pragma once
// How a core text (UTF-8, one of the TALVEROS_TEXT tables of protocol/translatable.h) becomes the
// catalogue's: a text the catalogue has is translated whole; one built from a pattern ("Failed to
// open the file!\n%1: %2") is recognised, its pattern translated and its parts put back (parts
// that are texts of their own translated too); a message of several lines is translated line by
// line. Anything else (a file name, the system's wording) stays as it is. No Qt: the window and
// the CLI share it, each with its own way to read a catalogue.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace talveros::i18n {

// The catalogue's translation of one source text of the "talveros" context, if it has one.
using Lookup = std::function<std::optional<std::string>(std::string_view source)>;

std::string translateText(std::string_view utf8, const Lookup& lookUp);

// A text the core puts together from `words` (the status line, a model label): each of them is
// translated where it stands, the rest (numbers, spaces) stays. The longest word is taken first.
std::string translateWords(std::string_view utf8, std::span<const std::string_view> words,
                           const Lookup& lookUp);

} // namespace talveros::i18n
