#pragma once
// The program's languages: one Qt catalogue (talveros_<language>.qm) per translation, the same for
// the window and the CLI. The language is the locale's (LC_ALL, LC_MESSAGES, LANG); C and POSIX, and a
// language without a catalogue, show the source texts.
#include <QLocale>
#include <QString>
#include <QStringList>

class QTranslator;

namespace talveros::i18n {

// Where the catalogues are looked for: beside the installed programs (../share/talveros/translations)
// and in the build tree (../translations), relative to the running program.
QStringList catalogueFolders();

// Loads the catalogue of `locale`'s language in place of the one loaded before, and installs it
// into the running QCoreApplication, if there is one, for tr(). False, and no catalogue, when the
// locale is C or POSIX or the program has no catalogue for it.
bool loadCatalogue(const QLocale& locale);
// The same for the user's locale.
bool loadSystemCatalogue();
// Back to the source texts.
void unloadCatalogue();

// Qt's own texts (the standard buttons, the file dialog) in the same language, from Qt's catalogues
// where they are installed; the window loads them beside the program's.
bool loadQtCatalogue(const QLocale& locale);

// The loaded catalogue, or nullptr.
const QTranslator* catalogue();

} // namespace talveros::i18n
