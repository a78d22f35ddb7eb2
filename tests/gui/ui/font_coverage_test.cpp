// The window's font must draw every Chinese caption the program shows, and the names of the fan's
// videos (CP936, so any GB2312 character), with real glyphs: a glyph index of 0 is the empty box.
#include "decode/decode_texts.h"
#include "host/device_reports.h"
#include "ui/dialog_units.h"
#include "ui/qt_text.h"
#include "ui/ui_texts.h"
#include "upload/upload_texts.h"

#include <QGlyphRun>
#include <QTest>
#include <QTextLayout>

namespace talveros {
namespace {

// The characters of `text` that `font`, with the fallbacks Qt would use, draws as boxes.
QString boxedCharacters(const QFont& font, const QString& text) {
    QString boxed;
    for (const char32_t c : text.toUcs4()) {
        const QString character = QString::fromUcs4(&c, 1);
        if (character.trimmed().isEmpty()) {
            continue;
        }
        QTextLayout layout(character, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const auto runs = layout.glyphRuns();
        const bool drawn = !runs.isEmpty() && std::all_of(runs.begin(), runs.end(), [](const QGlyphRun& run) {
            const auto glyphs = run.glyphIndexes();
            return !glyphs.isEmpty() &&
                   std::none_of(glyphs.begin(), glyphs.end(), [](quint32 g) { return g == 0; });
        });
        if (!drawn) {
            boxed += character;
        }
    }
    return boxed;
}

} // namespace

class FontCoverageTest : public QObject {
    Q_OBJECT

private slots:
    void theCheckFindsABox() {
        // A private-use character no font has: the check must see its box.
        QCOMPARE(boxedCharacters(dialogFont(), QString::fromUcs4(U"A\U0010FFFD")),
                 QString::fromUcs4(U"\U0010FFFD"));
    }

    void everyNonAsciiCaptionIsDrawn_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("points");
        QTest::newRow("about menu entry") << fromUtf8(ui_text::aboutMenuEntry) << 9;
        QTest::newRow("about caption") << fromUtf8(ui_text::aboutCaption) << 9;
        QTest::newRow("about version") << fromUtf8(ui_text::aboutVersion) << 9;
        QTest::newRow("about OK") << fromUtf8(ui_text::aboutOk) << 9;
        QTest::newRow("upload locked") << fromUtf8(upload_text::captionLocked) << 9;
        QTest::newRow("upload audio done") << fromUtf8(upload_text::captionAudioDone) << 9;
        QTest::newRow("upload audio failed") << fromUtf8(upload_text::captionAudioFailed) << 9;
        QTest::newRow("upload row label") << fromCp936(uploadRowLabel(UploadState{})) << 9;
        QTest::newRow("wifi new password") << fromUtf8(ui_text::wifiNewPasswordLabel) << 8;
        QTest::newRow("wifi confirmation") << fromUtf8(ui_text::wifiConfirmLabel) << 8;
        QTest::newRow("device types") << fromUtf8(ui_text::deviceTypesLabel) << 8;
        QTest::newRow("decode name") << fromUtf8(decode_text::optionsNameLabel) << 8;
    }
    void everyNonAsciiCaptionIsDrawn() {
        QFETCH(QString, text);
        QFETCH(int, points);
        QVERIFY(std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0x7F; }));
        QCOMPARE(boxedCharacters(dialogFont(points), text), QString());
    }

    void everyGb2312CharacterOfAVideoNameIsDrawn() {
        // Rows 0xA1 to 0xF7 of GB2312: punctuation, full-width forms, kana, Greek, Cyrillic and the
        // 6763 hanzi; the fan's names are CP936, whose two-byte characters start with these.
        QString all;
        for (int lead = 0xA1; lead <= 0xF7; ++lead) {
            if (lead >= 0xAA && lead <= 0xAF) {
                continue; // rows GB2312 leaves empty
            }
            for (int trail = 0xA1; trail <= 0xFE; ++trail) {
                const char bytes[] = {static_cast<char>(lead), static_cast<char>(trail)};
                const QString character = fromCp936(std::string_view(bytes, 2));
                // Cells CP936 leaves undefined come back as U+FFFD; those it maps into the private use
                // area have no standard glyph to ask for.
                if (!character.contains(QChar(0xFFFD)) &&
                    character.at(0).category() != QChar::Other_PrivateUse) {
                    all += character;
                }
            }
        }
        QVERIFY(all.size() > 7000);
        const QString boxed = boxedCharacters(dialogFont(), all);
        QVERIFY2(boxed.isEmpty(), qPrintable(QStringLiteral("%1 characters drawn as boxes: %2")
                                                 .arg(boxed.toUcs4().size())
                                                 .arg(boxed.left(40))));
    }
};

} // namespace talveros

QTEST_MAIN(talveros::FontCoverageTest)
#include "font_coverage_test.moc"
