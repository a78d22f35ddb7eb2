#pragma once
// The window's catalogues: the program's own (talveros_<language>.qm, chosen as locale_choice.h
// says, the same files the CLI reads) installed into the application for tr(), and Qt's own texts
// in the same language where Qt's catalogues are installed.
#include <string_view>

class QTranslator;

namespace talveros::i18n {

// Loads the catalogue `locale` ("zh_CN.UTF-8") asks for in place of the one loaded before, and
// installs it into the running QCoreApplication, if there is one. False, and no catalogue, for C,
// POSIX and a language the program has no catalogue for.
bool loadCatalogue(std::string_view locale);
// The same for the user's locale (LC_ALL, LC_MESSAGES, LANG).
bool loadSystemCatalogue();
// Back to the source texts.
void unloadCatalogue();

// Qt's own texts (the standard buttons, the file dialog) for `locale`, once the application exists.
bool loadQtCatalogue(std::string_view locale);

// The loaded catalogue, or nullptr.
const QTranslator* catalogue();

} // namespace talveros::i18n
