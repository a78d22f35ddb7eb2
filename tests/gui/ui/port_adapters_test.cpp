// The Qt adapters of the ports: what a worker's call becomes on the UI thread, that each worker waits
// for its own answer only, that nothing waits on the UI thread, and that closing the gate releases
// every waiting worker.
#include "dialog_service_double.h"
#include "gui/temporary_settings.h"
#include "ui/control_id.h"
#include "ui/decode_progress_window.h"
#include "ui/qt_decode_ui.h"
#include "ui/qt_host_ui.h"
#include "ui/qt_session_events.h"
#include "ui/qt_upload_ui.h"
#include "ui/region_preview.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <opencv2/core.hpp>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

using namespace talveros;
using talveros::test::DialogServiceDouble;

namespace {

// A worker thread that runs one port call and says when it has returned. A test that fails while
// the worker still waits closes the gate, so the thread can be joined.
class Worker {
public:
    Worker(std::shared_ptr<PortGate> gate, std::function<void()> call)
        : gate_(std::move(gate)), thread_([this, call = std::move(call)] {
              call();
              returned_ = true;
          }) {}
    ~Worker() {
        if (!returned_) {
            gate_->close();
        }
        thread_.join();
    }
    bool returned() const { return returned_; }

private:
    std::shared_ptr<PortGate> gate_;
    std::atomic<bool> returned_{false};
    std::thread thread_;
};

struct Fixture {
    QWidget window;
    ui::RegionPreview* preview = new ui::RegionPreview(&window);
    ui::DecodeProgressWindow* progress = new ui::DecodeProgressWindow(&window);
    DialogServiceDouble dialogs;
    std::shared_ptr<PortGate> gate = std::make_shared<PortGate>();
    QtHostUi host{window, dialogs, gate};
    QtUploadUi upload{window, dialogs, gate};
    QtDecodeUi decode{window, dialogs, gate, *preview, *progress};
};

} // namespace

class PortAdaptersTest : public QObject {
    Q_OBJECT
    talveros::test::TemporarySettings settings_; // the file dialogs remember their folders there

private slots:
    void eachWorkerWaitsForItsOwnBox_data();
    void eachWorkerWaitsForItsOwnBox();
    void aMessageOnTheUiThreadDoesNotWait();
    void captionsAndStatusFromAWorkerArriveOnTheUiThread();
    void closingTheGateReleasesEveryWaitingWorker();
    void theWifiAnswerReachesTheWorker();
    void fileChoicesBecomePathsOrNothing();
    void theJobsPicturesGoToThePreviewAndTheProgressWindow();
    void aMissingSoundCompanionIsSaidWithoutWaiting();
};

void PortAdaptersTest::eachWorkerWaitsForItsOwnBox_data() {
    QTest::addColumn<bool>("firstClosesFirst");
    QTest::newRow("closed in the order shown") << true;
    QTest::newRow("closed in the other order") << false;
}

// Two workers (the connection thread's "Lost connection!" and the upload's closing message, say)
// each wait for their own box; closing one releases that worker only, whichever is closed first.
void PortAdaptersTest::eachWorkerWaitsForItsOwnBox() {
    QFETCH(bool, firstClosesFirst);
    Fixture f;
    Worker first(f.gate, [&] { f.host.message("first"); });
    QTRY_COMPARE(f.dialogs.openMessages.size(), std::size_t{1});
    Worker second(f.gate, [&] { f.upload.message("second"); });
    QTRY_COMPARE(f.dialogs.openMessages.size(), std::size_t{2});

    Worker& released = firstClosesFirst ? first : second;
    Worker& waiting = firstClosesFirst ? second : first;
    QVERIFY(f.dialogs.dismiss(firstClosesFirst ? "first" : "second"));
    QTRY_VERIFY(released.returned());
    QTest::qWait(100);
    QVERIFY(!waiting.returned());
    f.dialogs.dismissAll();
    QTRY_VERIFY(waiting.returned());
}

void PortAdaptersTest::aMessageOnTheUiThreadDoesNotWait() {
    Fixture f;
    f.host.message("Unconnected!");
    f.upload.message("Not connected to the device network,unable to upload!");
    f.decode.message("Finished.");
    QCOMPARE(f.dialogs.openMessages.size(), std::size_t{3});
    // The calls that must be answered never run on the UI thread: they answer "nothing".
    QVERIFY(!f.host.editWifi("864213579"));
    QVERIFY(!f.upload.chooseFiles());
    QVERIFY(!f.decode.chooseSourceFile());
    QVERIFY(f.dialogs.wifiRequests.empty() && f.dialogs.fileRequests.empty());
}

void PortAdaptersTest::captionsAndStatusFromAWorkerArriveOnTheUiThread() {
    Fixture f;
    QtSessionEvents events;
    QThread* uiThread = QThread::currentThread();
    QThread* linkThread = nullptr;
    std::optional<LinkEvent> link;
    bool listReport = false;
    QString uploadCaption;
    QObject::connect(&events, &QtSessionEvents::linkEvent, &f.window, [&](LinkEvent event) {
        linkThread = QThread::currentThread();
        link = event;
    });
    QObject::connect(&events, &QtSessionEvents::listReport, &f.window, [&] { listReport = true; });
    QObject::connect(&f.upload, &QtUploadUi::captionChanged, &f.window,
                     [&](const QString& text) { uploadCaption = text; });
    {
        Worker worker(f.gate, [&] {
            static_cast<SessionObserver&>(events).linkChanged(LinkEvent::connected);
            static_cast<SessionObserver&>(events).listChanged();
            f.upload.setUploadCaption("传输锁定");
        });
        QTRY_VERIFY(worker.returned()); // none of these waits for the UI thread
    }
    QTRY_VERIFY(link.has_value());
    QCOMPARE(*link, LinkEvent::connected);
    QCOMPARE(linkThread, uiThread);
    QTRY_VERIFY(listReport);
    QCOMPARE(uploadCaption, QString::fromUtf8("传输锁定"));
}

void PortAdaptersTest::closingTheGateReleasesEveryWaitingWorker() {
    Fixture f;
    std::optional<WifiSettings> wifi{WifiSettings{"x", "y"}};
    std::optional<std::vector<std::string>> files{std::vector<std::string>{"x"}};
    std::optional<std::filesystem::path> source{"x"};
    DecodeOptions options;
    Worker message(f.gate, [&] { f.host.message("Lost connection!"); });
    Worker dialog(f.gate, [&] { wifi = f.host.editWifi("864213579"); });
    Worker upload(f.gate, [&] { files = f.upload.chooseFiles(); });
    Worker decode(f.gate, [&] { source = f.decode.chooseSourceFile(); });
    Worker decodeOptions(f.gate, [&] { f.decode.editDecodeOptions(options); });
    QTRY_VERIFY(f.dialogs.openMessages.size() == 1 && f.dialogs.wifiRequests.size() == 1 &&
                f.dialogs.fileRequests.size() == 2 && f.dialogs.optionsRequests.size() == 1);
    f.gate->close();
    QTRY_VERIFY(message.returned() && dialog.returned() && upload.returned() && decode.returned() &&
                decodeOptions.returned());
    QVERIFY(!wifi && !files && !source);
    // An answer that comes after the release changes nothing.
    f.dialogs.wifiRequests.front().done(WifiSettings{"late", "late"});
    f.dialogs.dismissAll();

    // Once closed, a new call neither waits nor shows anything.
    const auto shown = f.dialogs.shownMessages.size();
    Worker late(f.gate, [&] { f.host.message("later"); });
    QTRY_VERIFY(late.returned());
    // Whatever the call handed to the UI thread was posted before it returned: a call posted now
    // runs after it.
    bool after = false;
    QMetaObject::invokeMethod(
        &f.host, [&] { after = true; }, Qt::QueuedConnection);
    QTRY_VERIFY(after);
    QCOMPARE(f.dialogs.shownMessages.size(), shown);
}

void PortAdaptersTest::theWifiAnswerReachesTheWorker() {
    Fixture f;
    std::optional<WifiSettings> answered;
    std::optional<WifiSettings> cancelled{WifiSettings{"x", "y"}};
    {
        Worker worker(f.gate, [&] { answered = f.host.editWifi("secret99"); });
        QTRY_COMPARE(f.dialogs.wifiRequests.size(), std::size_t{1});
        QCOMPARE(f.dialogs.wifiRequests.front().currentPassword, std::string("secret99"));
        f.dialogs.wifiRequests.front().done(WifiSettings{"NewName01", "NewPass0123"});
        QTRY_VERIFY(worker.returned());
    }
    QVERIFY(answered);
    QCOMPARE(answered->name, std::string("NewName01"));
    QCOMPARE(answered->password, std::string("NewPass0123"));
    {
        Worker worker(f.gate, [&] { cancelled = f.host.editWifi("secret99"); });
        QTRY_COMPARE(f.dialogs.wifiRequests.size(), std::size_t{2});
        f.dialogs.wifiRequests.back().done(std::nullopt);
        QTRY_VERIFY(worker.returned());
    }
    QVERIFY(!cancelled);
}

void PortAdaptersTest::fileChoicesBecomePathsOrNothing() {
    Fixture f;
    std::optional<std::vector<std::string>> files;
    {
        Worker worker(f.gate, [&] { files = f.upload.chooseFiles(); });
        QTRY_COMPARE(f.dialogs.fileRequests.size(), std::size_t{1});
        const FileQuestion& question = f.dialogs.fileRequests.front().question;
        QCOMPARE(question.title, QStringLiteral("Please select the file to be uploaded!"));
        QVERIFY(question.multiple);
        QCOMPARE(question.filters,
                 (QStringList{QStringLiteral("The file to be uploaded(*.BIN) (*.BIN *.bin)"),
                              QStringLiteral("All files(*.*) (*)")}));
        f.dialogs.fileRequests.front().done(
            QStringList{QStringLiteral("/tmp/a.BIN"), QString::fromUtf8("/tmp/生日快乐.BIN")});
        QTRY_VERIFY(worker.returned());
    }
    QVERIFY(files);
    QCOMPARE(*files, (std::vector<std::string>{"/tmp/a.BIN", "/tmp/生日快乐.BIN"}));

    std::optional<std::filesystem::path> source{"x"};
    {
        Worker worker(f.gate, [&] { source = f.decode.chooseSourceFile(); });
        QTRY_COMPARE(f.dialogs.fileRequests.size(), std::size_t{2});
        const FileQuestion& question = f.dialogs.fileRequests.back().question;
        QCOMPARE(question.title, QStringLiteral("Please select the file to be decoded"));
        QVERIFY(question.multiple); // several go to the window's queue
        QCOMPARE(question.filters, QStringList{QStringLiteral("The file to be decoded All Files(*.*) (*)")});
        f.dialogs.fileRequests.back().done(std::nullopt);
        QTRY_VERIFY(worker.returned());
    }
    QVERIFY(!source);

    // Several chosen: the job gets none, the window gets them all.
    QSignalSpy several(&f.decode, &QtDecodeUi::severalVideosChosen);
    source = std::filesystem::path("x");
    {
        Worker worker(f.gate, [&] { source = f.decode.chooseSourceFile(); });
        QTRY_COMPARE(f.dialogs.fileRequests.size(), std::size_t{3});
        f.dialogs.fileRequests.back().done(
            QStringList{QStringLiteral("/tmp/a.mp4"), QStringLiteral("/tmp/b.avi")});
        QTRY_VERIFY(worker.returned());
    }
    QVERIFY(!source);
    QTRY_COMPARE(several.size(), 1);
    QCOMPARE(several.front().front().toStringList(),
             (QStringList{QStringLiteral("/tmp/a.mp4"), QStringLiteral("/tmp/b.avi")}));
}

// The decode thread's pictures go straight to the widgets that show them (each copies and paces
// them itself); the first canvas of a job announces the preview once.
void PortAdaptersTest::theJobsPicturesGoToThePreviewAndTheProgressWindow() {
    Fixture f;
    f.window.resize(700, 500);
    f.preview->setGeometry(10, 10, 64, 48);
    f.window.show();
    QSignalSpy started(&f.decode, &QtDecodeUi::previewStarted);
    f.decode.rearmPreview();
    cv::Size canvasSize;
    {
        Worker worker(f.gate, [&] {
            canvasSize = f.decode.previewCanvasSize();
            cv::Mat canvas(48, 64, CV_8UC3, cv::Scalar(255, 0, 0)); // blue
            for (int i = 0; i < 50; ++i) {
                f.decode.showPreview(canvas);
            }
            canvas.setTo(cv::Scalar(0, 0, 0));
            cv::Mat frame(120, 160, CV_8UC3, cv::Scalar(0, 0, 255)); // red
            f.decode.showProgress(frame, 3, 36);
        });
        QTRY_VERIFY(worker.returned());
    }
    QCOMPARE(canvasSize, cv::Size(64, 48));
    QTRY_COMPARE(started.size(), 1);
    QTRY_VERIFY(!f.preview->shownCanvas().isNull());
    QCOMPARE(f.preview->shownCanvas().pixelColor(5, 5), QColor(0, 0, 255));
    QTRY_COMPARE(f.progress->shownFramesDone(), std::int64_t{3});
    QCOMPARE(f.progress->shownExpectedTotal(), std::int64_t{36});

    // Mouse events over the preview wait there until the job takes them.
    QTest::mousePress(f.preview, Qt::LeftButton, {}, QPoint(20, 30));
    std::vector<PreviewMouseEvent> taken;
    {
        Worker worker(f.gate, [&] { taken = f.decode.takePreviewMouseEvents(); });
        QTRY_VERIFY(worker.returned());
    }
    QCOMPARE(taken.size(), std::size_t{1});
    QCOMPARE(taken[0].x, 20);
    QCOMPARE(taken[0].y, 30);
}

void PortAdaptersTest::aMissingSoundCompanionIsSaidWithoutWaiting() {
    Fixture f;
    {
        Worker worker(f.gate, [&] { f.decode.audioCompanionMissing("ffmpeg was not found"); });
        QTRY_VERIFY(worker.returned());
    }
    QTRY_COMPARE(f.dialogs.shownMessages.size(), 1);
    QVERIFY(f.dialogs.shownMessages.front().contains(QStringLiteral("ffmpeg was not found")));
}

QTEST_MAIN(PortAdaptersTest)
#include "port_adapters_test.moc"
