// The main window as a new user meets it, against the emulated fan on 127.0.0.1: one click deletes
// one video even as the list shifts under a still pointer, deleting a video asks first (unless told
// not to ask again), "Format Disk" asks first, every button says
// what it does and keeps one caption size, the status row and the window menu are where they can be
// read, and an empty card says what to do.
#include "dialog_service_double.h"
#include "gui/temporary_settings.h"
#include "host/host_texts.h"
#include "main_window_fixture.h"
#include "sim_process.h"
#include "ui/button_tips.h"
#include "ui/template_controls.h"
#include "ui/ui_texts.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QSet>
#include <QTest>

using namespace talveros;
using talveros::test::Fan;
using talveros::test::qt;
using talveros::test::Window;

namespace {

QPoint cellCentre(MainWindow& dialog, int row, int column) {
    auto& list = dialog.videoList();
    return list.visualRect(list.model()->index(row, column)).center();
}

} // namespace

class MainWindowUsabilityTest : public QObject {
    Q_OBJECT
private slots:
    void aSecondClickWithoutAMoveDeletesNothing();
    void deletingAVideoAsksFirstUntilToldNotTo();
    void formatDiskAsksFirst();
    void everyButtonSaysWhatItDoesInOneCaptionSize();
    void theStatusRowSpansTheEmptyColumns();
    void theMenuKeysOpenTheMenuAtTheFocusedControl();
    void anEmptyCardShowsWhatToDo();

private:
    test::TemporarySettings settings_; // "Do not ask again" is kept there
};

void MainWindowUsabilityTest::aSecondClickWithoutAMoveDeletesNothing() {
    Fan fan;
    Window w(fan.port());
    QTRY_VERIFY_WITH_TIMEOUT(w.listShown(), 10000);
    QWidget* viewport = w.dialog->videoList().viewport();
    const QPoint deleteOfBeta = cellCentre(*w.dialog, 1, 5);
    QTest::mouseMove(viewport, deleteOfBeta);
    QTRY_COMPARE(w.cell(1, 5), QStringLiteral("Delete"));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, deleteOfBeta);
    QCOMPARE(w.dialogs.optOutQuestions.size(), std::size_t{1});
    w.dialogs.optOutQuestions.front().done(true, false);
    w.dialogs.optOutQuestions.clear();
    QTRY_VERIFY_WITH_TIMEOUT(fan.count("command 'A' delete row 1") == 1, 5000);
    // The fan's next report moves the third video up under the pointer: it is not armed.
    QTRY_COMPARE_WITH_TIMEOUT(w.rows(), 2, 5000);
    QCOMPARE(w.cell(1, 3), QString::fromUtf8("生日快乐"));
    QCOMPARE(w.cell(1, 5), QString());
    QTest::mouseClick(viewport, Qt::LeftButton, {}, deleteOfBeta);
    QVERIFY(w.dialogs.optOutQuestions.empty());
    // The next command on the same connection shows that nothing went before it.
    QTest::mouseClick(w.command('e'), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(fan.count("command 'e'") == 1, 5000);
    QCOMPARE(fan.count("command 'A'"), 1);
    QCOMPARE(w.rows(), 2);
    // Once the pointer moves, the row under it is armed again.
    QTest::mouseMove(viewport, deleteOfBeta + QPoint(1, 0));
    QTRY_COMPARE(w.cell(1, 5), QStringLiteral("Delete"));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, deleteOfBeta + QPoint(1, 0));
    QCOMPARE(w.dialogs.optOutQuestions.size(), std::size_t{1});
    w.dialogs.optOutQuestions.front().done(true, false);
    QTRY_VERIFY_WITH_TIMEOUT(fan.count("command 'A' delete row 1") == 2, 5000);
}

// A click on "Delete" erases a video for good: it asks, naming the video. Cancel sends nothing; a
// yes with "Do not ask again" ticked deletes, and later deletes go at once (kept in the settings).
// A video whose row moved while the question was open is the one deleted, at its new row.
void MainWindowUsabilityTest::deletingAVideoAsksFirstUntilToldNotTo() {
    const auto clickDelete = [](Window& w, int row) {
        QWidget* viewport = w.dialog->videoList().viewport();
        const QPoint at = cellCentre(*w.dialog, row, 5);
        QTest::mouseMove(viewport, at + QPoint(1, 0)); // a move arms the row again after a click
        QTest::mouseMove(viewport, at);
        QTRY_COMPARE(w.cell(row, 5), QStringLiteral("Delete"));
        QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    };
    {
        Fan fan;
        Window w(fan.port());
        QTRY_VERIFY_WITH_TIMEOUT(w.listShown(), 10000);
        auto& asked = w.dialogs.optOutQuestions;
        clickDelete(w, 1);
        QCOMPARE(asked.size(), std::size_t{1});
        QCOMPARE(asked.front().text, MainWindow::deleteQuestion(QStringLiteral("Beta")));
        QVERIFY(asked.front().text.contains(QStringLiteral("Beta")));
        QCOMPARE(asked.front().confirm, QStringLiteral("Delete"));
        QCOMPARE(asked.front().optOut, QStringLiteral("Do not ask again"));
        asked.front().done(false, false); // Cancel, Escape or the close box
        asked.clear();
        QTest::mouseClick(w.command('e'), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(fan.count("command 'e'") == 1, 5000);
        QCOMPARE(fan.count("command 'A'"), 0);
        QVERIFY(w.listShown());

        // Asked about the third video; the second goes (the answer to a later question) first: the
        // third is deleted where it is by then, row 1.
        clickDelete(w, 2);
        QCOMPARE(asked.size(), std::size_t{1});
        QCOMPARE(asked.front().text, MainWindow::deleteQuestion(QString::fromUtf8("生日快乐")));
        auto third = std::move(asked.front());
        asked.clear();
        clickDelete(w, 1);
        QCOMPARE(asked.size(), std::size_t{1});
        asked.front().done(true, false);
        asked.clear();
        QTRY_VERIFY_WITH_TIMEOUT(fan.count("command 'A' delete row 1") == 1, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(w.rows(), 2, 5000);
        QCOMPARE(w.cell(1, 3), QString::fromUtf8("生日快乐"));
        third.done(true, true); // and do not ask again
        QTRY_VERIFY_WITH_TIMEOUT(fan.count("command 'A' delete row 1") == 2, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(w.rows(), 1, 5000);
        QCOMPARE(w.cell(0, 3), QStringLiteral("Alpha"));
        QCOMPARE(fan.count("command 'A'"), 2);
    }
    // Not asked again, in the next window either.
    Fan fan;
    Window w(fan.port());
    QTRY_VERIFY_WITH_TIMEOUT(w.listShown(), 10000);
    clickDelete(w, 1);
    QVERIFY(w.dialogs.optOutQuestions.empty());
    QTRY_VERIFY_WITH_TIMEOUT(fan.count("command 'A' delete row 1") == 1, 5000);
    QSettings().remove(QStringLiteral("questions/askBeforeDelete"));
}

void MainWindowUsabilityTest::formatDiskAsksFirst() {
    Fan fan;
    Window w(fan.port());
    QTRY_VERIFY_WITH_TIMEOUT(w.listShown(), 10000);
    const QString question = qt(ui_text::formatQuestion);
    QTest::mouseClick(w.command('j'), Qt::LeftButton);
    const test::DialogServiceDouble::Message* asked = w.dialogs.openMessage(question);
    QVERIFY(asked != nullptr);
    QCOMPARE(asked->action, QStringLiteral("Format"));
    QVERIFY(w.dialogs.dismiss(question)); // Cancel, Escape or the close box
    QTest::mouseClick(w.command('e'), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(fan.count("command 'e'") == 1, 5000);
    QCOMPARE(fan.count("command 'j'"), 0);
    QVERIFY(w.listShown());

    QTest::mouseClick(w.command('j'), Qt::LeftButton);
    QVERIFY(w.dialogs.act(question));
    QTRY_VERIFY_WITH_TIMEOUT(fan.count("command 'j'") == 1, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(w.rows(), 0, 5000);
}

void MainWindowUsabilityTest::everyButtonSaysWhatItDoesInOneCaptionSize() {
    test::RefusingPort nobody;
    Window w(nobody.port());
    QSet<QString> tips;
    const QList<QPushButton*> buttons = w.dialog->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly);
    QCOMPARE(buttons.size(), 18);
    for (QPushButton* button : buttons) {
        QVERIFY2(button->toolTip().size() > button->text().size(), qPrintable(button->text()));
        tips.insert(button->toolTip());
    }
    QCOMPARE(tips.size(), buttons.size());
    for (const ControlId id : {ControlId::connectButton, ControlId::decodeButton, ControlId::uploadButton}) {
        QPushButton* button = w.control(id);
        const QStringList captions = buttonCaptions(id);
        QVERIFY(captions.size() >= 2);
        QCOMPARE(captions.front(), button->text());
        const qreal size = captionFont(*button).pointSizeF();
        for (const QString& caption : captions) {
            button->setText(caption);
            QVERIFY2(captionFont(*button).pointSizeF() == size, qPrintable(caption));
            QVERIFY2(QFontMetrics(captionFont(*button)).horizontalAdvance(caption) < button->width(),
                     qPrintable(caption));
        }
    }
}

void MainWindowUsabilityTest::theStatusRowSpansTheEmptyColumns() {
    test::RefusingPort nobody;
    Window w(nobody.port());
    QTRY_COMPARE(w.cell(0, 2), QStringLiteral("XX"));
    VideoListView& list = w.dialog->videoList();
    QTRY_COMPARE(list.columnSpan(0, 3), 3);
    const QString text = qt(text::rowNotConnectedText);
    QCOMPARE(list.model()->index(0, 3).data(Qt::ToolTipRole).toString(), text);
    QVERIFY(list.visualRect(list.model()->index(0, 3)).width() >= list.fontMetrics().horizontalAdvance(text));

    // A fan's videos take their own columns again.
    Fan fan;
    Window connected(fan.port());
    QTRY_VERIFY_WITH_TIMEOUT(connected.listShown(), 10000);
    QCOMPARE(connected.dialog->videoList().columnSpan(0, 3), 1);
}

void MainWindowUsabilityTest::theMenuKeysOpenTheMenuAtTheFocusedControl() {
    test::RefusingPort nobody;
    Window w(nobody.port());
    QMenu& menu = w.dialog->windowMenu();
    QApplication::setActiveWindow(w.dialog.get());
    for (QWidget* focused :
         {static_cast<QWidget*>(w.command('h')), w.control<QWidget>(ControlId::videoList)}) {
        focused->setFocus();
        const QPoint expected = focused->mapToGlobal(focused->rect().center());
        QTest::keyClick(focused, Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(menu.isVisible());
        QCOMPARE(menu.pos(), expected);
        menu.hide();
        // The Menu key reaches a widget as a context menu request from the keyboard (the X11
        // platform makes it at the pointer, wherever that is).
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(-500, -500), QPoint(-500, -500));
        QApplication::sendEvent(focused, &menuKey);
        QTRY_VERIFY(menu.isVisible());
        QCOMPARE(menu.pos(), expected);
        menu.hide();
    }
}

void MainWindowUsabilityTest::anEmptyCardShowsWhatToDo() {
    test::SimProcess fan({"--report-interval", "50"}); // a fresh, empty card
    Window w(fan.port());
    QTRY_VERIFY_WITH_TIMEOUT(
        w.connected() && w.rows() == 0 && w.dialog->session().state().statusLine().size() > 0, 10000);
    QVERIFY(VideoListView::emptyListHint().contains(QStringLiteral(".BIN")));
    QWidget* viewport = w.dialog->videoList().viewport();
    const auto inkInTheMiddle = [&] {
        const QImage picture = viewport->grab().toImage();
        int ink = 0;
        for (int y = picture.height() / 3; y < 2 * picture.height() / 3; ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                ink += qGray(picture.pixel(x, y)) < 200 ? 1 : 0;
            }
        }
        return ink;
    };
    QVERIFY(inkInTheMiddle() > 50);
}

QTEST_MAIN(MainWindowUsabilityTest)
#include "main_window_usability_test.moc"
