// Every text the program shows has its translation in both catalogues: lupdate collects the texts
// afresh from the sources (tr() calls and the TALVEROS_TEXT tables), and each one must stand in
// translations/talveros_en.ts and talveros_zh.ts, finished, with the same placeholders.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace {

struct Entry {
    QString translation;
    QString type; // "unfinished", "vanished", "obsolete" or empty for a finished one
};
using Catalogue = std::map<std::pair<QString, QString>, Entry>; // (context, source)

Catalogue readTs(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    Catalogue entries;
    QXmlStreamReader xml(&file);
    QString context, source;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) {
            continue;
        }
        if (xml.name() == u"name") {
            context = xml.readElementText();
        } else if (xml.name() == u"source") {
            source = xml.readElementText();
        } else if (xml.name() == u"translation") {
            const QString type = xml.attributes().value(QStringLiteral("type")).toString();
            entries[{context, source}] = Entry{xml.readElementText(), type};
        }
    }
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return entries;
}

QSet<QString> placeholders(const QString& text) {
    static const QRegularExpression placeholder(QStringLiteral("%[1-9]"));
    QSet<QString> found;
    for (const auto& match : placeholder.globalMatch(text)) {
        found.insert(match.captured());
    }
    return found;
}

std::string shown(const std::pair<QString, QString>& key) {
    return (key.first + QStringLiteral(": \"") + key.second + QStringLiteral("\"")).toStdString();
}

const QString sourceDir = QStringLiteral(TALVEROS_SOURCE_DIR);

// The texts of the sources as lupdate finds them, with the arguments of the update target
// (translations/CMakeLists.txt).
Catalogue scannedTexts() {
    QTemporaryDir dir;
    const QString ts = dir.filePath(QStringLiteral("scanned.ts"));
    QProcess lupdate;
    lupdate.start(QStringLiteral(TALVEROS_LUPDATE),
                  {QStringLiteral("-silent"), QStringLiteral("-locations"), QStringLiteral("none"),
                   QStringLiteral("-no-obsolete"), QStringLiteral("-extensions"), QStringLiteral("cpp,h"),
                   QStringLiteral("-tr-function-alias"), QStringLiteral("QT_TRANSLATE_NOOP+=TALVEROS_TEXT"),
                   sourceDir + QStringLiteral("/src"), QStringLiteral("-ts"), ts});
    EXPECT_TRUE(lupdate.waitForFinished(60000));
    EXPECT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();
    return readTs(ts);
}

TEST(CatalogueEntries, everyTextHasAFinishedTranslationInBothCatalogues) {
    const Catalogue scanned = scannedTexts();
    // The tables and the tr() calls of the window, the core and the dialogs: far more than a handful.
    ASSERT_GT(scanned.size(), 100u);
    for (const char* language : {"en", "zh"}) {
        SCOPED_TRACE(language);
        const Catalogue catalogue =
            readTs(sourceDir + QStringLiteral("/translations/talveros_%1.ts").arg(QLatin1String(language)));
        for (const auto& [key, unused] : scanned) {
            const auto entry = catalogue.find(key);
            if (entry == catalogue.end()) {
                ADD_FAILURE() << "no entry for " << shown(key);
                continue;
            }
            EXPECT_TRUE(entry->second.type.isEmpty())
                << shown(key) << " is " << entry->second.type.toStdString();
            EXPECT_FALSE(entry->second.translation.isEmpty()) << shown(key) << " has no translation";
            // A translation that drops a %2 drops the file name or the reason it stands for.
            EXPECT_EQ(placeholders(entry->second.translation), placeholders(key.second))
                << shown(key) << " -> \"" << entry->second.translation.toStdString() << "\"";
        }
    }
}

// A text table's entry that is not marked is not collected, and so never translated. The tables
// are the headers with a namespace of texts (talveros::text, ui_text, wifi_text, ...).
TEST(CatalogueEntries, theTextTablesMarkEveryText) {
    static const QRegularExpression unmarked(QStringLiteral(R"(std::string_view\s+\w+\s*=\s*")"));
    static const QRegularExpression textNamespace(QStringLiteral(R"(namespace [\w:]*text\s*\{)"));
    QDirIterator files(sourceDir + QStringLiteral("/src"), {QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    int tables = 0;
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        if (!textNamespace.match(text).hasMatch()) {
            continue;
        }
        ++tables;
        for (const auto& match : unmarked.globalMatch(text)) {
            ADD_FAILURE() << file.fileName().toStdString() << ": unmarked text at \""
                          << text.mid(match.capturedStart(), 80).toStdString() << "\"";
        }
    }
    EXPECT_GE(tables, 5);
}

} // namespace
