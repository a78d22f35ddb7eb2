// The window's long jobs on the emulated fan, driven as a user drives them: a decode through the file
// dialog, the options dialog, the region preview (dragged and wheeled) and the progress window, its
// cancel and its "Finished." box; uploads with the row's progress, their cancel and the sound
// companion's lock; files dropped on the window; the fan-view player; and closing the window while
// each job runs. Boxes and dialogs are answered by the test's DialogService.
#include "decode/bin_file.h"
#include "decode/decode_texts.h"
#include "decode/frame_encoder.h"
#include "decode/frame_rate_reduction.h"
#include "decode/region_selection.h"
#include "decode_job_test_support.h"
#include "e2e/cli_process.h"
#include "gui/temporary_settings.h"
#include "keyboard.h"
#include "main_window_fixture.h"
#include "recording_sink.h"
#include "slow_uploads.h"
#include "ui/decode_name_dialog.h"
#include "ui/decode_progress_window.h"
#include "ui/fan_view_player.h"
#include "ui/qt_decode_ui.h"
#include "ui/region_preview.h"
#include "ui/video_list_table_model.h"
#include "upload/upload_texts.h"
#include "window_gestures.h"

#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <opencv2/imgcodecs.hpp>

#include <set>
#include <thread>

using namespace talveros;
using talveros::test::Fan;
using talveros::test::qt;
using talveros::test::sendMouse;
using talveros::test::sendWheel;
using talveros::test::TempDir;
using talveros::test::Window;
namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t type0FrameBytes = 393216;

QString localPath(const fs::path& path) {
    return QString::fromStdString(path.string());
}

// Counts the times a widget is shown.
class ShowCounter final : public QObject {
public:
    explicit ShowCounter(QWidget* widget) : QObject(widget) { widget->installEventFilter(this); }
    int count() const { return count_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            ++count_;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    int count_ = 0;
};

// A drag of these files over the window and, when `drop`, its drop; whether the window took it.
bool dragFiles(QWidget* window, const QList<QUrl>& urls, bool drop) {
    QMimeData data;
    data.setUrls(urls);
    const QPoint at(window->width() / 2, window->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    if (!enter.isAccepted() || !drop) {
        return enter.isAccepted();
    }
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &dropped);
    return dropped.isAccepted();
}

QList<QUrl> urlsOf(std::initializer_list<fs::path> paths) {
    QList<QUrl> urls;
    for (const auto& path : paths) {
        urls.append(QUrl::fromLocalFile(localPath(path)));
    }
    return urls;
}

// A .BIN of `frames` frames of type 0, each a different picture.
void writeBin(const fs::path& path, int frames) {
    FrameEncoder encoder(*geometryForType(0), 0, ColourMode::Common, Region{80, 60, 60});
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(encoder.geometry().frameBytes));
    std::string bytes;
    for (int i = 0; i < frames; ++i) {
        encoder.encodeFrame(test::movingPicture({160, 120}, 5 * i), frame);
        bytes.append(reinterpret_cast<const char*>(frame.data()), frame.size());
    }
    test::writeFile(path, bytes);
}

bool redAt(const QImage& canvas, int x, int y) {
    return x >= 0 && y >= 0 && x < canvas.width() && y < canvas.height() &&
           canvas.pixel(x, y) == qRgb(255, 0, 0);
}

struct DecodeWindow : Window {
    using Window::Window;

    QPushButton* decodeButton() const { return control(ControlId::decodeButton); }
    ui::RegionPreview* preview() const { return &dialog->regionPreview(); }
    ui::DecodeProgressWindow* progress() const { return &dialog->decodeProgressWindow(); }

    // Presses "Decode video", picks `video` in the file dialog and `name` in the options dialog, and
    // waits for the preview's first picture. False (with the reason logged) when a step did not come.
    bool startDecode(const fs::path& video, const std::string& name) {
        QTest::mouseClick(decodeButton(), Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return dialogs.fileRequests.size() == 1; }, 5000)) {
            qWarning("no file dialog");
            return false;
        }
        dialogs.fileRequests.front().done(QStringList{localPath(video)});
        dialogs.fileRequests.clear();
        return chooseOptions(name);
    }
    bool chooseOptions(const std::string& name) {
        if (!QTest::qWaitFor([&] { return dialogs.optionsRequests.size() == 1; }, 5000)) {
            qWarning("no options dialog");
            return false;
        }
        DecodeOptions options = dialogs.optionsRequests.front().options;
        options.setFileName(name);
        options.chooseMode(ColourMode::Colorful);
        dialogs.optionsRequests.front().done(options);
        dialogs.optionsRequests.clear();
        return QTest::qWaitFor([&] { return preview()->isVisible() && !preview()->shownCanvas().isNull(); },
                               10000);
    }
};

} // namespace

class WindowJobsTest : public QObject {
    Q_OBJECT
    test::TemporarySettings settings_;

private slots:
    void aDecodeCutsTheCircleDraggedAndWheeledOnThePreview();
    void theFanViewShowsTheCircleAsInspectDrawsTheDecodedFile();
    void cancellingADecodeLeavesNoFileAndKeepsTheEarlierOnes();
    void enterInTheNameBoxDecodesToTheVideosNameAndTheBoxOffersUpload();
    void theRegionPreviewCancelsWithoutWritingAFile_data();
    void theRegionPreviewCancelsWithoutWritingAFile();
    void twoFilesUploadWithTheirRowsProgress();
    void cancellingAnUploadStopsItAfterTheChunkUnderWay();
    void aFailingFileIsToldWithItsReasonOnALineOfItsOwn();
    void theSoundCompanionCannotBeCancelled();
    void droppedFilesAreUploadedOrDecoded();
    void previewOnFanPlaysAFileAsInspectDrawsIt();
    void closingDuringAJobEndsItWithinTwoSeconds_data();
    void closingDuringAJobEndsItWithinTwoSeconds();
};

// The whole road of a decode through the window. The circle is dragged and wheeled on the preview;
// the .BIN is then byte for byte what `talveros-cli decode --region` makes of the same circle
// (worked out with the preview's own rules), and not what the default circle gives. The earlier
// NAME.mp3 is renamed, which "Finished." says; its second button opens the new file on the fan.
void WindowJobsTest::aDecodeCutsTheCircleDraggedAndWheeledOnThePreview() {
    Fan fan;
    TempDir work;
    const cv::Size source(160, 120);
    const auto video = work / "clip.avi";
    QVERIFY(
        test::writeMjpgVideo(video, 36, 24.0, source, [&](int i) { return test::movingPicture(source, i); }));
    test::writeFile(work / "clip.mp3", "earlier sound");
    SessionOptions session;
    session.decodeAudio = false;
    DecodeWindow w(fan.port(), std::move(session));
    QTRY_VERIFY_WITH_TIMEOUT(w.listShown(), 10000);
    const ShowCounter progressShown(w.progress());

    QTest::mouseClick(w.decodeButton(), Qt::LeftButton);
    QCOMPARE(w.decodeButton()->text(), qt(decode_text::buttonSelectingRegion));
    QTRY_COMPARE_WITH_TIMEOUT(w.dialogs.fileRequests.size(), std::size_t{1}, 5000);
    const FileQuestion question = w.dialogs.fileRequests.front().question;
    QCOMPARE(question.title, QStringLiteral("Please select the file to be decoded"));
    QCOMPARE(question.filters, QStringList{QStringLiteral("The file to be decoded All Files(*.*) (*)")});
    QVERIFY(question.multiple); // several videos chosen go to the queue
    w.dialogs.fileRequests.front().done(QStringList{localPath(video)});
    w.dialogs.fileRequests.clear();
    QTRY_COMPARE_WITH_TIMEOUT(w.dialogs.optionsRequests.size(), std::size_t{1}, 5000);
    QCOMPARE(w.dialogs.optionsRequests.front().options.fileName(), std::string("clip")); // the video's own
    QVERIFY(!w.dialogs.optionsRequests.front().options.colourMode());
    QVERIFY(w.chooseOptions("clip"));

    ui::RegionPreview* preview = w.preview();
    QCOMPARE(preview->geometry(), w.dialog->videoList().geometry());
    QCOMPARE(preview->windowTitle(), qt(decode_text::previewWindowTitle));
    // The job draws its canvas at the preview's left, beside the fan view's panel.
    QVERIFY(preview->fanViewPanel().width() > 0);
    QCOMPARE(preview->canvasSize(),
             cv::Size(preview->width() - preview->fanViewPanel().width(), preview->height()));

    // The same gestures, given to the rules the preview follows.
    RegionSelection expected;
    QVERIFY(expected.reset(source, preview->canvasSize()));
    const cv::Point start = expected.circleCentre();
    QVERIFY(redAt(preview->shownCanvas(), start.x + expected.circleRadius(), start.y));
    const QPoint from(start.x, start.y);
    const QPoint via = from + QPoint(-30, 10);
    const QPoint to = from + QPoint(-55, 25);
    sendMouse(preview, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    sendMouse(preview, QEvent::MouseMove, via, Qt::NoButton, Qt::LeftButton);
    sendMouse(preview, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    expected.onMouse(mouse_event::leftButtonDown, from.x(), from.y());
    expected.onMouse(mouse_event::move, via.x(), via.y());
    expected.onMouse(mouse_event::leftButtonUp, to.x(), to.y());
    for (int notch = 0; notch < 4; ++notch) {
        sendWheel(preview, to, -120);
        expected.onMouse(mouse_event::wheel, to.x(), to.y(), -120);
    }
    const cv::Point centre = expected.circleCentre();
    const int radius = expected.circleRadius();
    // The 4:3 clip fills the canvas's width, and the first circle's diameter is that width.
    const int firstRadius = preview->canvasSize().width / 2;
    QCOMPARE(radius, std::max(RegionSelection::minRadius, firstRadius - 20));
    // The job has taken the gestures once its picture shows the circle there.
    QTRY_VERIFY_WITH_TIMEOUT(redAt(preview->shownCanvas(), centre.x + radius, centre.y) &&
                                 redAt(preview->shownCanvas(), centre.x, centre.y - radius) &&
                                 !redAt(preview->shownCanvas(), start.x + firstRadius - 1, start.y),
                             5000);

    QTest::mouseClick(w.decodeButton(), Qt::LeftButton);
    QCOMPARE(w.decodeButton()->text(), qt(decode_text::buttonDecoding));
    QTRY_VERIFY(!preview->isVisible());
    const QString finished =
        qt(decode_text::finished) + QStringLiteral("\n\n") +
        QtDecodeUi::madeText(localPath(work / "clip.BIN")) +
        QStringLiteral("\n\nclip.mp3 was made with an earlier video: it is kept as "
                       "clip.mp3.bak, so that no upload sends it with the new clip.BIN.");
    QTRY_VERIFY_WITH_TIMEOUT(w.dialogs.openMessage(finished) != nullptr, 20000);
    // The note came in the last box, not in one of its own.
    QCOMPARE(w.dialogs.shownMessages, QStringList{finished});
    QCOMPARE(w.dialogs.actionsOf(finished),
             (QStringList{QStringLiteral("Preview on fan"), QStringLiteral("Upload")}));
    QCOMPARE(w.decodeButton()->text(), qt(decode_text::buttonIdle));
    QVERIFY(progressShown.count() >= 1);
    QVERIFY(!w.progress()->isVisible());
    QCOMPARE(w.progress()->windowTitle(), qt(decode_text::progressWindowTitle));
    QCOMPARE(test::readFileText(work / "clip.mp3.bak"), std::string("earlier sound"));

    const Region region = expected.toSourceRegion();
    const Region defaultRegion = [&] {
        RegionSelection fresh;
        fresh.reset(source, preview->canvasSize());
        return fresh.toSourceRegion();
    }();
    QVERIFY(!(region == defaultRegion));
    const auto cliDecode = [&](const std::string& name, const Region& circle) {
        const std::string value = std::to_string(circle.centreX) + "," + std::to_string(circle.centreY) +
                                  "," + std::to_string(circle.radius);
        return test::CliProcess({"decode", video.string(), "--name", name, "--type", "0", "--mode",
                                 "colorful", "--region", value, "--output-dir", work.path().string(),
                                 "--no-audio", "--quiet"})
            .finish();
    };
    const auto moved = cliDecode("moved", region);
    QVERIFY2(moved.status == 0, moved.err.c_str());
    const auto centred = cliDecode("centred", defaultRegion);
    QVERIFY2(centred.status == 0, centred.err.c_str());
    const auto bin = test::readFile(work / "clip.BIN");
    QCOMPARE(bin.size() % type0FrameBytes, std::uintmax_t{0});
    QCOMPARE(static_cast<std::int64_t>(bin.size() / type0FrameBytes),
             FrameRateReduction::keptFrames(24.0f, 36));
    QVERIFY(bin == test::readFile(work / "moved.BIN"));
    QVERIFY(bin != test::readFile(work / "centred.BIN"));

    // "Preview on fan" in the box: the new file plays as the fan will show it.
    QVERIFY(w.dialogs.act(finished));
    ui::FanViewPlayer* player = w.dialog->fanViewPlayer();
    QVERIFY(player != nullptr);
    QTRY_VERIFY(player->isVisible());
    QCOMPARE(player->frameCount(), FrameRateReduction::keptFrames(24.0f, 36));
    QVERIFY(player->isPlaying());
    QTRY_VERIFY_WITH_TIMEOUT(player->currentFrame() >= 2, 5000);
    QTRY_VERIFY(w.decodeButton()->isEnabled());

    // The next decode's and the next upload's dialogs open where the video and the new .BIN are.
    QTest::mouseClick(w.control(ControlId::uploadButton), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(w.dialogs.fileRequests.size(), std::size_t{1}, 5000);
    QCOMPARE(w.dialogs.fileRequests.front().question.directory, localPath(work.path()));
    w.dialogs.fileRequests.front().done(std::nullopt);
    w.dialogs.fileRequests.clear();
    QTRY_COMPARE(w.control(ControlId::uploadButton)->text(), qt(upload_text::captionIdle));
    QCOMPARE(QtDecodeUi::fileQuestion().directory, localPath(work.path()));
}

// Stopped while it writes: no new file and no temporary one is left, the earlier outputs are as they
// were, and while the job says so no new one can start; the button is disabled until then.
// Beside the preview, the chosen circle of the current frame as the fan will show it: it follows the
// circle as it is dragged and wheeled, and is exactly the drawing of the .BIN's frame that the
// decode then makes (every frame of the video the same picture, so any frame shown is that frame).
void WindowJobsTest::theFanViewShowsTheCircleAsInspectDrawsTheDecodedFile() {
    Fan fan;
    TempDir work;
    const cv::Size source(160, 120);
    const auto video = work / "still.avi";
    QVERIFY(
        test::writeMjpgVideo(video, 12, 24.0, source, [&](int) { return test::movingPicture(source, 3); }));
    SessionOptions session;
    session.decodeAudio = false;
    DecodeWindow w(fan.port(), std::move(session));
    QTRY_VERIFY_WITH_TIMEOUT(w.listShown(), 10000);
    QVERIFY(w.startDecode(video, "still"));
    ui::RegionPreview* preview = w.preview();
    QVERIFY(!ui::RegionPreview::hintText().isEmpty());

    RegionSelection expected;
    QVERIFY(expected.reset(source, preview->canvasSize()));
    QTRY_VERIFY_WITH_TIMEOUT(!preview->shownFanView().isNull(), 5000);
    QCOMPARE(preview->shownFanViewRegion(), expected.toSourceRegion());
    const QImage centred = preview->shownFanView();
    QCOMPARE(centred.size(), QSize(2 * 128, 2 * 128)); // type 0: 128 pixels a line
    // The view sits in the panel right of the canvas, where the mouse chooses nothing.
    const QRect panel = preview->fanViewPanel();
    QCOMPARE(panel.left(), preview->canvasSize().width);
    QCOMPARE(panel.right(), preview->width() - 1);
    sendMouse(preview, QEvent::MouseButtonPress, panel.center(), Qt::LeftButton, Qt::LeftButton);
    sendMouse(preview, QEvent::MouseButtonRelease, panel.center(), Qt::LeftButton, Qt::NoButton);
    QVERIFY(preview->takePreviewMouseEvents().empty());

    const cv::Point start = expected.circleCentre();
    const QPoint from(start.x, start.y);
    const QPoint to = from + QPoint(-35, 15);
    sendMouse(preview, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    sendMouse(preview, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    expected.onMouse(mouse_event::leftButtonDown, from.x(), from.y());
    expected.onMouse(mouse_event::leftButtonUp, to.x(), to.y());
    for (int notch = 0; notch < 3; ++notch) {
        sendWheel(preview, to, -120);
        expected.onMouse(mouse_event::wheel, to.x(), to.y(), -120);
    }
    const Region chosen = expected.toSourceRegion();
    QTRY_COMPARE_WITH_TIMEOUT(preview->shownFanViewRegion(), chosen, 5000);
    const QImage moved = preview->shownFanView();
    QVERIFY(moved != centred);

    QTest::mouseClick(w.decodeButton(), Qt::LeftButton);
    const QString finished = qt(decode_text::finished) + QStringLiteral("\n\n") +
                             QtDecodeUi::madeText(localPath(work / "still.BIN"));
    QTRY_VERIFY_WITH_TIMEOUT(w.dialogs.openMessage(finished) != nullptr, 20000);
    std::string error;
    const auto bin = BinFile::open(work / "still.BIN", 0, error);
    QVERIFY2(bin && bin->frameCount() > 1, error.c_str());
    for (const std::int64_t frame : {std::int64_t{0}, bin->frameCount() - 1}) {
        QCOMPARE(ui::FanViewPlayer::drawFrame(*bin, frame, error), moved);
    }
    // The next job starts without the last one's view.
    QVERIFY(w.dialogs.dismiss(finished));
    QTRY_VERIFY(w.decodeButton()->isEnabled());
    QTest::mouseClick(w.decodeButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(w.dialogs.fileRequests.size(), std::size_t{1}, 5000);
    QVERIFY(preview->shownFanView().isNull());
    QVERIFY(preview->fanViewPanel().isEmpty());
    w.dialogs.fileRequests.front().done(std::nullopt);
    w.dialogs.fileRequests.clear();
}

void WindowJobsTest::cancellingADecodeLeavesNoFileAndKeepsTheEarlierOnes() {
    test::RefusingPort nobody;
    TempDir work;
    const auto video = work / "long.avi";
    QVERIFY(test::writeMjpgVideo(video, 1200, 24.0, {64, 48}, [](int i) {
        return test::movingPicture({64, 48}, i);
    }));
    test::writeFile(work / "clip.BIN", "earlier frames");
    test::writeFile(work / "clip.mp3", "earlier sound");
    const auto before = work.names();
    DecodeWindow w(nobody.port());
    QVERIFY(w.startDecode(video, "clip"));
    QTest::mouseClick(w.decodeButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(w.progress()->shownFramesDone() > 0, 20000);
    QVERIFY(w.progress()->isVisible());
    const QString ofAll = QStringLiteral(" of %1 frames, ").arg(FrameRateReduction::keptFrames(24.0f, 1200));
    QVERIFY2(w.progress()->progressText().contains(ofAll), qPrintable(w.progress()->progressText()));
    // The progress window is the main window's own: a dialog-typed window over it, which window
    // managers keep above it (X11 gives only such windows WM_TRANSIENT_FOR).
    QCOMPARE(w.progress()->parentWidget(), w.dialog.get());
    QCOMPARE(w.progress()->windowType(), Qt::Dialog);
    QVERIFY(w.progress()->windowHandle() != nullptr);
    QCOMPARE(w.progress()->windowHandle()->transientParent(), w.dialog->windowHandle());
    // The main window's status line says how far the decode is, too.
    QTRY_VERIFY(w.statusLine().contains(ofAll));
    QVERIFY2(w.statusLine().startsWith(QStringLiteral("Decoding: ")), qPrintable(w.statusLine()));
    QTest::mouseClick(w.decodeButton(), Qt::LeftButton);
    QCOMPARE(w.decodeButton()->text(), qt(decode_text::buttonIdle));
    QTRY_VERIFY_WITH_TIMEOUT(w.dialogs.openMessage(qt(decode_text::cancelled)) != nullptr, 10000);
    QVERIFY(!w.progress()->isVisible());
    QVERIFY(!w.statusLine().startsWith(QStringLiteral("Decoding: ")));
    QCOMPARE(work.names(), before);
    QCOMPARE(test::readFileText(work / "clip.BIN"), std::string("earlier frames"));
    QCOMPARE(test::readFileText(work / "clip.mp3"), std::string("earlier sound"));

    // The job waits on its box: no new one starts, by the button or by a drop.
    QVERIFY(!w.decodeButton()->isEnabled());
    QVERIFY(!w.dialog->session().pressDecodeButton());
    QVERIFY(!dragFiles(w.dialog.get(), urlsOf({video}), false));
    QCOMPARE(w.decodeButton()->text(), qt(decode_text::buttonIdle));
    QVERIFY(w.dialogs.dismiss(qt(decode_text::cancelled)));
    QTRY_VERIFY(w.decodeButton()->isEnabled());
    QVERIFY(dragFiles(w.dialog.get(), urlsOf({video}), false));
}

// The options dialog as the user meets it: it starts with the video's base name, and Enter (the
// natural key after the name) chooses the mode chosen last, Colorful the first time. The decode then
// makes NAME.BIN; its "Finished." box names it and offers to upload it, which sends it to the fan.
void WindowJobsTest::enterInTheNameBoxDecodesToTheVideosNameAndTheBoxOffersUpload() {
    QSettings().remove(QStringLiteral("decode/lastMode"));
    Fan fan;
    TempDir work;
    const auto video = work / "Holiday.avi";
    QVERIFY(test::writeMjpgVideo(video, 12, 24.0, {160, 120}, [](int i) {
        return test::movingPicture({160, 120}, i);
    }));
    SessionOptions session;
    session.decodeAudio = false;
    DecodeWindow w(fan.port(), std::move(session));
    QTRY_VERIFY_WITH_TIMEOUT(w.listShown(), 10000);
    QTest::mouseClick(w.decodeButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(w.dialogs.fileRequests.size(), std::size_t{1}, 5000);
    w.dialogs.fileRequests.front().done(QStringList{localPath(video)});
    w.dialogs.fileRequests.clear();
    QTRY_COMPARE_WITH_TIMEOUT(w.dialogs.optionsRequests.size(), std::size_t{1}, 5000);

    // The dialog the program shows, on the options the job gave.
    DecodeOptions options = w.dialogs.optionsRequests.front().options;
    QCOMPARE(options.fileName(), std::string("Holiday"));
    test::RecordingSink refusals;
    {
        DecodeNameDialog dialog(options, refusals, w.dialog.get());
        dialog.show();
        auto* name = findControl<QLineEdit>(dialog, 1101);
        QCOMPARE(name->text(), QStringLiteral("Holiday"));
        name->selectAll();
        test::typeText(name, QStringLiteral("Shop"));
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    QCOMPARE(refusals.messages, QStringList());
    QCOMPARE(options.colourMode(), std::optional(ColourMode::Colorful));
    w.dialogs.optionsRequests.front().done(options);
    w.dialogs.optionsRequests.clear();

    QTRY_VERIFY_WITH_TIMEOUT(w.preview()->isVisible(), 10000);
    QTest::mouseClick(w.decodeButton(), Qt::LeftButton);
    const auto bin = work / "Shop.BIN";
    const QString finished = qt(decode_text::finished) + QStringLiteral("\n\nMade: ") + localPath(bin);
    QTRY_VERIFY_WITH_TIMEOUT(w.dialogs.openMessage(finished) != nullptr, 20000);
    QVERIFY(fs::exists(bin));
    QVERIFY(!fs::exists(work / "Holiday.BIN"));
    QVERIFY(w.dialogs.act(finished, QtDecodeUi::uploadAction()));
    QTRY_VERIFY_WITH_TIMEOUT(w.dialogs.wasShown(qt(upload_text::allUploadedMessage)), 20000);
    const auto listed = [&] {
        for (int row = 0; row < w.rows(); ++row) {
            if (w.cell(row, 3) == QStringLiteral("Shop")) {
                return true;
            }
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(listed(), 10000);
    QSettings().remove(QStringLiteral("decode/lastMode"));
}

// The region preview has a way out: its Cancel button, or Escape wherever the focus is in the window.
// The job ends as a cancel ("Cancle the decoding!") and writes nothing; earlier files stay as they were.
void WindowJobsTest::theRegionPreviewCancelsWithoutWritingAFile_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("Escape") << true;
    QTest::newRow("Cancel") << false;
}

void WindowJobsTest::theRegionPreviewCancelsWithoutWritingAFile() {
    QFETCH(bool, escape);
    test::RefusingPort nobody;
    TempDir work;
    const auto video = work / "clip.avi";
    QVERIFY(test::writeMjpgVideo(video, 48, 24.0, {160, 120}, [](int i) {
        return test::movingPicture({160, 120}, i);
    }));
    QVERIFY(test::addSilentSound(video));
    test::writeFile(work / "clip.BIN", "earlier frames");
    const auto before = work.names();
    DecodeWindow w(nobody.port());
    QVERIFY(w.startDecode(video, "clip"));
    ui::RegionPreview* preview = w.preview();
    QPushButton* cancel = preview->cancelButton();
    QVERIFY(cancel != nullptr && cancel->isVisible());
    QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
    QVERIFY(preview->canvasRect().contains(cancel->geometry()));
    if (escape) {
        w.decodeButton()->setFocus();
        QTest::keyClick(w.decodeButton(), Qt::Key_Escape);
    } else {
        QTest::mouseClick(cancel, Qt::LeftButton);
    }
    QTRY_VERIFY_WITH_TIMEOUT(w.dialogs.openMessage(qt(decode_text::cancelled)) != nullptr, 10000);
    QVERIFY(!preview->isVisible());
    QVERIFY(!w.progress()->isVisible());
    QCOMPARE(w.decodeButton()->text(), qt(decode_text::buttonIdle));
    QCOMPARE(work.names(), before);
    QCOMPARE(test::readFileText(work / "clip.BIN"), std::string("earlier frames"));
    QVERIFY(w.dialogs.dismiss(qt(decode_text::cancelled)));
    QTRY_VERIFY(w.decodeButton()->isEnabled());
    QVERIFY(w.dialog->isVisible()); // Escape never closes the window
}

// Two files, each long enough for the fan's reports to show its row: the row's percentage climbs,
// the caption says the batch can be cancelled, the list repaints at most once a frame, and the batch
// ends with its message and both files on the card.
void WindowJobsTest::twoFilesUploadWithTheirRowsProgress() {
    // Each report sets the row back to 0% (the fan lists the file as it is on the card), so a
    // percentage shows only from one progress refresh (every 4 chunks, 100 ms here) to the next
    // report: at 50 ms between reports a busy machine could delay the window past every one of them.
    Fan fan({"--report-interval", "200"});
    TempDir work;
    const std::uintmax_t size = 24 * 245760;
    test::writeFile(work / "First.BIN", std::string(size, 'a'));
    test::writeFile(work / "Second.BIN", std::string(size, 'b'));
    Window w(fan.port(), talveros::test::slowUploadOptions(std::chrono::milliseconds(25)));
    QTRY_VERIFY_WITH_TIMEOUT(w.listShown(), 10000);

    // Every percentage the list showed beside each name while the batch ran.
    std::map<QString, std::set<int>> seen;
    auto& model = w.dialog->videoList().tableModel();
    QObject::connect(&model, &QAbstractItemModel::dataChanged, &model, [&] {
        for (int row = 0; row < w.rows(); ++row) {
            const QString percent = w.cell(row, 4);
            if (w.cell(row, 1).endsWith(QString::fromUtf8("↑")) && percent.endsWith(u'%')) {
                seen[w.cell(row, 3)].insert(percent.chopped(1).toInt());
            }
        }
    });

    QPushButton* upload = w.control(ControlId::uploadButton);
    QTest::mouseClick(upload, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(w.dialogs.fileRequests.size(), std::size_t{1}, 5000);
    const FileQuestion question = w.dialogs.fileRequests.front().question;
    QCOMPARE(question.title, QStringLiteral("Please select the file to be uploaded!"));
    QCOMPARE(question.filters, (QStringList{QStringLiteral("The file to be uploaded(*.BIN) (*.BIN *.bin)"),
                                            QStringLiteral("All files(*.*) (*)")}));
    QVERIFY(question.multiple);
    const int refreshesBefore = model.refreshes();
    QElapsedTimer clock;
    clock.start();
    w.dialogs.fileRequests.front().done(
        QStringList{localPath(work / "First.BIN"), localPath(work / "Second.BIN")});
    QTRY_COMPARE(upload->text(), qt(upload_text::captionUploading));
    QTRY_VERIFY_WITH_TIMEOUT(w.dialogs.wasShown(qt(upload_text::allUploadedMessage)), 30000);
    const qint64 took = clock.elapsed();
    QCOMPARE(w.dialogs.shownMessages, QStringList{qt(upload_text::allUploadedMessage)});
    QCOMPARE(upload->text(), qt(upload_text::captionIdle));
    const int refreshes = model.refreshes() - refreshesBefore;
    QVERIFY2(refreshes <= took / 16 + 3,
             qPrintable(QStringLiteral("%1 refreshes in %2 ms").arg(refreshes).arg(took)));

    for (const QString& name : {QStringLiteral("First"), QStringLiteral("Second")}) {
        const auto& percents = seen[name];
        QVERIFY2(std::any_of(percents.begin(), percents.end(), [](int p) { return p > 0 && p < 100; }),
                 qPrintable(name));
    }
    QVERIFY(test::waitUntil([&] {
        return fs::exists(fan.dir / "card" / "Second.BIN") &&
               fs::file_size(fan.dir / "card" / "Second.BIN") == size;
    }));
    QCOMPARE(fs::file_size(fan.dir / "card" / "First.BIN"), size);
    w.dialogs.dismissAll();
    QTRY_COMPARE_WITH_TIMEOUT(w.rows(), 5, 10000);
}

// A press during the batch asks for nothing and shows nothing; the file stops at once and the batch
// says it was cancelled. The fan keeps no copy.
void WindowJobsTest::cancellingAnUploadStopsItAfterTheChunkUnderWay() {
    Fan fan;
    TempDir work;
    const std::uintmax_t size = 40 * 245760;
    test::writeFile(work / "Long.BIN", std::string(size, 'l'));
    Window w(fan.port(), talveros::test::slowUploadOptions(std::chrono::milliseconds(25)));
    QTRY_VERIFY_WITH_TIMEOUT(w.connected(), 10000);
    QPushButton* upload = w.control(ControlId::uploadButton);
    QTest::mouseClick(upload, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(w.dialogs.fileRequests.size(), std::size_t{1}, 5000);
    w.dialogs.fileRequests.front().done(QStringList{localPath(work / "Long.BIN")});
    QTRY_VERIFY_WITH_TIMEOUT(fan.count("Long.BIN: receiving") == 1, 10000);
    QTest::qWait(150);
    QTest::mouseClick(upload, Qt::LeftButton);
    QCOMPARE(upload->text(), qt(upload_text::captionUploading));
    QTRY_VERIFY_WITH_TIMEOUT(w.dialogs.wasShown(QStringLiteral("Cancle uploding!")), 10000);
    QCOMPARE(w.dialogs.shownMessages, QStringList{QStringLiteral("Cancle uploding!")});
    QCOMPARE(upload->text(), qt(upload_text::captionIdle));
    QTRY_VERIFY_WITH_TIMEOUT(fan.count("Long.BIN: interrupted, nothing kept") == 1, 5000);
    QVERIFY(!fs::exists(fan.dir / "card" / "Long.BIN"));
}

// What the host knows about a file it cannot send comes in the closing message, the reason on a line
// of its own (not a control symbol).
void WindowJobsTest::aFailingFileIsToldWithItsReasonOnALineOfItsOwn() {
    Fan fan;
    TempDir work;
    Window w(fan.port());
    QTRY_VERIFY_WITH_TIMEOUT(w.connected(), 10000);
    QTest::mouseClick(w.control(ControlId::uploadButton), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(w.dialogs.fileRequests.size(), std::size_t{1}, 5000);
    const fs::path gone = work / "Gone <b>.BIN";
    w.dialogs.fileRequests.front().done(QStringList{localPath(gone)});
    QTRY_COMPARE_WITH_TIMEOUT(w.dialogs.shownMessages.size(), qsizetype{1}, 10000);
    QCOMPARE(w.dialogs.shownMessages.front(), QStringLiteral("Failed to open the file!\n") + localPath(gone) +
                                                  QStringLiteral(": No such file or directory"));
}

// While the sound companion goes the batch cannot be cancelled: the caption says it is locked, a
// press says why, and the batch goes on. The fan stops reading the companion half way, so it stays
// locked until the window closes, which still takes less than two seconds.
void WindowJobsTest::theSoundCompanionCannotBeCancelled() {
    Fan fan({"--audio", "--fault", "stall-upload-after=2000000"});
    TempDir work;
    writeBin(work / "Song.BIN", 2);
    test::writeFile(work / "Song.mp3", std::string(32 << 20, 's'));
    SessionOptions session;
    session.uploadLimits.connectDelay = std::chrono::milliseconds(20);
    Window w(fan.port(), std::move(session));
    QTRY_VERIFY_WITH_TIMEOUT(w.connected(), 10000);
    QPushButton* upload = w.control(ControlId::uploadButton);
    QTest::mouseClick(upload, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(w.dialogs.fileRequests.size(), std::size_t{1}, 5000);
    w.dialogs.fileRequests.front().done(QStringList{localPath(work / "Song.BIN")});
    QTRY_COMPARE_WITH_TIMEOUT(upload->text(), qt(upload_text::captionLocked), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(fan.count("stall-upload-after") == 1, 20000);
    QVERIFY(w.dialog->session().state().upload.uploadingAudio);

    QTest::mouseClick(upload, Qt::LeftButton);
    QCOMPARE(w.dialogs.shownMessages, QStringList{qt(upload_text::lockedMessage)});
    QVERIFY(!w.dialog->session().state().upload.uploadCancelRequested);
    QTest::qWait(300);
    QCOMPARE(upload->text(), qt(upload_text::captionLocked));
    QVERIFY(w.dialog->session().uploadRunning());

    const qint64 took = w.closeTimed();
    QVERIFY2(took < 2000, qPrintable(QStringLiteral("%1 ms").arg(took)));
    QVERIFY(!w.dialog->session().uploadRunning());
    QCOMPARE(test::readFile(work / "Song.mp3").size(), std::size_t{32 << 20});
}

// A .BIN dropped with its .mp3 goes as the upload button's batch goes, without a file dialog; a
// video dropped starts a decode at its options dialog. Drops that mean nothing are refused, and so
// is a second decode while one runs.
void WindowJobsTest::droppedFilesAreUploadedOrDecoded() {
    Fan fan;
    TempDir work;
    writeBin(work / "Dropped.BIN", 2);
    test::writeFile(work / "Dropped.mp3", "sound");
    const auto video = work / "clip.avi";
    QVERIFY(test::writeMjpgVideo(video, 6, 12.0, {64, 48}, [](int i) {
        return test::movingPicture({64, 48}, i);
    }));
    DecodeWindow w(fan.port());
    QTRY_VERIFY_WITH_TIMEOUT(w.listShown(), 10000);

    QVERIFY(!dragFiles(w.dialog.get(), {QUrl(QStringLiteral("https://example.invalid/clip.avi"))}, false));
    QVERIFY(!dragFiles(w.dialog.get(), urlsOf({work.path()}), false));
    QVERIFY(!dragFiles(w.dialog.get(), urlsOf({work / "Dropped.BIN", video}), false));

    QVERIFY(dragFiles(w.dialog.get(), urlsOf({work / "Dropped.BIN", work / "Dropped.mp3"}), true));
    QTRY_VERIFY_WITH_TIMEOUT(w.dialogs.wasShown(qt(upload_text::allUploadedMessage)), 20000);
    QVERIFY(w.dialogs.fileRequests.empty());
    QVERIFY(test::waitUntil([&] { return fs::exists(fan.dir / "card" / "Dropped.BIN"); }));
    QCOMPARE(fs::file_size(fan.dir / "card" / "Dropped.BIN"), 2 * type0FrameBytes);
    QVERIFY(!fs::exists(fan.dir / "card" / "Dropped.mp3")); // this fan plays no sound
    w.dialogs.dismissAll();

    QVERIFY(dragFiles(w.dialog.get(), urlsOf({video}), true));
    QTRY_COMPARE_WITH_TIMEOUT(w.dialogs.optionsRequests.size(), std::size_t{1}, 5000);
    QVERIFY(w.dialogs.fileRequests.empty());
    QCOMPARE(w.decodeButton()->text(), qt(decode_text::buttonSelectingRegion));
    QVERIFY(!dragFiles(w.dialog.get(), urlsOf({video}), false)); // a job runs
    w.dialogs.optionsRequests.front().done(DecodeOptions());     // closed without a mode
    QTRY_VERIFY_WITH_TIMEOUT(w.dialogs.wasShown(qt(decode_text::optionsCancelled)), 5000);
    QCOMPARE(w.decodeButton()->text(), qt(decode_text::buttonIdle));
}

// "Preview on fan..." in the context menu: a .BIN chosen in its dialog plays at 12 frames a second
// as the fan shows it; frame N is the picture `talveros-cli inspect --frame N` draws. A file the
// player cannot read is said in a box.
void WindowJobsTest::previewOnFanPlaysAFileAsInspectDrawsIt() {
    test::RefusingPort nobody;
    TempDir work;
    writeBin(work / "Show.BIN", 4);
    test::writeFile(work / "Broken.BIN", std::string(1000, 'x'));
    Window w(nobody.port());
    QAction* entry = w.dialog->windowMenu().actions().back();
    QCOMPARE(entry->text(), QStringLiteral("Preview on fan..."));
    entry->trigger();
    QCOMPARE(w.dialogs.fileRequests.size(), std::size_t{1});
    const FileQuestion question = w.dialogs.fileRequests.front().question;
    QCOMPARE(question.title, QStringLiteral("Please select the file to be previewed"));
    QCOMPARE(question.filters.front(), QStringLiteral("Fan videos(*.BIN) (*.BIN *.bin)"));
    w.dialogs.fileRequests.front().done(QStringList{localPath(work / "Show.BIN")});
    w.dialogs.fileRequests.clear();

    ui::FanViewPlayer* player = w.dialog->fanViewPlayer();
    QVERIFY(player != nullptr);
    QVERIFY(player->isVisible());
    QCOMPARE(player->frameCount(), std::int64_t{4});
    QVERIFY(player->isPlaying());
    QElapsedTimer clock;
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(player->currentFrame() == 3, 5000);
    QVERIFY2(clock.elapsed() >= 200, qPrintable(QString::number(clock.elapsed()))); // 3 frames at 12 a second
    player->pause();
    for (const int n : {2, 0}) {
        player->showFrame(n);
        QTRY_COMPARE(player->currentFrame(), std::int64_t{n});
        const auto png = work / ("frame" + std::to_string(n) + ".png");
        const auto run = test::CliProcess({"inspect", (work / "Show.BIN").string(), "--type", "0", "--frame",
                                           std::to_string(n), "--png", png.string()})
                             .finish();
        QVERIFY2(run.status == 0, run.err.c_str());
        const cv::Mat inspected = cv::imread(png.string(), cv::IMREAD_COLOR);
        QCOMPARE(player->currentImage().size(), QSize(inspected.cols, inspected.rows));
        bool same = true;
        for (int y = 0; y < inspected.rows && same; ++y) {
            for (int x = 0; x < inspected.cols && same; ++x) {
                const auto bgr = inspected.at<cv::Vec3b>(y, x);
                same = player->currentImage().pixel(x, y) == qRgb(bgr[2], bgr[1], bgr[0]);
            }
        }
        QVERIFY2(same, qPrintable(QStringLiteral("frame %1").arg(n)));
    }

    entry->trigger();
    QCOMPARE(w.dialogs.fileRequests.front().question.directory, localPath(work.path()));
    w.dialogs.fileRequests.front().done(QStringList{localPath(work / "Broken.BIN")});
    QCOMPARE(w.dialogs.shownMessages.size(), qsizetype{1});
    QVERIFY2(
        w.dialogs.shownMessages.front().contains(QStringLiteral("not a whole number of frames of type 0")),
        qPrintable(w.dialogs.shownMessages.front()));
    QVERIFY(!player->isVisible());
}

void WindowJobsTest::closingDuringAJobEndsItWithinTwoSeconds_data() {
    QTest::addColumn<QString>("job");
    QTest::newRow("choosing the region") << "preview";
    QTest::newRow("decoding, with ffmpeg making the sound") << "decoding";
    QTest::newRow("uploading") << "uploading";
}

// Closing ends every job at once: the window is gone within two seconds, the job's temporary files
// with it, and every file that was there before is as it was.
void WindowJobsTest::closingDuringAJobEndsItWithinTwoSeconds() {
    QFETCH(QString, job);
    Fan fan;
    TempDir work;
    const auto video = work / "long.avi";
    if (job != "uploading") {
        QVERIFY(test::writeClipWithSound(video, 40.0, {64, 48}, 24));
    }
    test::writeFile(work / "clip.BIN", "earlier frames");
    test::writeFile(work / "clip.mp3", "earlier sound");
    test::writeFile(work / "Long.BIN", std::string(40 * 245760, 'l'));
    const auto before = work.names();
    DecodeWindow w(fan.port(), talveros::test::slowUploadOptions(std::chrono::milliseconds(25)));
    QTRY_VERIFY_WITH_TIMEOUT(w.connected(), 10000);
    QSignalSpy closed(w.dialog.get(), &MainWindow::windowClosed);
    if (job == "uploading") {
        QTest::mouseClick(w.control(ControlId::uploadButton), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(w.dialogs.fileRequests.size(), std::size_t{1}, 5000);
        w.dialogs.fileRequests.front().done(QStringList{localPath(work / "Long.BIN")});
        QTRY_VERIFY_WITH_TIMEOUT(fan.count("Long.BIN: receiving") == 1, 10000);
        QTest::qWait(200);
    } else {
        QVERIFY(w.startDecode(video, "clip"));
        if (job == "decoding") {
            QTest::mouseClick(w.decodeButton(), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(w.progress()->shownFramesDone() > 0, 20000);
        }
    }
    const qint64 took = w.closeTimed();
    QVERIFY2(took < 2000, qPrintable(QStringLiteral("%1 ms").arg(took)));
    QCOMPARE(closed.size(), 1);
    QVERIFY(!w.dialog->session().decodeRunning() && !w.dialog->session().uploadRunning());
    QCOMPARE(work.names(), before);
    QCOMPARE(test::readFileText(work / "clip.BIN"), std::string("earlier frames"));
    QCOMPARE(test::readFileText(work / "clip.mp3"), std::string("earlier sound"));
}

QTEST_MAIN(WindowJobsTest)
#include "window_jobs_test.moc"
