#include "keyboard.h"
#include "layout_checks.h"
#include "protocol/text_codec.h"
#include "recording_sink.h"
#include "ui/control_id.h"
#include "ui/dialog_units.h"
#include "ui/wifi_settings_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace talveros {
namespace {

constexpr int currentEdit = 1058;
constexpr int nameEdit = 1055;
constexpr int passwordEdit = 1056;
constexpr int confirmEdit = 1059;

// The dialog of a fan whose password is "current1", shown as the program shows it.
struct Fixture {
    test::RecordingSink sink;
    WifiSettingsDialog dialog{"current1", sink};

    Fixture() { dialog.show(); }

    QLineEdit* edit(int id) { return findControl<QLineEdit>(dialog, id); }
    QString label(int id) { return findControl<QLabel>(dialog, id)->text(); }
    void type(int id, const QString& text) { test::typeText(edit(id), text); }
    void clickButton(int id) { QTest::mouseClick(findControl<QPushButton>(dialog, id), Qt::LeftButton); }
};

} // namespace

class PasswordDialogTest : public QObject {
    Q_OBJECT

private slots:
    void templateLayoutAndTexts() {
        Fixture f;
        QCOMPARE(f.dialog.windowTitle(), QStringLiteral("Revise WIFI information"));
        const DialogUnits units(dialogFont(8));
        QCOMPARE(f.dialog.size(), units.size(309, 176));
        struct Control {
            int id;
            QRect rect;
            const char* text;
        };
        const Control controls[] = {
            {1058, {134, 35, 65, 14}, ""},   {1060, {215, 38, 30, 8}, "Incorrect"},
            {1055, {133, 60, 65, 14}, ""},   {1061, {215, 62, 65, 8}, "8-16 characters"},
            {1056, {133, 83, 65, 14}, ""},   {1092, {215, 86, 65, 8}, "8-16 characters"},
            {1059, {133, 105, 65, 14}, ""},  {1093, {216, 108, 68, 8}, "Incorrect"},
            {1, {64, 145, 50, 14}, "Apply"}, {2, {175, 146, 50, 14}, "Cancle"},
        };
        for (const Control& c : controls) {
            QWidget* widget = findControl(f.dialog, c.id);
            QVERIFY2(widget, qPrintable(QString::number(c.id)));
            QCOMPARE(widget->geometry(), units.rect(c.rect.x(), c.rect.y(), c.rect.width(), c.rect.height()));
            if (auto* label = qobject_cast<QLabel*>(widget)) {
                QCOMPARE(label->text(), QString::fromUtf8(c.text));
            } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
                QCOMPARE(button->text(), QString::fromUtf8(c.text));
            }
        }
        QStringList labels;
        for (QLabel* label : f.dialog.findChildren<QLabel*>()) {
            if (controlId(*label) == -1) {
                labels << label->text();
            }
        }
        QCOMPARE(labels,
                 (QStringList{"Input password:", "Inupt new name:", QString::fromUtf8("New password："),
                              QString::fromUtf8("Confirm password：")}));
        QVERIFY(findControl<QPushButton>(f.dialog, 1)->isDefault());

        // Every text whole and clear of its neighbours, with the state labels' long texts and with
        // "Correct" beside every edit.
        QCOMPARE(test::layoutProblems(f.dialog), QStringList());
        f.type(currentEdit, "current1");
        f.type(nameEdit, "new-name");
        f.type(passwordEdit, "new-password");
        f.type(confirmEdit, "new-password");
        QCOMPARE(f.label(1060), QStringLiteral("Correct"));
        QCOMPARE(test::layoutProblems(f.dialog), QStringList());
    }

    void tabOrderIsTheTemplatesThenShow() {
        Fixture f;
        QList<int> order;
        QWidget* start = findControl(f.dialog, 1);
        QWidget* w = start;
        do {
            if (w->focusPolicy() & Qt::TabFocus) {
                order << controlId(*w);
            }
            w = w->nextInFocusChain();
        } while (w != start);
        QCOMPARE(order, (QList<int>{1, 2, nameEdit, passwordEdit, currentEdit, confirmEdit, 1094}));
    }

    void lengthChecksCountTheFansBytes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");
        const QString hint = QStringLiteral("8-16 characters");
        const QString correct = QStringLiteral("Correct");
        QTest::newRow("7 bytes") << QString(7, 'n') << hint;
        QTest::newRow("8 bytes") << QString(8, 'n') << correct;
        QTest::newRow("16 bytes") << QString(16, 'n') << correct;
        QTest::newRow("17 bytes") << QString(17, 'n') << hint;
        // Three hanzi are 6 CP936 bytes (9 in UTF-8), six are 12 (18 in UTF-8).
        QTest::newRow("3 hanzi") << QString::fromUtf8("风扇网") << hint;
        QTest::newRow("6 hanzi") << QString::fromUtf8("我的风扇网络") << correct;
    }
    void lengthChecksCountTheFansBytes() {
        QFETCH(QString, text);
        QFETCH(QString, label);
        Fixture f;
        f.type(nameEdit, text);
        f.type(passwordEdit, text);
        QCOMPARE(f.label(1061), label);
        QCOMPARE(f.label(1092), label);
    }

    void applyRefusesWithTheFirstFailingCheckAndStaysOpen_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing typed") << ""
                                       << ""
                                       << ""
                                       << ""
                                       << "Password mistake!";
        QTest::newRow("wrong password and short name") << "current2"
                                                       << "short"
                                                       << "new-password"
                                                       << "new-password"
                                                       << "Password mistake!";
        QTest::newRow("password differs in case only") << "CURRENT1"
                                                       << "new-name"
                                                       << "new-password"
                                                       << "new-password"
                                                       << "Password mistake!";
        QTest::newRow("short name") << "current1"
                                    << "short"
                                    << "pw"
                                    << "pw"
                                    << "Wi-Fi name length error!";
        QTest::newRow("short password") << "current1"
                                        << "new-name"
                                        << "pw"
                                        << "pw"
                                        << "Wi-Fi password length error!";
        QTest::newRow("confirmation differs") << "current1"
                                              << "new-name"
                                              << "new-password"
                                              << "new-passwore"
                                              << "Wi-Fi password confirmation error!";
    }
    void applyRefusesWithTheFirstFailingCheckAndStaysOpen() {
        QFETCH(QString, current);
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QString, message);
        Fixture f;
        f.type(currentEdit, current);
        f.type(nameEdit, name);
        f.type(passwordEdit, password);
        f.type(confirmEdit, confirmation);
        f.clickButton(1);
        QCOMPARE(f.sink.messages, QStringList{message});
        QVERIFY(f.dialog.isVisible());
        QVERIFY(!f.dialog.applied());
        QCOMPARE(f.dialog.wifiSettings().has_value(), false);
        QCOMPARE(f.edit(nameEdit)->text(), name);
    }

    void successfulApplyClosesWithTheFansBytes() {
        Fixture f;
        f.type(currentEdit, "current1");
        f.type(nameEdit, QString::fromUtf8("我的风扇网络"));
        // The confirmation first: each change of the new password checks it again.
        f.type(confirmEdit, "pass-word-12");
        QCOMPARE(f.label(1093), QStringLiteral("Incorrect"));
        f.type(passwordEdit, "pass-word-12");
        QCOMPARE(f.label(1093), QStringLiteral("Correct"));
        // Enter in an edit is "Apply", the default button.
        QTest::keyClick(f.edit(passwordEdit), Qt::Key_Return);
        QCOMPARE(f.sink.messages, QStringList());
        QVERIFY(!f.dialog.isVisible());
        QCOMPARE(f.dialog.result(), int(QDialog::Accepted));
        QVERIFY(f.dialog.applied());
        const auto settings = f.dialog.wifiSettings();
        QVERIFY(settings.has_value());
        QCOMPARE(settings->name, *utf8ToCp936("我的风扇网络"));
        QCOMPARE(settings->name.size(), std::size_t{12});
        QCOMPARE(settings->password, std::string("pass-word-12"));
    }

    void cancelCloseAndEscapeGiveNothing_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("Cancle") << 0;
        QTest::newRow("Escape") << 1;
        QTest::newRow("close box") << 2;
    }
    void cancelCloseAndEscapeGiveNothing() {
        QFETCH(int, how);
        Fixture f;
        f.type(currentEdit, "current1");
        f.type(nameEdit, "new-name");
        f.type(passwordEdit, "new-password");
        f.type(confirmEdit, "new-password");
        if (how == 0) {
            f.clickButton(2);
        } else if (how == 1) {
            QTest::keyClick(f.edit(nameEdit), Qt::Key_Escape);
        } else {
            f.dialog.close();
        }
        QVERIFY(!f.dialog.isVisible());
        QCOMPARE(f.dialog.result(), int(QDialog::Rejected));
        QVERIFY(!f.dialog.applied());
        QCOMPARE(f.dialog.wifiSettings().has_value(), false);
        QCOMPARE(f.sink.messages, QStringList());
    }

    void passwordsAreMaskedUntilShowIsTicked() {
        Fixture f;
        const auto echo = [&f](int id) { return f.edit(id)->echoMode(); };
        for (int id : {currentEdit, passwordEdit, confirmEdit}) {
            QCOMPARE(echo(id), QLineEdit::Password);
        }
        QCOMPARE(echo(nameEdit), QLineEdit::Normal);
        auto* show = findControl<QCheckBox>(f.dialog, 1094);
        QCOMPARE(show->text(), QStringLiteral("Show"));
        QVERIFY(!show->isChecked());
        show->click();
        for (int id : {currentEdit, passwordEdit, confirmEdit}) {
            QCOMPARE(echo(id), QLineEdit::Normal);
        }
        show->click();
        for (int id : {currentEdit, passwordEdit, confirmEdit}) {
            QCOMPARE(echo(id), QLineEdit::Password);
        }
    }

    void charactersTheFanCannotStoreAreRefused() {
        // Hangul is not in CP936: the fan could not store it.
        QVERIFY(!utf8ToCp936("한"));
        Fixture f;
        f.type(nameEdit, QString::fromUtf8("fan-한-net"));
        QCOMPARE(f.edit(nameEdit)->text(), QStringLiteral("fan--net"));
        QCOMPARE(f.label(1061), QStringLiteral("Correct"));
    }
};

} // namespace talveros

QTEST_MAIN(talveros::PasswordDialogTest)
#include "wifi_settings_dialog_test.moc"
