#include "i18n/catalogue.h"

#include "i18n/locale_choice.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace talveros::i18n {
namespace {

std::unique_ptr<QTranslator>& loaded() {
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

std::unique_ptr<QTranslator>& loadedQt() {
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

void release(std::unique_ptr<QTranslator>& translator) {
    if (translator && QCoreApplication::instance() != nullptr) {
        QCoreApplication::removeTranslator(translator.get());
    }
    translator.reset();
}

void keep(std::unique_ptr<QTranslator>& slot, std::unique_ptr<QTranslator> translator) {
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::installTranslator(translator.get());
    }
    slot = std::move(translator);
}

} // namespace

bool loadCatalogue(std::string_view locale) {
    release(loaded());
    for (const std::string& name : catalogueNames(locale)) {
        for (const std::filesystem::path& folder : catalogueFolders()) {
            auto translator = std::make_unique<QTranslator>();
            if (translator->load(QString::fromStdString(name), QString::fromStdString(folder.string()))) {
                keep(loaded(), std::move(translator));
                return true;
            }
        }
    }
    return false;
}

bool loadSystemCatalogue() {
    return loadCatalogue(messagesLocale());
}

void unloadCatalogue() {
    release(loaded());
}

bool loadQtCatalogue(std::string_view locale) {
    release(loadedQt());
    if (catalogueNames(locale).empty() || QCoreApplication::instance() == nullptr) {
        return false;
    }
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QLocale(QString::fromUtf8(locale.data(), static_cast<qsizetype>(locale.size()))),
                          QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        return false;
    }
    keep(loadedQt(), std::move(translator));
    return true;
}

const QTranslator* catalogue() {
    return loaded().get();
}

} // namespace talveros::i18n
