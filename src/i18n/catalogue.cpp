#include "i18n/catalogue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace talveros::i18n {
namespace {

std::unique_ptr<QTranslator>& loaded() {
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

QString programFolder() {
    if (QCoreApplication::instance() != nullptr) {
        return QCoreApplication::applicationDirPath();
    }
    // The CLI runs without an application object.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
}

} // namespace

QStringList catalogueFolders() {
    const QDir program(programFolder());
    return {QDir::cleanPath(program.filePath(QStringLiteral("../share/talveros/translations"))),
            QDir::cleanPath(program.filePath(QStringLiteral("../translations")))};
}

bool loadCatalogue(const QLocale& locale) {
    unloadCatalogue();
    if (locale.language() == QLocale::C) {
        return false;
    }
    auto translator = std::make_unique<QTranslator>();
    for (const QString& folder : catalogueFolders()) {
        if (translator->load(locale, QStringLiteral("talveros"), QStringLiteral("_"), folder)) {
            if (QCoreApplication::instance() != nullptr) {
                QCoreApplication::installTranslator(translator.get());
            }
            loaded() = std::move(translator);
            return true;
        }
    }
    return false;
}

bool loadSystemCatalogue() {
    return loadCatalogue(QLocale::system());
}

void unloadCatalogue() {
    if (loaded() && QCoreApplication::instance() != nullptr) {
        QCoreApplication::removeTranslator(loaded().get());
    }
    loaded().reset();
}

bool loadQtCatalogue(const QLocale& locale) {
    static std::unique_ptr<QTranslator> qt;
    if (qt && QCoreApplication::instance() != nullptr) {
        QCoreApplication::removeTranslator(qt.get());
    }
    qt.reset();
    if (locale.language() == QLocale::C || QCoreApplication::instance() == nullptr) {
        return false;
    }
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        return false;
    }
    QCoreApplication::installTranslator(translator.get());
    qt = std::move(translator);
    return true;
}

const QTranslator* catalogue() {
    return loaded().get();
}

} // namespace talveros::i18n
