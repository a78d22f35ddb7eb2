// The CLI's side of the catalogues, which reads lrelease's files without Qt: it must find what Qt's
// own QTranslator finds in them, take the language from the same variables, and survive a damaged
// file.
#include "i18n/locale_choice.h"
#include "i18n/qm_catalogue.h"
#include "i18n/terminal_text.h"
#include "protocol/translatable.h"
#include "upload/upload_texts.h"

#include <QFile>
#include <QTranslator>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace talveros::i18n {
namespace {

const std::string catalogueDir = TALVEROS_CATALOGUE_DIR;
const QString sourceDir = QStringLiteral(TALVEROS_SOURCE_DIR);

std::vector<std::pair<QString, QString>> tsMessages(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    std::vector<std::pair<QString, QString>> messages;
    QString context;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        if (xml.name() == u"name") {
            context = xml.readElementText();
        } else if (xml.name() == u"source") {
            messages.emplace_back(context, xml.readElementText());
        }
    }
    return messages;
}

TEST(QmCatalogue, findsWhatQtFindsForEveryMessageOfBothCatalogues) {
    for (const char* language : {"en", "zh"}) {
        SCOPED_TRACE(language);
        const std::string qm = catalogueDir + "/talveros_" + language + ".qm";
        const auto ours = QmCatalogue::load(qm);
        ASSERT_TRUE(ours);
        QTranslator qt;
        ASSERT_TRUE(qt.load(QString::fromStdString(qm)));
        const auto messages =
            tsMessages(sourceDir + QStringLiteral("/translations/talveros_%1.ts").arg(language));
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(ours->size(), messages.size());
        for (const auto& [context, source] : messages) {
            const std::string contextUtf8 = context.toStdString();
            const std::string sourceUtf8 = source.toStdString();
            const QString expected = qt.translate(contextUtf8.c_str(), sourceUtf8.c_str());
            EXPECT_EQ(ours->find(contextUtf8, sourceUtf8).value_or("(none)"), expected.toStdString())
                << contextUtf8 << ": " << sourceUtf8;
        }
    }
}

TEST(QmCatalogue, aDamagedFileGivesWhatItHoldsBeforeTheDamageAndNothingElse) {
    std::ifstream in(catalogueDir + "/talveros_zh.qm", std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(whole.size(), 1000u);
    const std::size_t messages = QmCatalogue::parse(whole)->size();
    // Every cut: never a read past the end, never more messages than the whole file has.
    for (std::size_t length = 0; length < whole.size(); ++length) {
        const auto cut = QmCatalogue::parse(std::string_view(whole).substr(0, length));
        if (cut) {
            EXPECT_LE(cut->size(), messages) << length;
        }
    }
    std::string wrongMagic = whole;
    wrongMagic[0] = 'x';
    EXPECT_FALSE(QmCatalogue::parse(wrongMagic));
    // A block that claims more bytes than the file holds.
    std::string tooLong = whole.substr(0, 16) + std::string("\x69\x7f\xff\xff\xff", 5) + "abc";
    EXPECT_FALSE(QmCatalogue::parse(tooLong));
}

TEST(LocaleChoice, catalogueNamesByLocale) {
    const struct Case {
        const char* locale;
        std::vector<std::string> names;
    } cases[] = {
        {"", {}},
        {"C", {}},
        {"POSIX", {}},
        {"C.UTF-8", {}},
        {"en_US.UTF-8", {"talveros_en_US", "talveros_en"}},
        {"en_GB.ISO-8859-15@euro", {"talveros_en_GB", "talveros_en"}},
        {"zh_CN.UTF-8", {"talveros_zh_CN", "talveros_zh"}},
        {"zh_SG", {"talveros_zh_SG", "talveros_zh"}},
        {"zh_TW.UTF-8", {"talveros_zh_TW"}}, // Traditional: not the Simplified catalogue
        {"zh_HK.UTF-8", {"talveros_zh_HK"}},
        {"zh", {"talveros_zh"}},
        {"fr_FR.UTF-8", {"talveros_fr_FR", "talveros_fr"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(catalogueNames(c.locale), c.names) << c.locale;
    }
}

TEST(LocaleChoice, lcAllThenLcMessagesThenLang) {
    const struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        std::string locale;
    } cases[] = {
        {nullptr, nullptr, nullptr, ""},
        {nullptr, nullptr, "zh_CN.UTF-8", "zh_CN.UTF-8"},
        {nullptr, "en_US.UTF-8", "zh_CN.UTF-8", "en_US.UTF-8"},
        {"C", "en_US.UTF-8", "zh_CN.UTF-8", "C"},
        {"", "", "zh_CN.UTF-8", "zh_CN.UTF-8"}, // set but empty counts as not set
    };
    const auto set = [](const char* name, const char* value) {
        if (value == nullptr) {
            ::unsetenv(name);
        } else {
            ::setenv(name, value, 1);
        }
    };
    for (const Case& c : cases) {
        set("LC_ALL", c.lcAll);
        set("LC_MESSAGES", c.lcMessages);
        set("LANG", c.lang);
        EXPECT_EQ(messagesLocale(), c.locale);
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        ::unsetenv(name);
    }
}

// The CLI's messages from the build tree's catalogues, the same texts as the window's.
TEST(TerminalText, theCoreTextsInEachLanguage) {
    const std::string cannotOpen = upload_text::cannotOpenMessage("/v/a.BIN", "No such file or directory");
    const struct Case {
        const char* locale;
        bool loaded;
        std::string captionIdle;
        std::string cannotOpen;
    } cases[] = {
        {"C", false, "Uplode file(s)", cannotOpen},
        {"en_US.UTF-8", true, "Upload files",
         "Failed to open the file.\n/v/a.BIN: No such file or directory"},
        {"zh_CN.UTF-8", true, "上传文件", "无法打开文件！\n/v/a.BIN：No such file or directory"},
        {"de_DE.UTF-8", false, "Uplode file(s)", cannotOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(loadTerminalCatalogue(c.locale), c.loaded);
        EXPECT_EQ(translatedUtf8(upload_text::captionIdle), c.captionIdle);
        EXPECT_EQ(translatedUtf8(cannotOpen), c.cannotOpen);
    }
    loadTerminalCatalogue("C");
}

} // namespace
} // namespace talveros::i18n
