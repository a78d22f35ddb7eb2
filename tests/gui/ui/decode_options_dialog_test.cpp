#include "decode/decode_options.h"
#include "gui/temporary_settings.h"
#include "keyboard.h"
#include "layout_checks.h"
#include "recording_sink.h"
#include "ui/control_id.h"
#include "ui/decode_name_dialog.h"
#include "ui/dialog_units.h"
#include "ui/qt_text.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace talveros {
namespace {

constexpr int nameEdit = 1101;

struct Fixture {
    DecodeOptions options;
    test::RecordingSink sink;
    DecodeNameDialog dialog{options, sink};

    Fixture() { dialog.show(); }

    QLineEdit* edit() { return findControl<QLineEdit>(dialog, nameEdit); }
    void type(const QString& text) { test::typeText(edit(), text); }
    void click(int id) { QTest::mouseClick(findControl<QPushButton>(dialog, id), Qt::LeftButton); }
};

} // namespace

class DecodeOptionsDialogTest : public QObject {
    Q_OBJECT

private slots:
    void templateLayoutAndTexts() {
        Fixture f;
        QCOMPARE(f.dialog.windowTitle(), QStringLiteral("Please input file name and select decoding mode"));
        const DialogUnits units(dialogFont(8));
        QCOMPARE(f.dialog.size(), units.size(243, 102));
        auto* label = findControl<QLabel>(f.dialog, 1099);
        QCOMPARE(label->text(), QString::fromUtf8("Please input file name："));
        QCOMPARE(label->geometry(), units.rect(77, 15, 88, 8));
        QCOMPARE(f.edit()->geometry(), units.rect(50, 33, 142, 14));
        QCOMPARE(f.edit()->text(), QString());
        const std::tuple<int, int, const char*> buttons[] = {
            {1067, 22, "Colorful"}, {1079, 94, "Common"}, {1102, 170, "Highlight"}};
        for (const auto& [id, x, caption] : buttons) {
            auto* button = findControl<QPushButton>(f.dialog, id);
            QCOMPARE(button->text(), QString::fromUtf8(caption));
            QCOMPARE(button->geometry(), units.rect(x, 64, 50, 14));
            // The mode chosen last is the default; the first time, Colorful.
            QCOMPARE(button->isDefault(), id == 1067);
        }
        QCOMPARE(test::layoutProblems(f.dialog), QStringList());
    }

    // A queue's names come from its files: the field says so, typing changes nothing, a mode confirms.
    void aNameFromTheFilesIsNotEdited() {
        DecodeOptions options;
        options.setFileName("Names come from the files");
        options.setNameFromFiles(true);
        test::RecordingSink sink;
        DecodeNameDialog dialog{options, sink};
        dialog.show();
        QLineEdit* edit = findControl<QLineEdit>(dialog, nameEdit);
        QVERIFY(edit->isReadOnly());
        test::typeText(edit, QStringLiteral("x"));
        QTest::mouseClick(findControl<QPushButton>(dialog, 1079), Qt::LeftButton);
        QCOMPARE(sink.messages, QStringList());
        QCOMPARE(options.fileName(), std::string("Names come from the files"));
        QCOMPARE(options.colourMode(), std::optional(ColourMode::Common));
    }
    void eachButtonChoosesItsMode_data() {
        QTest::addColumn<int>("buttonId");
        QTest::addColumn<int>("mode");
        QTest::newRow("Colorful") << 1067 << 0;
        QTest::newRow("Common") << 1079 << 1;
        QTest::newRow("Highlight") << 1102 << 2;
    }
    void eachButtonChoosesItsMode() {
        QFETCH(int, buttonId);
        QFETCH(int, mode);
        Fixture f;
        f.type(QStringLiteral("  holiday clip "));
        f.click(buttonId);
        QCOMPARE(f.sink.messages, QStringList());
        QVERIFY(!f.dialog.isVisible());
        QCOMPARE(f.dialog.result(), int(QDialog::Accepted));
        QVERIFY(f.options.colourMode().has_value());
        QCOMPARE(int(*f.options.colourMode()), mode);
        // Taken as typed: not trimmed.
        QCOMPARE(f.options.fileName(), std::string("  holiday clip "));
    }

    void theNameRulesAreTheModels_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message"); // empty: accepted
        QTest::newRow("empty") << QString() << "Please input the file name saved after decoding!";
        QTest::newRow("100 bytes") << QString(100, 'n') << QString();
        QTest::newRow("101 bytes") << QString(101, 'n') << "The file name length must not exceed 100!";
        // 34 hanzi are 102 bytes of UTF-8; what counts is what the model says of them.
        const QString hanzi = QString::fromUtf8("风").repeated(34);
        const auto refusal = DecodeOptions::checkName(toUtf8(hanzi));
        QTest::newRow("34 hanzi") << hanzi << (refusal ? fromUtf8(*refusal) : QString());
    }
    void theNameRulesAreTheModels() {
        QFETCH(QString, name);
        QFETCH(QString, message);
        Fixture f;
        f.type(name);
        QCOMPARE(f.options.nameLength(), toUtf8(name).size());
        f.click(1079);
        if (message.isEmpty()) {
            QCOMPARE(f.sink.messages, QStringList());
            QVERIFY(!f.dialog.isVisible());
            QCOMPARE(f.options.colourMode(), std::optional<ColourMode>(ColourMode::Common));
        } else {
            QCOMPARE(f.sink.messages, QStringList{message});
            QVERIFY(f.dialog.isVisible());
            QCOMPARE(f.options.colourMode(), std::nullopt);
            QCOMPARE(f.edit()->text(), name);
        }
    }

    void aRefusalCanBeCorrected() {
        Fixture f;
        f.click(1102);
        f.type(QStringLiteral("clip"));
        f.click(1102);
        QCOMPARE(f.sink.messages.size(), 1);
        QCOMPARE(f.options.colourMode(), std::optional<ColourMode>(ColourMode::Highlight));
        QCOMPARE(f.options.fileName(), std::string("clip"));
    }

    // Enter, the natural key after typing a name, chooses the mode chosen last (Colorful the first
    // time), kept from one dialog to the next; an empty name is refused as a button's click is.
    void enterInTheNameFieldChoosesTheModeChosenLast() {
        QSettings().remove(QStringLiteral("decode/lastMode"));
        const auto enter = [](Fixture& f, Qt::Key key) {
            if (key == Qt::Key_Enter) {
                QTest::keyClick(f.edit(), key, Qt::KeypadModifier);
            } else {
                QTest::keyClick(f.edit(), key);
            }
        };
        {
            Fixture f;
            f.type(QStringLiteral("clip"));
            enter(f, Qt::Key_Return);
            QVERIFY(!f.dialog.isVisible());
            QCOMPARE(f.dialog.result(), int(QDialog::Accepted));
            QCOMPARE(f.options.colourMode(), std::optional(ColourMode::Colorful));
            QCOMPARE(f.options.fileName(), std::string("clip"));
            QCOMPARE(f.sink.messages, QStringList());
        }
        {
            Fixture f;
            f.type(QStringLiteral("clip"));
            f.click(1102);
            QCOMPARE(f.options.colourMode(), std::optional(ColourMode::Highlight));
        }
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            Fixture f;
            QVERIFY(findControl<QPushButton>(f.dialog, 1102)->isDefault());
            QVERIFY(!findControl<QPushButton>(f.dialog, 1067)->isDefault());
            enter(f, key); // no name yet
            QCOMPARE(f.sink.messages,
                     QStringList{QStringLiteral("Please input the file name saved after decoding!")});
            QVERIFY(f.dialog.isVisible());
            f.type(QStringLiteral("clip"));
            enter(f, key);
            QVERIFY(!f.dialog.isVisible());
            QCOMPARE(f.options.colourMode(), std::optional(ColourMode::Highlight));
        }
        QSettings().remove(QStringLiteral("decode/lastMode"));
    }

    void enterOnAFocusedModeButtonPressesIt() {
        Fixture f;
        f.type(QStringLiteral("clip"));
        auto* common = findControl<QPushButton>(f.dialog, 1079);
        common->setFocus();
        QTest::keyClick(common, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(f.options.colourMode(), std::optional<ColourMode>(ColourMode::Common));
    }

    void escapeAndTheCloseBoxEndWithoutAMode() {
        for (const bool escape : {true, false}) {
            Fixture f;
            f.type(QStringLiteral("clip"));
            if (escape) {
                QTest::keyClick(f.edit(), Qt::Key_Escape);
            } else {
                f.dialog.close();
            }
            QVERIFY(!f.dialog.isVisible());
            QCOMPARE(f.options.colourMode(), std::nullopt);
            QCOMPARE(f.sink.messages, QStringList());
        }
    }

private:
    test::TemporarySettings settings_; // the mode chosen last is kept there
};

} // namespace talveros

QTEST_MAIN(talveros::DecodeOptionsDialogTest)
#include "decode_options_dialog_test.moc"
