// Choosing the region of one video of the window's running queue: its row's button stops it (or
// moves it ahead, if it waits) and the queue view shows a region preview of its own over the rows;
// the circle dragged and wheeled there makes a .BIN byte for byte what a single decode with that
// region makes, while the others are cut with the default circle. Stop while a video chooses keeps
// earlier files and leaves no temporary. Boxes and dialogs are answered by the test's DialogService.
#include "decode/decode_texts.h"
#include "decode/process_runner.h"
#include "decode/region_selection.h"
#include "decode_job_test_support.h"
#include "e2e/cli_process.h"
#include "gui/temporary_settings.h"
#include "main_window_fixture.h"
#include "ui/decode_queue_view.h"
#include "ui/region_preview.h"
#include "window_gestures.h"

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace talveros;
using talveros::test::dropFiles;
using talveros::test::qt;
using talveros::test::sendMouse;
using talveros::test::sendWheel;
using talveros::test::TempDir;
using talveros::test::Window;
namespace fs = std::filesystem;

namespace {

const cv::Size clipSize(80, 60);

bool writeClip(const fs::path& path, int frames, int seed) {
    return test::writeMjpgVideo(path, frames, 24.0, clipSize,
                                [&](int i) { return test::movingPicture(clipSize, i + seed); });
}

// An ffmpeg that holds the sound of beta's first job until that job is stopped, so that beta is
// still decoding when its region is asked for however fast its frames go; every other start fails
// at once, and those .BIN files are made without sound, as with --no-audio.
class HoldingFfmpeg final : public ProcessRunner {
public:
    std::unique_ptr<ChildProcess> start(const std::vector<std::string>& argv, std::string& error) override {
        const bool beta = std::any_of(argv.begin(), argv.end(),
                                      [](const std::string& arg) { return arg.ends_with("beta.avi"); });
        if (!beta || held_.exchange(true)) {
            error = "no ffmpeg in this test";
            return nullptr;
        }
        return std::make_unique<Held>();
    }

private:
    struct Held final : ChildProcess {
        std::optional<ProcessStatus> waitFor(std::chrono::milliseconds limit) override {
            std::this_thread::sleep_for(std::min(limit, std::chrono::milliseconds(20)));
            return std::nullopt;
        }
        void stop() override {}
    };
    std::atomic<bool> held_{false};
};

struct QueueWindow : Window {
    explicit QueueWindow(int port, SessionOptions options = quiet()) : Window(port, std::move(options)) {}
    static SessionOptions quiet() {
        SessionOptions session;
        session.decodeAudio = false;
        return session;
    }
    static SessionOptions holdingBetasSound(ProcessRunner& ffmpeg) {
        SessionOptions session;
        session.processRunner = &ffmpeg;
        return session;
    }

    ui::DecodeQueueView& queue() const { return dialog->decodeQueue(); }

    bool start(const std::vector<fs::path>& videos) {
        if (!dropFiles(dialog.get(), videos) ||
            !QTest::qWaitFor([&] { return dialogs.optionsRequests.size() == 1; }, 5000)) {
            return false;
        }
        DecodeOptions options = dialogs.optionsRequests.front().options;
        options.chooseMode(ColourMode::Colorful);
        dialogs.optionsRequests.front().done(options);
        dialogs.optionsRequests.clear();
        return queue().running();
    }
    // Presses the row's button and waits until its preview shows a canvas.
    bool chooseFor(int row) {
        QPushButton* button = queue().chooseRegionButton(row);
        if (button == nullptr || !button->isEnabled()) {
            return false;
        }
        QTest::mouseClick(button, Qt::LeftButton);
        return QTest::qWaitFor(
            [&] {
                return queue().choosingRow() == row && queue().regionPreview().isVisible() &&
                       !queue().regionPreview().shownCanvas().isNull();
            },
            20000);
    }
    const test::DialogServiceDouble::Message* endBox(int timeoutMs) {
        return test::queueEndBox(dialogs, timeoutMs);
    }
};

// What `talveros-cli decode` makes of `video`, with `region` when given.
std::vector<std::uint8_t> cliDecode(const fs::path& video, const fs::path& folder, const std::string& name,
                                    std::optional<Region> region) {
    std::vector<std::string> args{"--host",       "127.0.0.1",     "decode",     video.string(), "--name",
                                  name,           "--type",        "0",          "--mode",       "colorful",
                                  "--output-dir", folder.string(), "--no-audio", "--quiet"};
    if (region) {
        args.push_back("--region");
        args.push_back(std::to_string(region->centreX) + "," + std::to_string(region->centreY) + "," +
                       std::to_string(region->radius));
    }
    const auto made = test::CliProcess(args).finish();
    if (made.status != 0) {
        qWarning("talveros-cli decode: %s", made.err.c_str());
        return {};
    }
    return test::readFile(folder / (name + ".BIN"));
}

} // namespace

class WindowQueueRegionTest : public QObject {
    Q_OBJECT
    test::TemporarySettings settings_;

private slots:
    void theVideoChosenForIsMadeWithItsCircleTheOthersWithTheDefault();
    void stopWhileAVideoChoosesKeepsEarlierFilesAndLeavesNoTemporary();
};

// Three clips; the user asks for the second's region once it decodes. It starts again choosing: the
// preview lies over the rows, names the video, and the earlier beta.BIN stays with no temporary
// beside it. The circle is dragged and wheeled, "Start decoding" confirms; the closing box counts
// three, and beta.BIN is what `decode --region` makes of the same circle, the others what a plain
// decode makes.
void WindowQueueRegionTest::theVideoChosenForIsMadeWithItsCircleTheOthersWithTheDefault() {
    test::RefusingPort nobody;
    TempDir work;
    const std::vector<std::string> names{"alpha", "beta", "gamma"};
    const std::vector<int> frames{12, 200, 24};
    std::vector<fs::path> videos;
    for (std::size_t i = 0; i < names.size(); ++i) {
        videos.push_back(work / (names[i] + ".avi"));
        QVERIFY(writeClip(videos.back(), frames[i], 7 * static_cast<int>(i)));
    }
    // Beta has a sound track, so its job starts the held ffmpeg; the others have none.
    QVERIFY(test::addSilentSound(videos[1]));
    test::writeFile(work / "beta.BIN", "earlier frames");
    HoldingFfmpeg ffmpeg;
    QueueWindow w(nobody.port(), QueueWindow::holdingBetasSound(ffmpeg));
    QVERIFY(w.start(videos));
    ui::DecodeQueueView& queue = w.queue();
    const QString queueTitle = queue.titleText();

    QTRY_VERIFY_WITH_TIMEOUT(queue.progressPercent(1) > 0 || queue.stateText(1) == QStringLiteral("Decoding"),
                             20000);
    QVERIFY(w.chooseFor(1));
    ui::RegionPreview& preview = queue.regionPreview();
    QCOMPARE(queue.stateText(1), QStringLiteral("Choosing its region"));
    QVERIFY(!queue.chooseRegionButton(1)->isEnabled());
    QVERIFY(queue.titleText().contains(QStringLiteral("beta.avi")));
    QVERIFY(queue.startDecodingButton()->isVisible());
    QCOMPARE(queue.startDecodingButton()->text(), qt(decode_text::buttonSelectingRegion));
    QVERIFY(queue.stopButton()->isVisible());
    QVERIFY(preview.fanViewPanel().width() > 0);
    QCOMPARE(preview.canvasSize(),
             cv::Size(preview.width() - preview.fanViewPanel().width(), preview.height()));
    QCOMPARE(test::readFileText(work / "beta.BIN"), std::string("earlier frames"));
    // Its stopped job's temporary has gone (the other videos' may still be on their way).
    for (const auto& entry : fs::directory_iterator(work.path())) {
        const std::string name = entry.path().filename().string();
        QVERIFY2(name.find("beta") == std::string::npos || name == "beta.avi" || name == "beta.BIN",
                 name.c_str());
    }

    RegionSelection expected;
    QVERIFY(expected.reset(clipSize, preview.canvasSize()));
    const Region fitted = expected.toSourceRegion();
    QTRY_COMPARE_WITH_TIMEOUT(preview.shownFanViewRegion(), fitted, 5000);
    const cv::Point start = expected.circleCentre();
    const QPoint from(start.x, start.y);
    const QPoint to = from + QPoint(-40, 15);
    sendMouse(&preview, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    sendMouse(&preview, QEvent::MouseMove, from + QPoint(-20, 5), Qt::NoButton, Qt::LeftButton);
    sendMouse(&preview, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    expected.onMouse(mouse_event::leftButtonDown, from.x(), from.y());
    expected.onMouse(mouse_event::move, from.x() - 20, from.y() + 5);
    expected.onMouse(mouse_event::leftButtonUp, to.x(), to.y());
    for (int notch = 0; notch < 3; ++notch) {
        sendWheel(&preview, to, -120);
        expected.onMouse(mouse_event::wheel, to.x(), to.y(), -120);
    }
    const Region chosen = expected.toSourceRegion();
    QVERIFY(!(chosen == fitted));
    QTRY_COMPARE_WITH_TIMEOUT(preview.shownFanViewRegion(), chosen, 5000);

    // Confirmed from the keyboard: the focus the hidden button gives up does not land on Stop, where
    // the next Enter or Space would stop every video.
    w.dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.dialog.get()));
    queue.startDecodingButton()->setFocus(Qt::TabFocusReason);
    QVERIFY(queue.startDecodingButton()->hasFocus());
    QTest::keyClick(queue.startDecodingButton(), Qt::Key_Space);
    QVERIFY(!preview.isVisible());
    QVERIFY(!queue.stopButton()->hasFocus());
    QVERIFY(QApplication::focusWidget() != nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(queue.running());
    QVERIFY(!queue.startDecodingButton()->isVisible());
    QVERIFY(!queue.choosingRow());
    QCOMPARE(queue.titleText(), queueTitle);
    QCOMPARE(queue.stateText(1), QStringLiteral("Decoding"));
    const auto* box = w.endBox(120000);
    QVERIFY(box != nullptr);
    QCOMPARE(box->text,
             QStringLiteral("3 of 3 videos decoded.\n\nMade:\n  alpha.BIN\n  beta.BIN\n  gamma.BIN"));

    const TempDir single;
    const auto beta = test::readFile(work / "beta.BIN");
    QVERIFY(beta == cliDecode(videos[1], single.path(), "beta-chosen", chosen));
    QVERIFY(beta != cliDecode(videos[1], single.path(), "beta-default", std::nullopt));
    for (const std::size_t i : {std::size_t{0}, std::size_t{2}}) {
        QVERIFY2(test::readFile(work / (names[i] + ".BIN")) ==
                     cliDecode(videos[i], single.path(), names[i], std::nullopt),
                 names[i].c_str());
    }
}

// Stop while the second video chooses its region: the first, made, stays; the one choosing and the
// one after end without a trace; an earlier file of the choosing one's name is as it was.
void WindowQueueRegionTest::stopWhileAVideoChoosesKeepsEarlierFilesAndLeavesNoTemporary() {
    test::RefusingPort nobody;
    TempDir work;
    const auto shortClip = work / "short.avi";
    const auto longOne = work / "long.avi";
    const auto longTwo = work / "longer.avi";
    QVERIFY(writeClip(shortClip, 6, 0));
    QVERIFY(writeClip(longOne, 3000, 3));
    QVERIFY(writeClip(longTwo, 3000, 5));
    test::writeFile(work / "long.BIN", "earlier frames");
    auto expected = work.names();
    expected.insert("short.BIN");
    QueueWindow w(nobody.port());
    QVERIFY(w.start({shortClip, longOne, longTwo}));
    QTRY_VERIFY_WITH_TIMEOUT(w.queue().stateText(0) == QStringLiteral("Made"), 30000);
    QVERIFY(!w.queue().chooseRegionButton(0)->isEnabled()); // made already
    QVERIFY(w.chooseFor(1));

    QTest::mouseClick(w.queue().stopButton(), Qt::LeftButton);
    QVERIFY(w.dialogs.act(ui::DecodeQueueView::stopAllQuestion(2)));
    QVERIFY(!w.queue().regionPreview().isVisible());
    const auto* box = w.endBox(10000);
    QVERIFY(box != nullptr);
    QVERIFY2(
        box->text.startsWith(QStringLiteral("1 of 3 videos decoded.\n\nMade:\n  short.BIN\n\nNot made:\n")),
        qPrintable(box->text));
    QCOMPARE(w.queue().stateText(1), QStringLiteral("Stopped"));
    QCOMPARE(work.names(), expected);
    QCOMPARE(test::readFileText(work / "long.BIN"), std::string("earlier frames"));
}

QTEST_MAIN(WindowQueueRegionTest)
#include "window_queue_region_test.moc"
