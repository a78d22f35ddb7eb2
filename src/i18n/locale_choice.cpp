#include "i18n/locale_choice.h"

#include <cstdlib>
#include <system_error>

namespace talveros::i18n {

std::string messagesLocale() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return value;
        }
    }
    return {};
}

std::vector<std::string> catalogueNames(std::string_view locale) {
    // language[_territory][.codeset][@modifier]
    const std::string_view name = locale.substr(0, locale.find_first_of(".@"));
    const std::size_t underscore = name.find('_');
    const std::string_view language = name.substr(0, underscore);
    const std::string_view territory =
        underscore == std::string_view::npos ? std::string_view() : name.substr(underscore + 1);
    if (language.empty() || language == "C" || language == "POSIX") {
        return {};
    }
    std::vector<std::string> names;
    if (!territory.empty()) {
        names.push_back("talveros_" + std::string(language) + "_" + std::string(territory));
    }
    const bool traditionalChinese =
        language == "zh" && (territory == "TW" || territory == "HK" || territory == "MO");
    if (!traditionalChinese) {
        names.push_back("talveros_" + std::string(language));
    }
    return names;
}

std::vector<std::filesystem::path> catalogueFolders() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return {};
    }
    const std::filesystem::path folder = program.parent_path();
    return {(folder / "../share/talveros/translations").lexically_normal(),
            (folder / "../translations").lexically_normal()};
}

} // namespace talveros::i18n
