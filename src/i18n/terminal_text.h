#pragma once
// The catalogues for the CLI, which links no Qt: the same .qm files and the same choice of language
// as the window's, read by QmCatalogue; the core's texts come out as UTF-8 for the terminal.
#include <string>
#include <string_view>

namespace talveros::i18n {

// Loads the catalogue of the user's locale (locale_choice.h); false when the source texts stay.
bool loadTerminalCatalogue();
// The same for `locale` ("zh_CN.UTF-8").
bool loadTerminalCatalogue(std::string_view locale);
// A core text in the catalogue's language (text_translation.h).
std::string translatedUtf8(std::string_view utf8);

} // namespace talveros::i18n
