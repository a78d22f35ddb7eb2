#include "i18n/terminal_text.h"

#include "i18n/locale_choice.h"
#include "i18n/qm_catalogue.h"
#include "i18n/text_translation.h"
#include "protocol/translatable.h"

namespace talveros::i18n {
namespace {

std::optional<QmCatalogue>& loaded() {
    static std::optional<QmCatalogue> catalogue;
    return catalogue;
}

} // namespace

bool loadTerminalCatalogue() {
    return loadTerminalCatalogue(messagesLocale());
}

bool loadTerminalCatalogue(std::string_view locale) {
    loaded().reset();
    for (const std::string& name : catalogueNames(locale)) {
        for (const std::filesystem::path& folder : catalogueFolders()) {
            if (auto catalogue = QmCatalogue::load(folder / (name + ".qm"))) {
                loaded() = std::move(catalogue);
                return true;
            }
        }
    }
    return false;
}

std::string translatedUtf8(std::string_view utf8) {
    const std::optional<QmCatalogue>& catalogue = loaded();
    if (!catalogue) {
        return std::string(utf8);
    }
    return translateText(utf8, [&](std::string_view source) { return catalogue->find(textContext, source); });
}

} // namespace talveros::i18n
