// Stopping a job from the window: the cancel of an upload to a fan that stopped reading is said at
// once, and the user's close of the main window, or of the decode progress window, while a job runs
// asks first whether to stop it. The program's own close (what a stop signal does, and what these
// fixtures do at their end) never asks. Boxes and dialogs are answered by the test's dialog service.
#include "decode/decode_texts.h"
#include "decode_job_test_support.h"
#include "gui/temporary_settings.h"
#include "main_window_fixture.h"
#include "ui/decode_progress_window.h"
#include "ui/region_preview.h"
#include "upload/upload_texts.h"

#include <QCloseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>

#include <thread>

using namespace talveros;
using talveros::test::Fan;
using talveros::test::qt;
using talveros::test::TempDir;
using talveros::test::Window;
namespace fs = std::filesystem;

namespace {

// The window system's close request (the close box, Alt+F4, the window menu), which Qt delivers
// as a spontaneous close event; whether the window let it close.
bool closeBox(QWidget* window) {
    QCloseEvent event;
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::instance()->notify(window, &event);
    return event.isAccepted();
}

// An ffmpeg that never ends until it is stopped: a decode stays "decoding" after its frames, however
// fast they go.
class EndlessFfmpeg final : public ProcessRunner {
public:
    std::unique_ptr<ChildProcess> start(const std::vector<std::string>&, std::string&) override {
        return std::make_unique<Child>();
    }

private:
    struct Child final : ChildProcess {
        std::optional<ProcessStatus> waitFor(std::chrono::milliseconds limit) override {
            std::this_thread::sleep_for(limit);
            return std::nullopt;
        }
        void stop() override {}
    };
};

struct QuitWindow : Window {
    QuitWindow(int port, ProcessRunner& ffmpeg) : Window(port, options(ffmpeg)) {}
    static SessionOptions options(ProcessRunner& ffmpeg) {
        SessionOptions session;
        session.uploadLimits.connectDelay = std::chrono::milliseconds(20);
        session.processRunner = &ffmpeg;
        return session;
    }

    QPushButton* button(ControlId id) const { return control(id); }
    // The upload button's batch of `file`, until the fan has stopped reading it: the upload waits on
    // the fan for good.
    bool startStalledUpload(const Fan& fan, const fs::path& file) {
        QTest::mouseClick(button(ControlId::uploadButton), Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return dialogs.fileRequests.size() == 1; }, 5000)) {
            return false;
        }
        dialogs.fileRequests.front().done(QStringList{QString::fromStdString(file.string())});
        dialogs.fileRequests.clear();
        return QTest::qWaitFor([&] { return fan.count("stall-upload-after") == 1; }, 20000);
    }
    // A decode of `video` through its dialogs and the preview, until its progress window shows.
    bool startDecoding(const fs::path& video) {
        QPushButton* decode = button(ControlId::decodeButton);
        QTest::mouseClick(decode, Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return dialogs.fileRequests.size() == 1; }, 5000)) {
            return false;
        }
        dialogs.fileRequests.front().done(QStringList{QString::fromStdString(video.string())});
        dialogs.fileRequests.clear();
        if (!QTest::qWaitFor([&] { return dialogs.optionsRequests.size() == 1; }, 5000)) {
            return false;
        }
        DecodeOptions options = dialogs.optionsRequests.front().options;
        options.setFileName("clip");
        options.chooseMode(ColourMode::Common);
        dialogs.optionsRequests.front().done(options);
        dialogs.optionsRequests.clear();
        if (!QTest::qWaitFor([&] { return dialog->regionPreview().isVisible(); }, 10000)) {
            return false;
        }
        QTest::mouseClick(decode, Qt::LeftButton);
        return QTest::qWaitFor([&] { return dialog->decodeProgressWindow().isVisible(); }, 20000);
    }
    bool decoding() { return dialog->session().decodeState() == DecodeState::decoding; }
};

// 171 frames of type 0 (64 MiB): long enough to stall in, and whole frames, so no warning comes.
constexpr std::uintmax_t longVideoBytes = std::uintmax_t{171} * 393216;

const QString quitUploading = QStringLiteral(
    "Files are being uploaded to the fan. Stop the upload and quit?\n\nThe fan keeps nothing of the file "
    "being sent; the files sent before it stay.");
const QString quitDecoding = QStringLiteral(
    "A video is being decoded. Stop decoding and quit?\n\nNothing of the new .BIN file is kept; "
    "the files that were there before stay as they were.");
const QString stopDecoding =
    QStringLiteral("Stop decoding this video?\n\nNothing of the new .BIN file is kept; the files that were "
                   "there before stay as they were.");

} // namespace

class WindowQuitTest : public QObject {
    Q_OBJECT
    test::TemporarySettings settings_;

private slots:
    void cancellingAStalledUploadSaysSoAtOnce();
    void theCloseBoxDuringAJobAsksFirst_data();
    void theCloseBoxDuringAJobAsksFirst();
    void closingTheProgressWindowAsksWhetherToStopDecoding_data();
    void closingTheProgressWindowAsksWhetherToStopDecoding();
};

// The fan stops reading mid-file, so the upload is blocked in a send: the press still ends it within
// a second with the cancel's message, not the lost connection's long after.
void WindowQuitTest::cancellingAStalledUploadSaysSoAtOnce() {
    Fan fan({"--fault", "stall-upload-after=2000000"});
    TempDir work;
    test::writeFile(work / "Long.BIN", "");
    fs::resize_file(work / "Long.BIN", longVideoBytes);
    EndlessFfmpeg ffmpeg;
    QuitWindow w(fan.port(), ffmpeg);
    QTRY_VERIFY_WITH_TIMEOUT(w.connected(), 10000);
    QVERIFY(w.startStalledUpload(fan, work / "Long.BIN"));
    QTest::qWait(300); // the socket's buffers fill: the upload thread is now blocked in the system

    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(w.button(ControlId::uploadButton), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(w.dialogs.wasShown(qt(upload_text::uploadOutcomeMessage(253))), 5000);
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
    QCOMPARE(w.dialogs.shownMessages, QStringList{QStringLiteral("Cancle uploding!")});
    QCOMPARE(w.button(ControlId::uploadButton)->text(), qt(upload_text::captionIdle));
    QTRY_VERIFY_WITH_TIMEOUT(fan.count("Long.BIN: interrupted, nothing kept") == 1, 5000);
    QVERIFY(!fs::exists(fan.dir / "card" / "Long.BIN"));
}

void WindowQuitTest::theCloseBoxDuringAJobAsksFirst_data() {
    QTest::addColumn<QString>("job");
    QTest::addColumn<bool>("stop");
    QTest::newRow("uploading, stop and quit") << "upload" << true;
    QTest::newRow("uploading, keep working") << "upload" << false;
    QTest::newRow("decoding, stop and quit") << "decode" << true;
    QTest::newRow("decoding, keep working") << "decode" << false;
    QTest::newRow("choosing the files to upload: no question") << "choosing" << true;
    QTest::newRow("nothing running: no question") << "" << true;
}

// "Stop and quit" ends the job and the program within two seconds, and leaves no file behind that
// was not there; "Keep working" (the default) leaves the window and the job as they were, and the
// next close asks again. A second close while the question is open asks nothing more.
void WindowQuitTest::theCloseBoxDuringAJobAsksFirst() {
    QFETCH(QString, job);
    QFETCH(bool, stop);
    Fan fan({"--fault", "stall-upload-after=2000000"});
    TempDir work;
    test::writeFile(work / "Long.BIN", "");
    fs::resize_file(work / "Long.BIN", longVideoBytes);
    const auto video = work / "clip.avi";
    QVERIFY(test::writeMjpgVideo(video, 24, 24.0, {64, 48}, [](int i) {
        return test::movingPicture({64, 48}, i);
    }));
    QVERIFY(test::addSilentSound(video)); // the endless ffmpeg then holds the job in its decoding
    const auto before = work.names();
    EndlessFfmpeg ffmpeg;
    QuitWindow w(fan.port(), ffmpeg);
    QTRY_VERIFY_WITH_TIMEOUT(w.connected(), 10000);
    QSignalSpy closed(w.dialog.get(), &MainWindow::windowClosed);
    QString question;
    if (job == "upload") {
        QVERIFY(w.startStalledUpload(fan, work / "Long.BIN"));
        question = quitUploading;
    } else if (job == "decode") {
        QVERIFY(w.startDecoding(video));
        question = quitDecoding;
    } else if (job == "choosing") {
        QTest::mouseClick(w.button(ControlId::uploadButton), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(w.dialogs.fileRequests.size(), std::size_t{1}, 5000);
    }

    if (question.isEmpty()) {
        QElapsedTimer clock;
        clock.start();
        QVERIFY(closeBox(w.dialog.get()));
        QVERIFY(clock.elapsed() < 2000);
        QVERIFY(w.dialog->closed());
        QCOMPARE(closed.size(), 1);
        QVERIFY(w.dialogs.shownMessages.isEmpty());
        return;
    }
    QVERIFY(!closeBox(w.dialog.get()));
    QVERIFY(!closeBox(w.dialog.get()));
    QCOMPARE(w.dialogs.shownMessages, QStringList{question});
    QCOMPARE(w.dialogs.questionButtons[question],
             std::make_pair(QStringLiteral("Stop and quit"), QStringLiteral("Keep working")));
    QVERIFY(!w.dialog->closed());
    QVERIFY(w.dialog->session().uploadRunning() || w.decoding());

    if (stop) {
        QElapsedTimer clock;
        clock.start();
        QVERIFY(w.dialogs.act(question));
        QTRY_VERIFY_WITH_TIMEOUT(w.dialog->closed(), 2000);
        QVERIFY(clock.elapsed() < 2000);
        QCOMPARE(closed.size(), 1);
        QVERIFY(!w.dialog->session().uploadRunning() && !w.dialog->session().decodeRunning());
        QCOMPARE(work.names(), before);
        if (job == "upload") {
            QTRY_VERIFY_WITH_TIMEOUT(fan.count("Long.BIN: interrupted, nothing kept") == 1, 5000);
            QVERIFY(!fs::exists(fan.dir / "card" / "Long.BIN"));
        }
        return;
    }
    QVERIFY(w.dialogs.dismiss(question));
    QVERIFY(!w.dialog->closed());
    QCOMPARE(closed.size(), 0);
    if (job == "upload") {
        QVERIFY(w.dialog->session().uploadRunning());
        QCOMPARE(w.button(ControlId::uploadButton)->text(), qt(upload_text::captionUploading));
    } else {
        QVERIFY(w.decoding());
        QVERIFY(w.dialog->decodeProgressWindow().isVisible());
    }
    QVERIFY(!closeBox(w.dialog.get()));
    QCOMPARE(w.dialogs.shownMessages, (QStringList{question, question}));
}

void WindowQuitTest::closingTheProgressWindowAsksWhetherToStopDecoding_data() {
    QTest::addColumn<bool>("stop");
    QTest::newRow("stop decoding") << true;
    QTest::newRow("keep working") << false;
}

// "Stop decoding" is the decode button's stop: the job ends with its cancel message and leaves no
// file; "Keep working" leaves the progress window open and the job going.
void WindowQuitTest::closingTheProgressWindowAsksWhetherToStopDecoding() {
    QFETCH(bool, stop);
    test::RefusingPort nobody;
    TempDir work;
    const auto video = work / "clip.avi";
    QVERIFY(test::writeMjpgVideo(video, 24, 24.0, {64, 48}, [](int i) {
        return test::movingPicture({64, 48}, i);
    }));
    QVERIFY(test::addSilentSound(video)); // the endless ffmpeg then holds the job in its decoding
    const auto before = work.names();
    EndlessFfmpeg ffmpeg;
    QuitWindow w(nobody.port(), ffmpeg);
    QVERIFY(w.startDecoding(video));
    ui::DecodeProgressWindow* progress = &w.dialog->decodeProgressWindow();

    QVERIFY(!closeBox(progress));
    QCOMPARE(w.dialogs.shownMessages, QStringList{stopDecoding});
    QCOMPARE(w.dialogs.questionButtons[stopDecoding],
             std::make_pair(QStringLiteral("Stop decoding"), QStringLiteral("Keep working")));
    QVERIFY(progress->isVisible());
    QVERIFY(w.decoding());
    if (stop) {
        QVERIFY(w.dialogs.act(stopDecoding));
        QTRY_VERIFY_WITH_TIMEOUT(w.dialogs.openMessage(qt(decode_text::cancelled)) != nullptr, 10000);
        QVERIFY(!progress->isVisible());
        QCOMPARE(w.button(ControlId::decodeButton)->text(), qt(decode_text::buttonIdle));
        QVERIFY(w.dialogs.dismiss(qt(decode_text::cancelled)));
        QTRY_VERIFY(!w.dialog->session().decodeRunning());
        QCOMPARE(work.names(), before);
        return;
    }
    QVERIFY(w.dialogs.dismiss(stopDecoding));
    QVERIFY(progress->isVisible());
    QVERIFY(w.decoding());
    QCOMPARE(w.button(ControlId::decodeButton)->text(), qt(decode_text::buttonDecoding));
    QVERIFY(!w.dialog->closed());
}

QTEST_MAIN(WindowQuitTest)
#include "window_quit_test.moc"
