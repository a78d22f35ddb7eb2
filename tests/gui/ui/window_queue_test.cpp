// The window's queue of decodes on the emulated fan: several videos dropped or chosen in the file
// dialog are decoded with one options dialog, each named after its file, a row each over the list;
// Stop ends it with the earlier files intact; the closing box tells what was made and what was not
// and uploads what was made. Boxes and dialogs are answered by the test's DialogService.
#include "decode_job_test_support.h"
#include "e2e/cli_process.h"
#include "gui/temporary_settings.h"
#include "main_window_fixture.h"
#include "ui/close_question.h"
#include "ui/decode_queue_view.h"
#include "ui/qt_decode_ui.h"
#include "upload/upload_texts.h"
#include "window_gestures.h"

#include <QMimeData>
#include <QTest>

using namespace talveros;
using talveros::test::dropFiles;
using talveros::test::Fan;
using talveros::test::qt;
using talveros::test::TempDir;
using talveros::test::Window;
namespace fs = std::filesystem;

namespace {

QString localPath(const fs::path& path) {
    return QString::fromStdString(path.string());
}

bool writeClip(const fs::path& path, int frames, int seed) {
    const cv::Size size(80, 60);
    return test::writeMjpgVideo(path, frames, 24.0, size,
                                [&](int i) { return test::movingPicture(size, i + seed); });
}

struct QueueWindow : Window {
    using Window::Window;

    ui::DecodeQueueView& queue() const { return dialog->decodeQueue(); }

    // Answers the queue's options dialog with `mode`; false when it did not come or was not the
    // batch's (the name field saying that names come from the files, not to be edited).
    bool chooseMode(ColourMode mode) {
        if (!QTest::qWaitFor([&] { return dialogs.optionsRequests.size() == 1; }, 5000)) {
            qWarning("no options dialog");
            return false;
        }
        DecodeOptions options = dialogs.optionsRequests.front().options;
        if (!options.nameFromFiles() || options.fileName() != "Names come from the files") {
            qWarning("not the queue's options: \"%s\"", options.fileName().c_str());
            return false;
        }
        options.chooseMode(mode);
        dialogs.optionsRequests.front().done(options);
        dialogs.optionsRequests.clear();
        return true;
    }
    // The queue's closing box, once it is open.
    const test::DialogServiceDouble::Message* endBox(int timeoutMs) {
        return test::queueEndBox(dialogs, timeoutMs);
    }
};

} // namespace

class WindowQueueTest : public QObject {
    Q_OBJECT
    test::TemporarySettings settings_;

private slots:
    void threeDroppedClipsAreMadeAsTheCliMakesThemAndUploaded();
    void severalChosenInTheFileDialogGoToTheQueue();
    void stopInTheMiddleKeepsEarlierFilesAndLeavesNoTemporary();
    void closingDuringTheQueueEndsItWithinTwoSeconds();
};

// Three clips dropped at once: one options dialog, three rows, and each .BIN byte for byte what a
// single `talveros-cli decode` of it makes. The closing box lists them and its second button sends
// them to the fan through the upload batch.
void WindowQueueTest::threeDroppedClipsAreMadeAsTheCliMakesThemAndUploaded() {
    Fan fan;
    TempDir work;
    const std::vector<std::string> names{"alpha", "beta", "gamma"};
    std::vector<fs::path> videos;
    for (std::size_t i = 0; i < names.size(); ++i) {
        videos.push_back(work / (names[i] + ".avi"));
        QVERIFY(writeClip(videos.back(), 12 + 6 * static_cast<int>(i), 7 * static_cast<int>(i)));
    }
    SessionOptions session;
    session.decodeAudio = false;
    QueueWindow w(fan.port(), std::move(session));
    QTRY_VERIFY_WITH_TIMEOUT(w.listShown(), 10000);

    QVERIFY(dropFiles(w.dialog.get(), videos));
    QVERIFY(w.chooseMode(ColourMode::Highlight));
    QCOMPARE(w.queue().rowCount(), 3);
    QVERIFY(w.queue().isVisible());
    QCOMPARE(w.queue().geometry(), w.dialog->videoList().geometry());
    // No second decode while the queue runs, by the button or by a drop.
    QVERIFY(!w.control(ControlId::decodeButton)->isEnabled());
    QVERIFY(!dropFiles(w.dialog.get(), {videos.front()}));

    const auto* box = w.endBox(60000);
    QVERIFY(box != nullptr);
    QCOMPARE(box->text,
             QStringLiteral("3 of 3 videos decoded.\n\nMade:\n  alpha.BIN\n  beta.BIN\n  gamma.BIN"));
    QCOMPARE(box->action, MainWindow::queueUploadAction());
    QVERIFY(!w.queue().isVisible());
    for (int row = 0; row < 3; ++row) {
        QCOMPARE(w.queue().stateText(row), QStringLiteral("Made"));
        QCOMPARE(w.queue().progressPercent(row), 100);
    }
    QTRY_VERIFY(w.control(ControlId::decodeButton)->isEnabled());

    const TempDir single;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto made = test::CliProcess({"--host", "127.0.0.1", "decode", videos[i].string(), "--name",
                                            names[i], "--type", "0", "--mode", "highlight", "--output-dir",
                                            single.path().string(), "--no-audio", "--quiet"})
                              .finish();
        QVERIFY2(made.status == 0, made.err.c_str());
        const auto bin = test::readFile(work / (names[i] + ".BIN"));
        QVERIFY(!bin.empty());
        QVERIFY2(bin == test::readFile(single / (names[i] + ".BIN")), names[i].c_str());
    }

    const QString boxText = box->text;
    QVERIFY(w.dialogs.act(boxText));
    QTRY_VERIFY_WITH_TIMEOUT(w.dialogs.wasShown(qt(upload_text::allUploadedMessage)), 30000);
    for (const auto& name : names) {
        QCOMPARE(test::readFile(fan.dir / "card" / (name + ".BIN")), test::readFile(work / (name + ".BIN")));
    }
}

// The decode button's file dialog takes several files: they go to the queue, not to a single job;
// a single file chosen still goes the old way (the other tests of the window's decode).
void WindowQueueTest::severalChosenInTheFileDialogGoToTheQueue() {
    test::RefusingPort nobody;
    TempDir work;
    const auto one = work / "one.avi";
    const auto two = work / "two.avi";
    QVERIFY(writeClip(one, 6, 0));
    test::writeFile(two, "not a video");
    QueueWindow w(nobody.port());

    QTest::mouseClick(w.control(ControlId::decodeButton), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(w.dialogs.fileRequests.size(), std::size_t{1}, 5000);
    QVERIFY(w.dialogs.fileRequests.front().question.multiple);
    w.dialogs.fileRequests.front().done(QStringList{localPath(one), localPath(two)});
    w.dialogs.fileRequests.clear();
    QVERIFY(w.chooseMode(ColourMode::Colorful));
    const auto* box = w.endBox(30000);
    QVERIFY(box != nullptr);
    QVERIFY2(box->text.startsWith(QStringLiteral("1 of 2 videos decoded.\n\nMade:\n  one.BIN\n\nNot made:\n  "
                                                 "two.avi: Failed: ")),
             qPrintable(box->text));
    QCOMPARE(w.queue().stateText(0), QStringLiteral("Made"));
    QVERIFY(w.queue().stateText(1).startsWith(QStringLiteral("Failed: ")));
    QVERIFY(w.dialogs.fileRequests.empty());
    QVERIFY(fs::exists(work / "one.BIN"));
    QVERIFY(!fs::exists(work / "two.BIN"));
}

// Stop once the first, short clip is made: it stays, the long ones end without a trace, an earlier
// file of a stopped one's name is as it was. The box says so and offers the one made; the quit
// question counts the running queue as a job.
void WindowQueueTest::stopInTheMiddleKeepsEarlierFilesAndLeavesNoTemporary() {
    test::RefusingPort nobody;
    TempDir work;
    const auto shortClip = work / "short.avi";
    const auto longOne = work / "long.avi";
    const auto longTwo = work / "longer.avi";
    QVERIFY(writeClip(shortClip, 6, 0));
    QVERIFY(writeClip(longOne, 3000, 3));
    QVERIFY(writeClip(longTwo, 3000, 5));
    test::writeFile(work / "long.BIN", "earlier frames");
    test::writeFile(work / "long.mp3", "earlier sound");
    auto expected = work.names();
    expected.insert("short.BIN");
    SessionOptions session;
    session.decodeAudio = false;
    QueueWindow w(nobody.port(), std::move(session));

    QVERIFY(dropFiles(w.dialog.get(), {shortClip, longOne, longTwo}));
    QVERIFY(w.chooseMode(ColourMode::Common));
    QTRY_VERIFY_WITH_TIMEOUT(w.queue().stateText(0) == QStringLiteral("Made"), 30000);
    QVERIFY(w.queue().running());

    // Quitting now asks first; keeping on leaves the queue running.
    w.dialog->closeAsUser();
    const auto quit = ui::quitQuestion(false, true);
    QVERIFY(quit.has_value());
    QTRY_VERIFY(w.dialogs.openMessage(quit->text) != nullptr);
    QVERIFY(w.dialogs.dismiss(quit->text));
    QVERIFY(w.queue().running());

    // Two videos still to end: Stop asks first, and keeping on keeps them going.
    const QString stopAll = ui::DecodeQueueView::stopAllQuestion(2);
    QCOMPARE(stopAll, QStringLiteral("Stop all 2 videos?"));
    QTest::mouseClick(w.queue().stopButton(), Qt::LeftButton);
    QVERIFY(w.dialogs.openMessage(stopAll) != nullptr);
    QCOMPARE(w.dialogs.questionButtons[stopAll],
             std::make_pair(QStringLiteral("Stop all"), QStringLiteral("Keep decoding")));
    QVERIFY(w.dialogs.dismiss(stopAll));
    QVERIFY(w.queue().running());
    QVERIFY(w.queue().stopButton()->isEnabled());
    QTest::mouseClick(w.queue().stopButton(), Qt::LeftButton);
    QVERIFY(w.dialogs.act(stopAll));
    const auto* box = w.endBox(10000);
    QVERIFY(box != nullptr);
    QVERIFY2(
        box->text.startsWith(QStringLiteral("1 of 3 videos decoded.\n\nMade:\n  short.BIN\n\nNot made:\n")),
        qPrintable(box->text));
    QCOMPARE(box->action, MainWindow::queueUploadAction());
    QVERIFY(!w.queue().running());
    QCOMPARE(w.queue().stateText(0), QStringLiteral("Made"));
    for (int row = 1; row < 3; ++row) {
        const QString state = w.queue().stateText(row);
        QVERIFY2(state == QStringLiteral("Stopped") || state == QStringLiteral("Not started"),
                 qPrintable(state));
    }
    QCOMPARE(work.names(), expected);
    QCOMPARE(test::readFileText(work / "long.BIN"), std::string("earlier frames"));
    QCOMPARE(test::readFileText(work / "long.mp3"), std::string("earlier sound"));
    QVERIFY(fs::file_size(work / "short.BIN") > 0);
}

// The session runs the queue: closing the window closes the session, which stops its jobs, and
// nothing of theirs is left.
void WindowQueueTest::closingDuringTheQueueEndsItWithinTwoSeconds() {
    test::RefusingPort nobody;
    TempDir work;
    QVERIFY(writeClip(work / "one.avi", 3000, 1));
    QVERIFY(writeClip(work / "two.avi", 3000, 2));
    test::writeFile(work / "one.BIN", "earlier frames");
    const auto before = work.names();
    SessionOptions session;
    session.decodeAudio = false;
    QueueWindow w(nobody.port(), std::move(session));
    QVERIFY(dropFiles(w.dialog.get(), {work / "one.avi", work / "two.avi"}));
    QVERIFY(w.chooseMode(ColourMode::Colorful));
    QTRY_VERIFY_WITH_TIMEOUT(w.queue().progressPercent(0) > 0 || w.queue().progressPercent(1) > 0, 20000);

    const qint64 took = w.closeTimed();
    QVERIFY2(took < 2000, qPrintable(QStringLiteral("%1 ms").arg(took)));
    QVERIFY(!w.queue().running());
    QCOMPARE(work.names(), before);
    QCOMPARE(test::readFileText(work / "one.BIN"), std::string("earlier frames"));
}

QTEST_MAIN(WindowQueueTest)
#include "window_queue_test.moc"
