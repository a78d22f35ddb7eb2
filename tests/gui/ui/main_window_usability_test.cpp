// The main window as a new user meets it, against the emulated fan on 127.0.0.1: one click deletes
// one video even as the list shifts under a still pointer, "Format Disk" asks first, every button says
// what it does and keeps one caption size, the status row and the window menu are where they can be
// read, and an empty card says what to do.
#include "dialog_service_double.h"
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
    void formatDiskAsksFirst();
    void everyButtonSaysWhatItDoesInOneCaptionSize();
    void theStatusRowSpansTheEmptyColumns();
    void theMenuKeysOpenTheMenuAtTheFocusedControl();
    void anEmptyCardShowsWhatToDo();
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
    QTRY_VERIFY_WITH_TIMEOUT(fan.count("command 'A' delete row 1") == 1, 5000);
    // The fan's next report moves the third video up under the pointer: it is not armed.
    QTRY_COMPARE_WITH_TIMEOUT(w.rows(), 2, 5000);
    QCOMPARE(w.cell(1, 3), QString::fromUtf8("生日快乐"));
    QCOMPARE(w.cell(1, 5), QString());
    QTest::mouseClick(viewport, Qt::LeftButton, {}, deleteOfBeta);
    // The next command on the same connection shows that nothing went before it.
    QTest::mouseClick(w.command('e'), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(fan.count("command 'e'") == 1, 5000);
    QCOMPARE(fan.count("command 'A'"), 1);
    QCOMPARE(w.rows(), 2);
    // Once the pointer moves, the row under it is armed again.
    QTest::mouseMove(viewport, deleteOfBeta + QPoint(1, 0));
    QTRY_COMPARE(w.cell(1, 5), QStringLiteral("Delete"));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, deleteOfBeta + QPoint(1, 0));
    QTRY_VERIFY_WITH_TIMEOUT(fan.count("command 'A' delete row 1") == 2, 5000);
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
