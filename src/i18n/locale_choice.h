#pragma once
// Which catalogue the locale asks for, and where the catalogues are: one rule for the window and the
// CLI, so both speak the same language in the same environment.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace talveros::i18n {

// The locale that names the language of messages: LC_ALL, else LC_MESSAGES, else LANG (the first
// that is set and not empty); empty when none is.
std::string messagesLocale();

// The catalogues to try for `locale` ("zh_CN.UTF-8"), most specific first, without the ".qm":
// talveros_zh_CN, talveros_zh. None for C, POSIX and an empty locale, which show the source texts;
// none of the Simplified Chinese catalogue for the Traditional territories (TW, HK, MO).
std::vector<std::string> catalogueNames(std::string_view locale);

// Where the catalogues are looked for, relative to the running program: beside the installed
// programs (../share/talveros/translations) and in the build tree (../translations).
std::vector<std::filesystem::path> catalogueFolders();

} // namespace talveros::i18n
