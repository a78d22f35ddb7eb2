// The main window against the emulated fan on 127.0.0.1: its controls where they belong, the state
// right after start-up, the list and the status line once connected, the hover and click rules, each
// command button, the play-time group, the Wi-Fi exchange, the about box, the keys that close it, and
// closing within two seconds whatever it is doing. Boxes and dialogs are answered by the test's
// DialogService, in code.
#include "decode/decode_texts.h"
#include "decode_job_test_support.h"
#include "dialog_service_double.h"
#include "gui/temporary_settings.h"
#include "host/host_texts.h"
#include "host/remote_commands.h"
#include "keyboard.h"
#include "layout_checks.h"
#include "main_window_fixture.h"
#include "recording_sink.h"
#include "sim_process.h"
#include "temp_dir.h"
#include "test_clock.h"
#include "ui/control_id.h"
#include "ui/dialog_units.h"
#include "ui/main_window.h"
#include "ui/main_window_layout.h"
#include "ui/ui_texts.h"
#include "ui/video_list_feed.h"
#include "ui/video_list_table_model.h"
#include "ui/video_list_view.h"
#include "ui/wifi_settings_dialog.h"
#include "upload/upload_texts.h"

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <map>

using namespace talveros;
using talveros::test::DialogServiceDouble;
using talveros::test::Fan;
using talveros::test::qt;
using talveros::test::SimProcess;
using talveros::test::TempDir;
using talveros::test::TestClock;
using talveros::test::Window;

namespace {

// A fan that takes the connection and never reads a byte of it.
class DeafFan {
public:
    DeafFan() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int small = 1024;
        ::setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 4) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("cannot listen on 127.0.0.1");
        }
        port_ = ntohs(address.sin_port);
    }
    ~DeafFan() { ::close(listener_); }
    int port() const { return port_; }

private:
    int listener_ = -1; // connections wait in the backlog, accepted by the kernel, never read
    int port_ = 0;
};

QString captionOf(char letter) {
    for (const RemoteCommand& command : remoteCommands()) {
        if (command.letter == letter) {
            return qt(command.caption);
        }
    }
    return {};
}

QPoint cellCentre(MainWindow& dialog, int row, int column) {
    auto& list = dialog.videoList();
    return list.visualRect(list.model()->index(row, column)).center();
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
    talveros::test::TemporarySettings settings_; // the file dialogs remember their folders there

private slots:
    void controlsSitWhereTheLayoutPutsThem();
    void theListTakesTheRoomOfALargerWindow();
    void startUpShowsTheConnectingRow();
    void theFansListAndStateAreShownOnceConnected();
    void hoverAndClicksPlayAndDeleteButNotThePlayingRow();
    void everyCommandButtonSendsItsLetter();
    void commandsWithoutAConnectionShowTheMessage();
    void playTimeIsCheckedWhileTyping();
    void applyPlayTime_data();
    void applyPlayTime();
    void applyWithoutAConnectionKeepsTheText();
    void wifiConfigRunsTheDialogAndSendsTheSettings();
    void theWifiDialogChecksBeforeAnythingIsSent();
    void connectAndDisconnectButtons();
    void aVideoIsDecodedAndUploadedThroughTheWindow();
    void aboutEntryOpensTheAboutBox();
    void keysNeverCloseTheWindow_data();
    void keysNeverCloseTheWindow();
    void enterInThePlayTimeFieldAppliesIt();
    void enterOnAButtonPressesIt();
    void closesWithinTwoSecondsInEveryState_data();
    void closesWithinTwoSecondsInEveryState();
    void aDeafFanDoesNotFreezeTheWindow_data();
    void aDeafFanDoesNotFreezeTheWindow();
};

void MainWindowTest::controlsSitWhereTheLayoutPutsThem() {
    test::RefusingPort nobody;
    Window w(nobody.port());
    const DialogUnits units(w.dialog->font());
    // The design's size is the default; the window may be resized and maximised.
    QCOMPARE(w.dialog->size(), units.size(518, 310));
    QVERIFY(w.dialog->minimumSize().width() < w.dialog->width());
    QVERIFY(w.dialog->minimumSize().height() < w.dialog->height());
    QCOMPARE(w.dialog->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    QVERIFY(w.dialog->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(w.dialog->windowTitle(), QStringLiteral("TALVEROS host"));
    for (const auto& place : mainWindowControls) {
        QWidget* control = w.control<QWidget>(place.id);
        QVERIFY2(control != nullptr, qPrintable(QString::number(templateId(place.id))));
        const QRect expected = units.rect(place.x, place.y, place.width, place.height);
        if (place.id == ControlId::playTimeLabel) {
            // It may grow up to the edit beside it, so its caption is never cut.
            QCOMPARE(control->geometry().topLeft(), expected.topLeft());
            QCOMPARE(control->height(), expected.height());
            QVERIFY(control->width() >= expected.width());
            QVERIFY(control->geometry().right() < w.control<QWidget>(ControlId::playTimeEdit)->x());
        } else {
            QCOMPARE(control->geometry(), expected);
        }
        if (auto* button = qobject_cast<QPushButton*>(control)) {
            QCOMPARE(button->text(), qt(place.caption));
        }
    }
    // Every caption whole and in view; the group box frames its three controls by design.
    QStringList problems = test::layoutProblems(*w.dialog);
    problems.removeIf([](const QString& problem) {
        return problem.endsWith(QStringLiteral("runs under control 1087 \"\""));
    });
    QCOMPARE(problems.join(QStringLiteral("; ")), QString());
    QCOMPARE(w.control<QGroupBox>(ControlId::playTimeGroup)->title(),
             QStringLiteral("How long the picture play"));
    QCOMPARE(w.control<QLabel>(ControlId::playTimeLabel)->text(), QStringLiteral("Input 5-30(S)"));
    for (const auto& place : commandButtons) {
        QPushButton* button = w.control(place.id);
        QVERIFY(button != nullptr);
        QCOMPARE(button->geometry(), units.rect(place.x, place.y, place.width, place.height));
        QCOMPARE(button->text(), captionOf(place.letter));
    }
}

// Resized to twice its size (as a maximised window on a large screen is) the list takes the room:
// the buttons beside it keep their arrangement at its right edge, the play-time group stays level
// with its bottom, the top row stays where it is. Made as small as it may be, nothing overlaps; at
// its size again, everything is where the design says.
void MainWindowTest::theListTakesTheRoomOfALargerWindow() {
    Fan fan;
    Window w(fan.port());
    QTRY_VERIFY_WITH_TIMEOUT(w.listShown(), 10000);
    const QSize design = w.dialog->size();
    const auto places = [&] {
        std::map<ControlId, QRect> at;
        for (const auto& place : mainWindowControls) {
            at[place.id] = w.control<QWidget>(place.id)->geometry();
        }
        for (const auto& place : commandButtons) {
            at[place.id] = w.control<QWidget>(place.id)->geometry();
        }
        return at;
    };
    const auto before = places();
    const int nameWidth = w.dialog->videoList().columnWidth(column::name);

    w.dialog->resize(2 * design);
    QTRY_COMPARE(w.dialog->size(), 2 * design);
    const auto after = places();
    const QPoint grown(design.width(), design.height());
    const QRect list = after.at(ControlId::videoList);
    QCOMPARE(list, before.at(ControlId::videoList).adjusted(0, 0, grown.x(), grown.y()));
    QCOMPARE(after.at(ControlId::statusLine), before.at(ControlId::statusLine).adjusted(0, 0, grown.x(), 0));
    for (const ControlId id : {ControlId::playTimeGroup, ControlId::playTimeEdit, ControlId::playTimeLabel,
                               ControlId::applyButton}) {
        QCOMPARE(after.at(id), before.at(id).translated(grown));
    }
    for (const auto& place : commandButtons) {
        const bool topRow = place.y == commandButtons.front().y;
        QCOMPARE(after.at(place.id), before.at(place.id).translated(topRow ? 0 : grown.x(), 0));
    }
    for (const ControlId id : {ControlId::connectButton, ControlId::disconnectButton, ControlId::decodeButton,
                               ControlId::uploadButton, ControlId::wifiButton}) {
        QCOMPARE(after.at(id), before.at(id).translated(grown.x(), 0));
    }
    QCOMPARE(
        test::controlOverlaps(*w.dialog, templateId(ControlId::playTimeGroup)).join(QStringLiteral("; ")),
        QString());
    // The names take the list's new width; "Delete" ends at its right edge.
    QTRY_COMPARE(w.dialog->videoList().columnWidth(column::name), nameWidth + grown.x());

    w.dialog->resize(w.dialog->minimumSize());
    QTRY_COMPARE(w.dialog->size(), w.dialog->minimumSize());
    QVERIFY(w.control<QWidget>(ControlId::videoList)->width() < before.at(ControlId::videoList).width());
    QCOMPARE(
        test::controlOverlaps(*w.dialog, templateId(ControlId::playTimeGroup)).join(QStringLiteral("; ")),
        QString());

    w.dialog->resize(design);
    QTRY_COMPARE(w.dialog->size(), design);
    QVERIFY(places() == before);
}

void MainWindowTest::startUpShowsTheConnectingRow() {
    test::RefusingPort nobody;
    Window w(nobody.port());
    QTRY_COMPARE(w.rows(), 1);
    QCOMPARE(w.cell(0, 2), QStringLiteral("XX"));
    QCOMPARE(w.cell(0, 3), QStringLiteral("Trying to connect to the network of device..."));
    QCOMPARE(w.control(ControlId::connectButton)->text(), QStringLiteral("Unconnected"));
    QCOMPARE(w.statusLine(), QString());
    QVERIFY(w.dialogs.shownMessages.isEmpty());
}

void MainWindowTest::theFansListAndStateAreShownOnceConnected() {
    Fan fan;
    Window w(fan.port());
    QTRY_VERIFY_WITH_TIMEOUT(w.listShown(), 10000);
    QCOMPARE(w.cell(0, 2), QStringLiteral("01"));
    QCOMPARE(w.cell(0, 3), QStringLiteral("Alpha"));
    QCOMPARE(w.cell(1, 3), QStringLiteral("Beta"));
    QCOMPARE(w.cell(0, 1), QStringLiteral("Playing"));
    QCOMPARE(w.dialog->videoList().model()->index(0, 3).data(Qt::BackgroundRole).value<QBrush>().color(),
             QColor(0xC8, 0xC8, 0xC8));
    QTRY_COMPARE(w.control(ControlId::connectButton)->text(), QStringLiteral("Connected"));
    QTRY_VERIFY(w.statusLine().startsWith(QStringLiteral("45cm(17.7inch) 4 blades")));
    QVERIFY(w.dialogs.shownMessages.isEmpty());
}

void MainWindowTest::hoverAndClicksPlayAndDeleteButNotThePlayingRow() {
    Fan fan;
    Window w(fan.port());
    QTRY_VERIFY_WITH_TIMEOUT(w.listShown(), 10000);
    QWidget* viewport = w.dialog->videoList().viewport();

    QTest::mouseMove(viewport, cellCentre(*w.dialog, 1, 3));
    QTRY_COMPARE(w.cell(1, 4), QStringLiteral("Play"));
    QCOMPARE(w.cell(1, 5), QStringLiteral("Delete"));
    QTest::mouseMove(viewport, cellCentre(*w.dialog, 0, 3)); // the playing row takes no hover
    // The move has reached the list; what it changed is in the next snapshot the view takes.
    w.dialog->videoList().feed().refreshNow();
    QCOMPARE(w.cell(0, 4), QString());
    QCOMPARE(w.cell(1, 4), QStringLiteral("Play"));

    QTest::mouseClick(viewport, Qt::LeftButton, {}, cellCentre(*w.dialog, 1, 4));
    QTRY_VERIFY_WITH_TIMEOUT(fan.count("command 'B' play row 1") == 1, 5000);
    QTRY_COMPARE(w.cell(1, 1), QStringLiteral("Playing"));

    // The row now playing sends nothing; a click beside the two cells neither. The next command
    // on the same connection shows that nothing went before it.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, cellCentre(*w.dialog, 1, 4));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, cellCentre(*w.dialog, 2, 3));
    QTest::mouseClick(w.command('e'), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(fan.count("command 'e'") == 1, 5000);
    QCOMPARE(fan.count("command 'B'"), 1);

    QTest::mouseClick(viewport, Qt::LeftButton, {}, cellCentre(*w.dialog, 2, 5));
    QCOMPARE(w.dialogs.optOutQuestions.size(), std::size_t{1}); // deleting asks first
    w.dialogs.optOutQuestions.front().done(true, false);
    QTRY_VERIFY_WITH_TIMEOUT(fan.count("command 'A' delete row 2") == 1, 5000);
    QTRY_COMPARE(w.rows(), 2);
    QVERIFY(w.dialogs.shownMessages.isEmpty());
}

void MainWindowTest::everyCommandButtonSendsItsLetter() {
    Fan fan;
    Window w(fan.port());
    QTRY_VERIFY_WITH_TIMEOUT(w.connected(), 10000);
    for (const RemoteCommand& command : remoteCommands()) {
        QPushButton* button = w.command(command.letter);
        QVERIFY(button != nullptr);
        QCOMPARE(button->text(), qt(command.caption));
        QTest::mouseClick(button, Qt::LeftButton);
        if (command.letter == 'j') { // the card is erased only once the user confirms
            QVERIFY(w.dialogs.act(qt(ui_text::formatQuestion)));
        }
        const std::string logged = std::string("command '") + command.letter + "'";
        QTRY_VERIFY2_WITH_TIMEOUT(fan.count(logged) == 1, logged.c_str(), 5000);
    }
    QCOMPARE(w.dialogs.shownMessages, QStringList{qt(ui_text::formatQuestion)});
}

void MainWindowTest::commandsWithoutAConnectionShowTheMessage() {
    test::RefusingPort nobody;
    Window w(nobody.port());
    w.dialogs.dismissAtOnce = true;
    QTest::mouseClick(w.command('j'), Qt::LeftButton);
    QTest::mouseClick(w.control(ControlId::wifiButton), Qt::LeftButton);
    QCOMPARE(w.dialogs.shownMessages, QStringList(2, qt(text::notConnected)));
}

void MainWindowTest::playTimeIsCheckedWhileTyping() {
    test::RefusingPort nobody;
    Window w(nobody.port());
    w.dialogs.dismissAtOnce = true;
    QTest::keyClicks(w.playTime(), QStringLiteral("4"));
    QCOMPARE(w.playTime()->text(), QStringLiteral("4"));
    QVERIFY(w.dialogs.shownMessages.isEmpty());
    QTest::keyClicks(w.playTime(), QStringLiteral("5"));
    QCOMPARE(w.playTime()->text(), QString());
    QCOMPARE(w.dialogs.shownMessages, QStringList{QStringLiteral("5-30(S)!")});
    // Below 5 and text that is no number are left to Apply.
    QTest::keyClicks(w.playTime(), QStringLiteral("x3"));
    QCOMPARE(w.playTime()->text(), QStringLiteral("x3"));
    QCOMPARE(w.dialogs.shownMessages.size(), 1);
}

void MainWindowTest::applyPlayTime_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("sent"); // what the fan logs; empty: nothing
    QTest::newRow("12") << "12"
                        << "Succeed."
                        << "picture time 12 s";
    QTest::newRow("30") << "30"
                        << "Succeed."
                        << "picture time 30 s";
    QTest::newRow("5") << "5"
                       << "Succeed."
                       << "picture time 5 s";
    QTest::newRow("7s reads as 7") << "7s"
                                   << "Succeed."
                                   << "picture time 7 s";
    QTest::newRow("4") << "4"
                       << "5-30(S)!"
                       << "";
    QTest::newRow("empty") << ""
                           << "5-30(S)!"
                           << "";
    QTest::newRow("-5") << "-5"
                        << "5-30(S)!"
                        << "";
}

void MainWindowTest::applyPlayTime() {
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, sent);
    static Fan* fan = nullptr; // one fan for the table: each row's send is told apart by its value
    static std::unique_ptr<Fan> owner;
    if (fan == nullptr) {
        owner = std::make_unique<Fan>();
        fan = owner.get();
    }
    Window w(fan->port());
    w.dialogs.dismissAtOnce = true;
    QTRY_VERIFY_WITH_TIMEOUT(w.connected(), 10000);
    const int before = fan->count("command 'C'");
    w.playTime()->setText(typed);
    QTest::mouseClick(w.control(ControlId::applyButton), Qt::LeftButton);
    QCOMPARE(w.dialogs.shownMessages, QStringList{message});
    QCOMPARE(w.playTime()->text(), QString());
    if (sent.isEmpty()) {
        QTest::mouseClick(w.command('e'), Qt::LeftButton);
        // Sent after the click on the same connection: a refused 'C' would have come before it.
        QTRY_VERIFY_WITH_TIMEOUT(fan->log().find("command 'e'") != std::string::npos, 5000);
        QCOMPARE(fan->count("command 'C'"), before);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(fan->count("command 'C' " + sent.toStdString()) >= 1, 5000);
    }
}

void MainWindowTest::applyWithoutAConnectionKeepsTheText() {
    test::RefusingPort nobody;
    Window w(nobody.port());
    w.dialogs.dismissAtOnce = true;
    w.playTime()->setText(QStringLiteral("12"));
    QTest::mouseClick(w.control(ControlId::applyButton), Qt::LeftButton);
    QCOMPARE(w.dialogs.shownMessages, QStringList{qt(text::notConnected)});
    QCOMPARE(w.playTime()->text(), QStringLiteral("12"));
    // The range comes first, connected or not.
    w.playTime()->setText(QStringLiteral("31x"));
    QCOMPARE(w.dialogs.shownMessages.last(), QStringLiteral("5-30(S)!"));
    QCOMPARE(w.playTime()->text(), QString());
}

void MainWindowTest::wifiConfigRunsTheDialogAndSendsTheSettings() {
    Fan fan({"--wifi-password", "OldSecret1"});
    Window w(fan.port());
    QTRY_VERIFY_WITH_TIMEOUT(w.connected(), 10000);
    QTest::mouseClick(w.control(ControlId::wifiButton), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(w.dialogs.wifiRequests.size(), std::size_t{1}, 5000);
    QCOMPARE(w.dialogs.wifiRequests.front().currentPassword, std::string("OldSecret1"));
    // While the dialog is open the window goes on: its buttons still work.
    QTest::mouseClick(w.command('e'), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(fan.count("command 'e'") == 1, 5000);
    w.dialogs.wifiRequests.front().done(WifiSettings{"FanAtTheDoor", "NewSecret123"});
    QTRY_VERIFY_WITH_TIMEOUT(fan.count("name FanAtTheDoor, password changed") == 1, 5000);
    QTRY_VERIFY(w.dialogs.wasShown(qt(text::wifiModified)));
    QVERIFY(fan.log().find("NewSecret123") == std::string::npos);
    w.dialogs.dismissAll(); // the connection thread reads on once the user has seen it

    // Cancelled: nothing is sent and nothing is said.
    QTest::mouseClick(w.control(ControlId::wifiButton), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(w.dialogs.wifiRequests.size(), std::size_t{2}, 5000);
    QCOMPARE(w.dialogs.wifiRequests.back().currentPassword, std::string("NewSecret123"));
    w.dialogs.wifiRequests.back().done(std::nullopt);
    QTest::mouseClick(w.command('e'), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(fan.count("command 'e'") == 2, 5000);
    QCOMPARE(fan.count("password changed"), 1);
    QCOMPARE(w.dialogs.shownMessages.size(), 1);
}

// The real dialog, typed into as a user would, on the request the fan's report brought.
void MainWindowTest::theWifiDialogChecksBeforeAnythingIsSent() {
    Fan fan({"--wifi-password", "OldSecret1"});
    Window w(fan.port());
    QTRY_VERIFY_WITH_TIMEOUT(w.connected(), 10000);
    QTest::mouseClick(w.control(ControlId::wifiButton), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(w.dialogs.wifiRequests.size(), std::size_t{1}, 5000);
    test::RecordingSink refusals;
    WifiSettingsDialog dialog(w.dialogs.wifiRequests.front().currentPassword, refusals, w.dialog.get());
    dialog.show();
    const auto type = [&](int id, const QString& text) {
        auto* edit = findControl<QLineEdit>(dialog, id);
        edit->clear();
        test::typeText(edit, text);
    };
    const auto apply = [&] { QTest::mouseClick(findControl<QPushButton>(dialog, 1), Qt::LeftButton); };
    type(1058, QStringLiteral("oldsecret1")); // the case differs
    type(1055, QStringLiteral("Shop"));
    apply();
    QCOMPARE(refusals.messages, QStringList{QStringLiteral("Password mistake!")});
    type(1058, QStringLiteral("OldSecret1"));
    apply();
    QCOMPARE(refusals.messages.last(), QStringLiteral("Wi-Fi name length error!"));
    type(1055, QString::fromUtf8("Shop 生日快乐"));
    type(1056, QStringLiteral("NewSecret123"));
    type(1059, QStringLiteral("NewSecret12"));
    apply();
    QCOMPARE(refusals.messages.last(), QStringLiteral("Wi-Fi password confirmation error!"));
    QVERIFY(!dialog.applied());
    type(1059, QStringLiteral("NewSecret123"));
    apply();
    QVERIFY(dialog.applied());
    QCOMPARE(refusals.messages.size(), 3);
    w.dialogs.wifiRequests.front().done(dialog.wifiSettings());
    QTRY_VERIFY_WITH_TIMEOUT(fan.count("name Shop 生日快乐, password changed") == 1, 5000);
    QTRY_VERIFY(w.dialogs.wasShown(qt(text::wifiModified)));
}

void MainWindowTest::connectAndDisconnectButtons() {
    Fan fan;
    TestClock clock;
    SessionOptions session;
    session.clock = &clock;
    Window w(fan.port(), std::move(session));
    QTRY_VERIFY_WITH_TIMEOUT(w.listShown(), 10000);
    QTest::mouseClick(w.control(ControlId::connectButton), Qt::LeftButton);
    QTRY_VERIFY(w.dialogs.wasShown(qt(text::connectedAlready)));
    w.dialogs.dismissAll();
    w.dialogs.shownMessages.clear();
    QTest::mouseClick(w.control(ControlId::disconnectButton), Qt::LeftButton);
    QTRY_COMPARE(w.control(ControlId::connectButton)->text(), QStringLiteral("Unconnected"));
    // Said once, as what it is: the program is disconnected and waits for Connect. No loss is told
    // and nothing says it is trying to connect.
    const QString disconnected = QStringLiteral("Disconnected. Press Connect to connect again.");
    QTRY_COMPARE(w.dialogs.shownMessages, QStringList{disconnected});
    QTRY_COMPARE(w.cell(0, 2), QStringLiteral("XX"));
    QTRY_COMPARE(w.cell(0, 3), disconnected);
    QTRY_COMPARE(w.statusLine(), QStringLiteral("Disconnected"));
    w.dialogs.dismissAll();
    // Longer than any pause before an attempt, and the connection thread has looked again since.
    QVERIFY(clock.advanceAndSettle(2 * RetryPause::longest));
    QVERIFY(!w.connected()); // no reconnection until asked
    QCOMPARE(w.dialogs.shownMessages, QStringList{disconnected});
    QVERIFY(!w.dialogs.wasShown(qt(text::lostConnection)));
    QCOMPARE(w.cell(0, 3), disconnected);
    // Disconnect again: nothing to disconnect, the row still waits for Connect.
    QTest::mouseClick(w.control(ControlId::disconnectButton), Qt::LeftButton);
    QTRY_VERIFY(w.dialogs.wasShown(qt(text::unconnectedMessage)));
    QCOMPARE(w.cell(0, 3), disconnected);
    w.dialogs.dismissAll();
    QTest::mouseClick(w.control(ControlId::connectButton), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(w.listShown(), 10000);
    QTRY_COMPARE(w.control(ControlId::connectButton)->text(), QStringLiteral("Connected"));
}

// The decode job and the upload batch through the window's own adapters: the file dialog and the
// options dialog (answered here), the region preview over the list, the progress window, the button
// captions and the closing messages, then the new video in the fan's list.
void MainWindowTest::aVideoIsDecodedAndUploadedThroughTheWindow() {
    Fan fan;
    TempDir work;
    const auto video = work / "clip.avi";
    QVERIFY(test::writeMjpgVideo(video, 24, 24.0, cv::Size(160, 120),
                                 [](int i) { return test::movingPicture(cv::Size(160, 120), i); }));
    SessionOptions session;
    session.decodeAudio = false;
    Window w(fan.port(), std::move(session));
    QTRY_VERIFY_WITH_TIMEOUT(w.listShown(), 10000);
    QPushButton* decode = w.control(ControlId::decodeButton);
    QCOMPARE(decode->text(), QStringLiteral("Decode video"));

    QTest::mouseClick(decode, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(w.dialogs.fileRequests.size(), std::size_t{1}, 5000);
    QCOMPARE(w.dialogs.fileRequests.front().question.title, qt(decode_text::fileDialogTitle));
    w.dialogs.fileRequests.front().done(QStringList{QString::fromStdString(video.string())});
    QTRY_COMPARE_WITH_TIMEOUT(w.dialogs.optionsRequests.size(), std::size_t{1}, 5000);
    DecodeOptions options = w.dialogs.optionsRequests.front().options;
    options.setFileName("clip");
    QVERIFY(!options.chooseMode(ColourMode::Colorful));
    w.dialogs.optionsRequests.front().done(options);

    // Choosing the region: the preview lies over the list.
    QWidget* preview = w.childTitled(qt(decode_text::previewWindowTitle));
    QVERIFY(preview != nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(preview->isVisible(), 10000);
    QCOMPARE(preview->geometry(), w.dialog->videoList().geometry());
    QCOMPARE(decode->text(), qt(decode_text::buttonSelectingRegion));
    QTest::mouseClick(decode, Qt::LeftButton);
    QTRY_VERIFY(!preview->isVisible());

    const QString finished = qt(decode_text::finished) + QStringLiteral("\n\nMade: ") +
                             QString::fromStdString((work / "clip.BIN").string());
    QTRY_VERIFY_WITH_TIMEOUT(w.dialogs.wasShown(finished), 20000);
    QCOMPARE(decode->text(), qt(decode_text::buttonIdle));
    QWidget* progress = w.childTitled(qt(decode_text::progressWindowTitle));
    QVERIFY(progress != nullptr && !progress->isVisible());
    w.dialogs.dismissAll();
    const auto bin = work / "clip.BIN";
    const auto size = std::filesystem::file_size(bin); // whole frames of type 0, about 12 a second
    QCOMPARE(size % 393216, std::uintmax_t{0});
    QVERIFY(size / 393216 >= 12 && size / 393216 <= 13);

    QPushButton* upload = w.control(ControlId::uploadButton);
    QTest::mouseClick(upload, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(w.dialogs.fileRequests.size(), std::size_t{2}, 5000);
    QVERIFY(w.dialogs.fileRequests.back().question.multiple);
    w.dialogs.fileRequests.back().done(QStringList{QString::fromStdString(bin.string())});
    QTRY_VERIFY_WITH_TIMEOUT(w.dialogs.wasShown(qt(upload_text::allUploadedMessage)), 20000);
    QCOMPARE(upload->text(), qt(upload_text::captionIdle));
    w.dialogs.dismissAll();
    const auto listed = [&] {
        for (int row = 0; row < w.rows(); ++row) {
            if (w.cell(row, 3) == QStringLiteral("clip")) {
                return w.rows() == 4;
            }
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(listed(), 10000);
}

void MainWindowTest::aboutEntryOpensTheAboutBox() {
    test::RefusingPort nobody;
    Window w(nobody.port());
    QMenu& menu = w.dialog->windowMenu();
    QCOMPARE(menu.actions().size(), 3); // the about entry, "Compose from pictures...", "Preview on fan..."
    QCOMPARE(menu.actions().front()->text(), QString::fromUtf8("关于 TALVEROS(&A)..."));
    QCOMPARE(menu.actions().at(1)->text(), QStringLiteral("Compose from pictures..."));
    QCOMPARE(menu.actions().back()->text(), QStringLiteral("Preview on fan..."));
    // A right click on the window's background opens that menu.
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(5, 300),
                                 w.dialog->mapToGlobal(QPoint(5, 300)));
    QApplication::sendEvent(w.dialog.get(), &rightClick);
    QTRY_VERIFY(menu.isVisible());
    menu.hide();
    // So does the keyboard.
    QApplication::setActiveWindow(w.dialog.get());
    QTest::keyClick(w.dialog.get(), Qt::Key_F10, Qt::ShiftModifier);
    QTRY_VERIFY(menu.isVisible());
    menu.actions().front()->trigger();
    menu.hide();
    QDialog* about = nullptr;
    QTRY_VERIFY((about = w.dialog->findChild<QDialog*>(QString(), Qt::FindDirectChildrenOnly)) != nullptr &&
                about->isVisible());
    QCOMPARE(about->windowTitle(), QString::fromUtf8("关于 TALVEROS"));
    QStringList texts;
    for (const QLabel* label : about->findChildren<QLabel*>()) {
        texts << label->text();
    }
    QVERIFY2(texts.contains(QString::fromUtf8("TALVEROS，版本 1.0")), qPrintable(texts.join('|')));
    // The window itself waits for nothing: it closes with the box open.
    QVERIFY(w.closeTimed() < 2000);
}

void MainWindowTest::keysNeverCloseTheWindow_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<ControlId>("focus"); // the control that has the focus
    QTest::newRow("Escape in the play-time field") << int(Qt::Key_Escape) << ControlId::playTimeEdit;
    QTest::newRow("Escape on a button") << int(Qt::Key_Escape) << ControlId::applyButton;
    QTest::newRow("Escape in the list") << int(Qt::Key_Escape) << ControlId::videoList;
    QTest::newRow("Enter in the play-time field") << int(Qt::Key_Return) << ControlId::playTimeEdit;
    QTest::newRow("keypad Enter in the list") << int(Qt::Key_Enter) << ControlId::videoList;
}

// A stray key must not end the program (and with it a running upload); the close box still does.
void MainWindowTest::keysNeverCloseTheWindow() {
    QFETCH(int, key);
    QFETCH(ControlId, focus);
    test::RefusingPort nobody;
    Window w(nobody.port());
    w.dialogs.dismissAtOnce = true;
    QSignalSpy closed(w.dialog.get(), &MainWindow::windowClosed);
    QWidget* target = w.control<QWidget>(focus);
    target->setFocus();
    QApplication::setActiveWindow(w.dialog.get());
    QTest::keyClick(target, static_cast<Qt::Key>(key),
                    key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QCoreApplication::processEvents();
    QVERIFY(closed.isEmpty());
    QVERIFY(!w.dialog->closed());
    QVERIFY(w.dialog->isVisible());
    QVERIFY(!w.dialog->session().closed());
    w.dialog->close();
    QCOMPARE(closed.size(), 1);
    QVERIFY(w.dialog->session().closed());
}

void MainWindowTest::enterInThePlayTimeFieldAppliesIt() {
    Fan fan;
    Window w(fan.port());
    w.dialogs.dismissAtOnce = true;
    QTRY_VERIFY_WITH_TIMEOUT(w.connected(), 10000);
    QApplication::setActiveWindow(w.dialog.get());
    w.playTime()->setFocus();
    QTest::keyClicks(w.playTime(), QStringLiteral("12"));
    QTest::keyClick(w.playTime(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(fan.count("picture time 12 s") == 1, 5000);
    QCOMPARE(w.dialogs.shownMessages, QStringList{qt(text::succeed)});
    QCOMPARE(w.playTime()->text(), QString());
    QVERIFY(!w.dialog->closed());
}

void MainWindowTest::enterOnAButtonPressesIt() {
    test::RefusingPort nobody;
    Window w(nobody.port());
    w.dialogs.dismissAtOnce = true;
    QPushButton* button = w.command('j');
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Return);
    QCOMPARE(w.dialogs.shownMessages, QStringList{qt(text::notConnected)});
    QVERIFY(!w.dialog->closed());
}

void MainWindowTest::closesWithinTwoSecondsInEveryState_data() {
    QTest::addColumn<QString>("state");
    QTest::newRow("connected") << "connected";
    QTest::newRow("reconnecting to a fan that went away") << "reconnecting";
    QTest::newRow("a box open for the connection thread") << "box";
    QTest::newRow("the Wi-Fi dialog open") << "wifi";
    QTest::newRow("a file dialog open for the upload") << "upload";
}

void MainWindowTest::closesWithinTwoSecondsInEveryState() {
    QFETCH(QString, state);
    auto fan = std::make_unique<Fan>();
    TestClock clock;
    SessionOptions session;
    session.clock = &clock;
    Window w(fan->port(), std::move(session));
    QTRY_VERIFY_WITH_TIMEOUT(w.listShown(), 10000);
    if (state == "reconnecting" || state == "box") {
        fan.reset(); // the fan goes away: "Lost connection!" waits for the user
        QTRY_VERIFY_WITH_TIMEOUT(w.dialogs.wasShown(qt(text::lostConnection)), 10000);
        if (state == "reconnecting") {
            w.dialogs.dismissAll();                               // the connection thread goes back to trying
            QVERIFY(clock.advanceAndSettle(RetryPause::longest)); // and has tried again
        }
    } else if (state == "wifi") {
        QTest::mouseClick(w.control(ControlId::wifiButton), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(w.dialogs.wifiRequests.size(), std::size_t{1}, 5000);
    } else if (state == "upload") {
        QTest::mouseClick(w.control(ControlId::uploadButton), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(w.dialogs.fileRequests.size(), std::size_t{1}, 5000);
    }
    const qint64 took = w.closeTimed();
    QVERIFY2(took < 2000, qPrintable(QStringLiteral("%1 ms").arg(took)));
    QVERIFY(w.dialog->closed());
    QVERIFY(w.dialog->session().closed());
    QVERIFY(!w.dialog->session().uploadRunning());
}

// A fan that takes the connection but never reads: sends from the window give up on their own, so
// the event loop keeps turning while the buttons are pressed again and again.
void MainWindowTest::aDeafFanDoesNotFreezeTheWindow_data() {
    QTest::addColumn<bool>("emulated");
    QTest::newRow("the emulator, deaf after the greeting, still reporting") << true;
    QTest::newRow("a listener that never even accepts") << false;
}

void MainWindowTest::aDeafFanDoesNotFreezeTheWindow() {
    QFETCH(bool, emulated);
    std::unique_ptr<Fan> deafEmulator;
    std::unique_ptr<DeafFan> listener;
    int port = 0;
    if (emulated) {
        deafEmulator = std::make_unique<Fan>(std::vector<std::string>{"--fault", "deaf"});
        port = deafEmulator->port();
    } else {
        listener = std::make_unique<DeafFan>();
        port = listener->port();
    }
    Window w(port);
    w.dialogs.dismissAtOnce = true;
    QTRY_VERIFY_WITH_TIMEOUT(w.connected(), 10000);

    // First the fan's buffers fill up: presses go out until a send gives up.
    const auto gaveUp = [&] {
        return !w.dialogs.shownMessages.isEmpty() && w.dialogs.shownMessages.last() == qt(text::notConnected);
    };
    QElapsedTimer filling;
    filling.start();
    while (!gaveUp() && filling.elapsed() < 60000) {
        for (int i = 0; i < 500 && !gaveUp(); ++i) {
            w.command('c')->click();
        }
        QCoreApplication::processEvents();
    }
    QVERIFY2(gaveUp(), "the fan's buffers never filled");
    w.dialogs.shownMessages.clear();

    // From then on every turn of the event loop presses a button that waits for the fan as long as
    // the window lets it, and the loop keeps turning.
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
    });
    ticker.start();
    QTimer presser;
    presser.setInterval(20);
    int presses = 0;
    QObject::connect(&presser, &QTimer::timeout, [&] {
        // A burst a turn, until one press gives up (a stalled send drops the connection, and the
        // next one fills up again).
        for (int burst = 0; burst < 500; ++burst) {
            ++presses;
            if (presses % 100 == 0) {
                w.playTime()->setText(QStringLiteral("12"));
                w.control(ControlId::applyButton)->click();
            } else {
                w.command(presses % 2 == 0 ? 'j' : 'c')->click();
            }
            if (gaveUp()) {
                w.dialogs.shownMessages.clear();
                break;
            }
        }
    });
    presser.start();
    QTest::qWait(3000);
    presser.stop();
    ticker.stop();
    QVERIFY2(longestGap < 600,
             qPrintable(QStringLiteral("the event loop stood still for %1 ms").arg(longestGap)));
    QVERIFY(presses > 5);
    const qint64 took = w.closeTimed();
    QVERIFY2(took < 2000, qPrintable(QStringLiteral("%1 ms").arg(took)));
}

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
