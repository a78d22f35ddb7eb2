#pragma once
// The catalogues for a program without Qt in its headers (the CLI): the same texts as the window's,
// as UTF-8 for a terminal.
#include <string>
#include <string_view>

namespace talveros::i18n {

// Loads the catalogue of the user's locale (catalogue.h); false when the source texts stay.
bool loadTerminalCatalogue();
// A core text in the catalogue's language (translated_text.h), UTF-8.
std::string translatedUtf8(std::string_view utf8);

} // namespace talveros::i18n
