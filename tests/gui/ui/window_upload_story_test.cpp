// An upload batch told as it goes and as it ends, on the emulated fan: the status row says which
// file of the batch goes, how much of the whole has gone and about how long the rest takes; a
// cancel, or a fan lost mid-batch, ends in one box that names what went to the card and what did
// not; and once the fan is back that box sends the rest, and only the rest.
#include "dialog_service_double.h"
#include "host/host_texts.h"
#include "main_window_fixture.h"
#include "slow_uploads.h"
#include "ui/upload_end_box.h"
#include "ui/upload_story_text.h"
#include "upload/upload_texts.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <set>

namespace talveros::test {
namespace fs = std::filesystem;

namespace {

constexpr std::int64_t chunk = 245760;

// The fixture's fan, with a card folder of the test's, so that a fan started again on the same port
// finds what the first one stored.
class CardFan {
public:
    explicit CardFan(std::vector<std::string> extra = {}) : extra_(std::move(extra)) {
        fs::create_directories(card());
        for (const char* name : {"Alpha.BIN", "Beta.BIN", "生日快乐.BIN"}) {
            writeFile(card() / name, std::string(4096, 'x'));
        }
        start(0);
    }
    fs::path card() const { return dir_ / "card"; }
    int port() const { return sim_->port(); }
    int count(const std::string& text) const {
        const std::string all = sim_->stderrText();
        int found = 0;
        for (auto at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) {
            ++found;
        }
        return found;
    }
    // The fan goes away at once, as when it is switched off: no connection is closed in order.
    void kill() { sim_->stop(SIGKILL); }
    // The fan is back on the same port, with the same card (its log starts afresh).
    void startAgain() { start(port_); }

private:
    void start(int port) {
        std::vector<std::string> args{"--card", card().string(), "--report-interval", "50"};
        if (port != 0) {
            args.insert(args.end(), {"--port", std::to_string(port)});
        }
        args.insert(args.end(), extra_.begin(), extra_.end());
        sim_ = std::make_unique<SimProcess>(args);
        port_ = sim_->port();
    }

    TempDir dir_;
    std::vector<std::string> extra_;
    std::unique_ptr<SimProcess> sim_;
    int port_ = 0;
};

// Three videos of `chunks` full chunks each (a multiple of 8, for whole frames of type 0), in the
// order the batch sends them.
struct ThreeFiles {
    TempDir work;
    QStringList paths;
    explicit ThreeFiles(std::int64_t chunks) {
        for (const char* name : {"First.BIN", "Second.BIN", "Third.BIN"}) {
            writeFile(work / name, std::string(static_cast<std::size_t>(chunks * chunk), name[0]));
            paths << QString::fromStdString((work / name).string());
        }
    }
};

// Chooses `files` in the upload button's file dialog.
void uploadThroughTheButton(Window& w, const QStringList& files) {
    QTest::mouseClick(w.control(ControlId::uploadButton), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(w.dialogs.fileRequests.size(), std::size_t{1}, 5000);
    auto request = std::move(w.dialogs.fileRequests.front());
    w.dialogs.fileRequests.pop_front();
    request.done(files);
}

// The lines of the box that ends a batch stopped on the way: each heading with its files.
QString filesLines(const std::vector<std::pair<QString, QStringList>>& groups) {
    QString text;
    for (const auto& [heading, names] : groups) {
        text +=
            QStringLiteral("\n\n") + heading + QStringLiteral("\n  ") + names.join(QStringLiteral("\n  "));
    }
    return text;
}

// The names in the window's list, as the fan's reports gave them.
QStringList listedNames(const Window& w) {
    QStringList names;
    for (int row = 0; row < w.rows(); ++row) {
        names << w.cell(row, 3);
    }
    return names;
}

const QString sendRestHint =
    QStringLiteral("\n\nOnce the fan is there, Send the rest uploads only the files not sent.");

} // namespace

class WindowUploadStoryTest : public QObject {
    Q_OBJECT
private slots:
    void timeLeftIsWrittenInWholeUnits_data();
    void timeLeftIsWrittenInWholeUnits();
    void theStatusRowTellsTheBatchAsItGoes();
    void aCancelNamesWhatIsOnTheCard();
    void aLostLinkEndsInOneBoxNamingWhatWasSent_data();
    void aLostLinkEndsInOneBoxNamingWhatWasSent();
    void sendTheRestOnceTheFanIsBackSendsOnlyTheRest();

private:
    // Runs three files to the fan until the second one is on its way, then loses the fan (killed, or
    // only the upload's connection dropped); returns once the batch's box is open.
    void loseTheFanDuringTheSecondFile(CardFan& fan, Window& w, const ThreeFiles& files, bool killed);
};

void WindowUploadStoryTest::timeLeftIsWrittenInWholeUnits_data() {
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("seconds") << 45 << "45 s";
    QTest::newRow("whole minutes") << 120 << "2 min";
    QTest::newRow("minutes and seconds") << 150 << "2 min 30 s";
    QTest::newRow("hours and minutes") << 5100 << "1 h 25 min";
    QTest::newRow("whole hours") << 7200 << "2 h";
}

void WindowUploadStoryTest::timeLeftIsWrittenInWholeUnits() {
    QFETCH(int, seconds);
    QFETCH(QString, text);
    QCOMPARE(UploadStoryText::timeLeft(std::chrono::seconds(seconds)), text);
}

// Three files of 5.9 MB in all: while they go, the status row names the file of the batch, the
// megabytes of the whole batch that have gone, and from the first second on the time left; once
// the batch has ended it shows the fan's state again.
void WindowUploadStoryTest::theStatusRowTellsTheBatchAsItGoes() {
    CardFan fan;
    ThreeFiles files(8);
    Window w(fan.port(), slowUploadOptions(std::chrono::milliseconds(80)));
    QTRY_VERIFY_WITH_TIMEOUT(w.listShown(), 10000);
    const QString fanState = w.statusLine();
    QVERIFY(!fanState.isEmpty());

    // Every text the row showed, with the time since the files were chosen.
    QList<std::pair<qint64, QString>> seen;
    QElapsedTimer clock;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (seen.isEmpty() || seen.back().second != w.statusLine()) {
            seen.append({clock.elapsed(), w.statusLine()});
        }
    });
    watch.start(5);
    clock.start();
    uploadThroughTheButton(w, files.paths);
    QTRY_VERIFY_WITH_TIMEOUT(w.dialogs.wasShown(qt(upload_text::allUploadedMessage)), 30000);
    watch.stop();
    // Once the batch has ended, the row is the fan's again.
    QTRY_COMPARE(w.statusLine(), qt(w.dialog->session().state().statusLine()));

    const QRegularExpression story(QStringLiteral(
        "^file ([1-3]) of 3, (\\d+\\.\\d) of 5\\.9 MB(, about (\\d+ s|\\d+ min( \\d+ s)?) left)?$"));
    std::set<int> fileNumbers;
    double lastSent = 0;
    qint64 firstTimeLeft = -1;
    for (const auto& [at, text] : seen) {
        if (!text.startsWith(QStringLiteral("file "))) {
            continue; // the fan's state, before and after
        }
        const auto match = story.match(text);
        QVERIFY2(match.hasMatch(), qPrintable(text));
        fileNumbers.insert(match.captured(1).toInt());
        const double sent = match.captured(2).toDouble();
        QVERIFY2(sent >= lastSent, qPrintable(text)); // the whole batch's bytes only grow
        lastSent = sent;
        if (match.hasCaptured(3) && firstTimeLeft < 0) {
            firstTimeLeft = at;
        }
    }
    QCOMPARE(fileNumbers, (std::set<int>{1, 2, 3}));
    QVERIFY2(firstTimeLeft >= 1000, qPrintable(QString::number(firstTimeLeft))); // none in the first second
}

// Cancelled during the second of three files: the box names the one now on the card, the one that
// is not, and the one whose earlier copy the card keeps (the fan listed it before the batch);
// nothing is offered, the user chose to stop.
void WindowUploadStoryTest::aCancelNamesWhatIsOnTheCard() {
    CardFan fan;
    writeFile(fan.card() / "Third.BIN", std::string(4096, 'e'));
    ThreeFiles files(40);
    Window w(fan.port(), slowUploadOptions(std::chrono::milliseconds(25)));
    QTRY_VERIFY_WITH_TIMEOUT(listedNames(w).contains(QStringLiteral("Third")), 10000);
    uploadThroughTheButton(w, files.paths);
    QTRY_VERIFY_WITH_TIMEOUT(fan.count("Second.BIN: receiving") == 1, 20000);
    QTest::qWait(150);
    QTest::mouseClick(w.control(ControlId::uploadButton), Qt::LeftButton);

    const QString box = QStringLiteral("Cancle uploding!") +
                        filesLines({{QStringLiteral("On the fan's card:"), {QStringLiteral("First.BIN")}},
                                    {QStringLiteral("Not on the card:"), {QStringLiteral("Second.BIN")}},
                                    {QStringLiteral("Not sent, the card keeps its earlier copy:"),
                                     {QStringLiteral("Third.BIN")}}});
    QTRY_COMPARE_WITH_TIMEOUT(w.dialogs.shownMessages, QStringList{box}, 10000);
    QVERIFY(w.dialogs.openMessage(box)->action.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(fan.count("Second.BIN: interrupted, nothing kept") == 1, 5000);
    QVERIFY(fs::exists(fan.card() / "First.BIN"));
    QVERIFY(!fs::exists(fan.card() / "Second.BIN"));
    QCOMPARE(fs::file_size(fan.card() / "Third.BIN"), std::uintmax_t{4096});
}

void WindowUploadStoryTest::loseTheFanDuringTheSecondFile(CardFan& fan, Window& w, const ThreeFiles& files,
                                                          bool killed) {
    QTRY_VERIFY_WITH_TIMEOUT(w.listShown(), 10000);
    uploadThroughTheButton(w, files.paths);
    QTRY_VERIFY_WITH_TIMEOUT(fan.count("Second.BIN: receiving") == 1, 20000);
    if (killed) {
        QTest::qWait(200);
        fan.kill();
    }
    QTRY_COMPARE_WITH_TIMEOUT(w.dialogs.openMessages.size(), std::size_t{1}, 15000);
    if (killed) {
        // Both sides of the loss have been seen (the upload's and the control connection's) and
        // the connection thread is trying again: still one box.
        QTRY_VERIFY_WITH_TIMEOUT(!w.connected(), 10000);
        QTest::qWait(1500);
    }
}

void WindowUploadStoryTest::aLostLinkEndsInOneBoxNamingWhatWasSent_data() {
    QTest::addColumn<bool>("killed");
    QTest::newRow("the fan went away") << true;
    QTest::newRow("the upload's connection dropped, the fan stayed") << false;
}

// One box, not "Lost connection!" over the upload's failure: it names the file that went to the
// card and the two that did not, and offers to send those once the fan is there, which a fan
// that stayed already is.
void WindowUploadStoryTest::aLostLinkEndsInOneBoxNamingWhatWasSent() {
    QFETCH(bool, killed);
    CardFan fan(killed
                    ? std::vector<std::string>{}
                    : std::vector<std::string>{"--fault", "drop-upload-after=" + std::to_string(20 * chunk)});
    ThreeFiles files(40);
    SessionOptions options = slowUploadOptions(std::chrono::milliseconds(killed ? 25 : 0));
    Window w(fan.port(), std::move(options), std::chrono::seconds(1));
    if (!killed) {
        // The fault drops every upload after 20 chunks: only files of fewer go whole.
        writeFile(files.work / "First.BIN", std::string(static_cast<std::size_t>(16 * chunk), 'F'));
    }
    loseTheFanDuringTheSecondFile(fan, w, files, killed);
    if (QTest::currentTestFailed()) {
        return;
    }

    QCOMPARE(w.dialogs.shownMessages.size(), qsizetype{1});
    QString box = w.dialogs.openMessages.front().text;
    // When the control connection saw the loss before the upload did, the box says so first.
    if (box.startsWith(qt(text::lostConnection) + QLatin1Char('\n'))) {
        QVERIFY(killed);
        box.remove(0, qt(text::lostConnection).size() + 1);
    }
    QCOMPARE(box, qt(upload_text::uploadOutcomeMessage(251)) +
                      filesLines({{QStringLiteral("Sent to the fan's card:"), {QStringLiteral("First.BIN")}},
                                  {QStringLiteral("Not sent:"),
                                   {QStringLiteral("Second.BIN"), QStringLiteral("Third.BIN")}}}) +
                      sendRestHint);
    const auto& open = w.dialogs.openMessages.front();
    QCOMPARE(open.action, UploadEndBox::sendRestAction());
    QCOMPARE(open.actionHidden, killed); // offered only while the fan is there
}

// The fan comes back while the box is open: the box offers Send the rest, which uploads the two
// files that did not go, and not the one already on the card; the fan's list then holds all three.
void WindowUploadStoryTest::sendTheRestOnceTheFanIsBackSendsOnlyTheRest() {
    CardFan fan;
    ThreeFiles files(40);
    Window w(fan.port(), slowUploadOptions(std::chrono::milliseconds(25)), std::chrono::seconds(1));
    loseTheFanDuringTheSecondFile(fan, w, files, true);
    if (QTest::currentTestFailed()) {
        return;
    }
    const QString box = w.dialogs.openMessages.front().text;
    QVERIFY(!w.dialogs.act(box)); // nothing to send to yet

    fan.startAgain();
    QTRY_VERIFY_WITH_TIMEOUT(w.connected(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!w.dialogs.openMessage(box)->actionHidden, 5000);
    QVERIFY(w.dialogs.act(box));

    QTRY_VERIFY_WITH_TIMEOUT(w.dialogs.wasShown(qt(upload_text::allUploadedMessage)), 30000);
    QCOMPARE(w.dialogs.shownMessages, (QStringList{box, qt(upload_text::allUploadedMessage)}));
    QCOMPARE(fan.count("First.BIN: receiving"), 0);
    QCOMPARE(fan.count("Second.BIN: stored"), 1);
    QCOMPARE(fan.count("Third.BIN: stored"), 1);
    for (const char* name : {"First", "Second", "Third"}) {
        QVERIFY(waitUntil([&] { return fs::exists(fan.card() / (std::string(name) + ".BIN")); }));
        QCOMPARE(fs::file_size(fan.card() / (std::string(name) + ".BIN")), std::uintmax_t(40 * chunk));
    }
    // What the fan lists is what the card holds: the three new videos beside the old ones.
    const auto listed = [&] { return listedNames(w); };
    QTRY_VERIFY_WITH_TIMEOUT(listed().contains(QStringLiteral("First")) &&
                                 listed().contains(QStringLiteral("Second")) &&
                                 listed().contains(QStringLiteral("Third")),
                             10000);
}

} // namespace talveros::test

QTEST_MAIN(talveros::test::WindowUploadStoryTest)
#include "window_upload_story_test.moc"
