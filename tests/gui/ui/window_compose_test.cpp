// "Compose from pictures..." through the window on the emulated fan: the menu entry and dropped
// pictures open the compose dialog; Compose writes beside the first picture what `talveros-cli
// compose` writes and offers to upload it; a composition the composer refuses disables Compose with the
// reason; closing the window ends a compose without a trace; the live view plays what spins.
#include "e2e/cli_process.h"
#include "gui/temporary_settings.h"
#include "main_window_fixture.h"
#include "ui/close_question.h"
#include "ui/compose_dialog.h"
#include "ui/compose_live_view.h"
#include "upload/upload_texts.h"
#include "window_gestures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QSpinBox>
#include <QTest>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

using namespace talveros;
using talveros::test::dropFiles;
using talveros::test::Fan;
using talveros::test::qt;
using talveros::test::TempDir;
using talveros::test::Window;
namespace fs = std::filesystem;

namespace {

constexpr std::int64_t type0FrameBytes = 1024 * 128 * 3;

// A picture that looks different turned any way: a bar from the centre to the right edge, on black.
fs::path writeBar(const fs::path& path) {
    cv::Mat picture = cv::Mat::zeros(200, 200, CV_8UC3);
    cv::rectangle(picture, {100, 94}, {199, 106}, cv::Scalar(0, 200, 255), cv::FILLED);
    if (!cv::imwrite(path.string(), picture)) {
        qWarning("cannot write %s", path.c_str());
    }
    return path;
}

struct ComposeWindow : Window {
    using Window::Window;

    ui::ComposeDialog* compose() const { return dialog->composeDialog(); }
    // The dialog has prepared what it shows: Compose is enabled, or a reason says why not.
    bool settled() const {
        return compose() != nullptr &&
               (compose()->composeButton().isEnabled() || !compose()->reasonLabel().text().isEmpty());
    }
    bool ready() const { return compose() != nullptr && compose()->composeButton().isEnabled(); }
};

QAction* composeEntry(MainWindow& window) {
    for (QAction* action : window.windowMenu().actions()) {
        if (action->text() == QStringLiteral("Compose from pictures...")) {
            return action;
        }
    }
    return nullptr;
}

} // namespace

class WindowComposeTest : public QObject {
    Q_OBJECT
    test::TemporarySettings settings_;

private slots:
    void theMenuEntryOpensTheDialog();
    void droppedPicturesOpenTheDialogWithThem();
    void composeWritesWhatTheCliWritesBesideTheFirstPictureAndOffersUpload();
    void aRefusedSpecDisablesComposeWithTheReason();
    void stopOrClosingTheWindowEndsAComposeAndLeavesNoTemporary();
    void theLiveViewPlaysASpinningPictureAndHoldsAStillOne();
};

// The window's menu has the entry; it opens the dialog empty, with nothing to compose yet.
void WindowComposeTest::theMenuEntryOpensTheDialog() {
    test::RefusingPort nobody;
    ComposeWindow w(nobody.port());
    QAction* entry = composeEntry(*w.dialog);
    QVERIFY(entry != nullptr);
    QVERIFY(w.compose() == nullptr);
    entry->trigger();
    QVERIFY(w.compose() != nullptr);
    QVERIFY(w.compose()->isVisible());
    QCOMPARE(w.compose()->windowTitle(), QStringLiteral("Compose from pictures"));
    QCOMPARE(w.compose()->pictureList().count(), 0);
    QTRY_VERIFY(w.settled());
    QVERIFY(!w.compose()->composeButton().isEnabled());
    QCOMPARE(w.compose()->reasonLabel().text(), QStringLiteral("Add a picture, or tick Text and type one."));
}

// One picture dropped is a picture layer written beside it; several are a slideshow in the order
// dropped; a picture with a video means nothing. Dropped while the dialog is open, pictures are
// added to it.
void WindowComposeTest::droppedPicturesOpenTheDialogWithThem() {
    test::RefusingPort nobody;
    TempDir work;
    const auto logo = writeBar(work / "logo.png");
    const auto shoe = writeBar(work / "shoe.jpg");
    test::writeFile(work / "clip.avi", "not looked at");
    ComposeWindow w(nobody.port());

    QVERIFY(!dropFiles(w.dialog.get(), {logo, work / "clip.avi"}));
    QVERIFY(w.compose() == nullptr);
    QVERIFY(dropFiles(w.dialog.get(), {logo}));
    QVERIFY(w.compose() != nullptr && w.compose()->isVisible());
    ComposeRequest request = w.compose()->request();
    QCOMPARE(request.composition.layers.size(), std::size_t{1});
    QCOMPARE(request.composition.layers[0].kind, compose::Layer::Kind::Picture);
    QCOMPARE(request.composition.layers[0].pictures, std::vector<fs::path>{logo});
    QCOMPARE(request.output, work / "logo.BIN");
    QTRY_VERIFY(w.ready());

    w.compose()->hide();
    QVERIFY(dropFiles(w.dialog.get(), {shoe, logo}));
    QVERIFY(w.compose()->slideshow().isChecked());
    request = w.compose()->request();
    QCOMPARE(request.composition.layers.size(), std::size_t{1});
    QCOMPARE(request.composition.layers[0].kind, compose::Layer::Kind::Slideshow);
    QCOMPARE(request.composition.layers[0].pictures, (std::vector<fs::path>{shoe, logo}));
    QCOMPARE(request.output, work / "shoe.BIN");

    QVERIFY(dropFiles(w.dialog.get(), {logo}));
    QCOMPARE(w.compose()->pictureList().count(), 3);
    QCOMPARE(w.compose()->request().composition.layers[0].pictures,
             (std::vector<fs::path>{shoe, logo, logo}));
}

// A spinning picture composed for 1 s: the .BIN beside it holds 12 frames of the type in force, byte
// for byte what talveros-cli compose makes of the same layers, and nothing else is left beside it.
// The box offers the upload, which sends the file to the fan.
void WindowComposeTest::composeWritesWhatTheCliWritesBesideTheFirstPictureAndOffersUpload() {
    Fan fan;
    TempDir work;
    const auto bar = writeBar(work / "bar.png");
    ComposeWindow w(fan.port());
    QTRY_VERIFY_WITH_TIMEOUT(w.listShown(), 10000);
    QVERIFY(dropFiles(w.dialog.get(), {bar}));
    ui::ComposeDialog& d = *w.compose();
    d.seconds().setValue(1.0);
    d.spin().setValue(1.0);
    d.mode().setCurrentIndex(2); // Highlight
    QTRY_VERIFY(w.ready());
    QVERIFY(d.compose());
    QVERIFY(!d.composeButton().isEnabled());
    QCOMPARE(d.closeButton().text(), QStringLiteral("Stop"));

    QTRY_VERIFY_WITH_TIMEOUT(!w.dialogs.openMessages.empty(), 30000);
    const auto& box = w.dialogs.openMessages.front();
    QCOMPARE(box.text, QStringLiteral("Made bar.BIN: 12 frames (1 s) for fan type 0."));
    QCOMPARE(box.action, QStringLiteral("Upload"));
    QCOMPARE(d.closeButton().text(), QStringLiteral("Close"));
    QCOMPARE(work.names(), (std::set<std::string>{"bar.png", "bar.BIN"}));
    const auto made = test::readFile(work / "bar.BIN");
    QCOMPARE(static_cast<std::int64_t>(made.size()), 12 * type0FrameBytes);

    const TempDir cli;
    const auto run = test::CliProcess({"--host", "127.0.0.1", "compose", (cli / "bar.BIN").string(), "--type",
                                       "0", "--mode", "highlight", "--seconds", "1", "--picture",
                                       bar.string(), "--spin", "1", "--quiet"})
                         .finish();
    QVERIFY2(run.status == 0, run.err.c_str());
    QVERIFY(made == test::readFile(cli / "bar.BIN"));

    const QString boxText = box.text;
    QVERIFY(w.dialogs.act(boxText));
    QTRY_VERIFY_WITH_TIMEOUT(w.dialogs.wasShown(qt(upload_text::allUploadedMessage)), 30000);
    QCOMPARE(test::readFile(fan.dir / "card" / "bar.BIN"), made);
}

// What the composer refuses, the dialog says under the layers in the composer's words, with Compose
// disabled; so for an output the fan cannot take. Mended, Compose is enabled again.
void WindowComposeTest::aRefusedSpecDisablesComposeWithTheReason() {
    test::RefusingPort nobody;
    TempDir work;
    const auto bar = writeBar(work / "bar.png");
    const struct Case {
        const char* name;
        std::function<void(ui::ComposeDialog&)> spoil;
        QString reason; // how the reason starts
        std::function<void(ui::ComposeDialog&)> mend;
    } cases[] = {
        {"a picture gone since it was dropped",
         [&](ui::ComposeDialog& d) {
             fs::copy_file(bar, work / "gone.png");
             d.addPictures({work / "gone.png"});
             fs::remove(work / "gone.png");
             d.spin().setValue(0.5);
         },
         QString::fromStdString("cannot read " + (work / "gone.png").string() + ": no such file"),
         [&](ui::ComposeDialog& d) {
             fs::copy_file(bar, work / "gone.png");
             d.spin().setValue(0.25);
         }},
        {"a font that is not installed",
         [](ui::ComposeDialog& d) {
             d.textGroup().setChecked(true);
             d.text().setText(QStringLiteral("OPEN"));
             d.fontFamily().setCurrentText(QStringLiteral("No Such Font Family"));
         },
         QStringLiteral("no installed font family is called \"No Such Font Family\""),
         [](ui::ComposeDialog& d) { d.fontFamily().setCurrentText(QStringLiteral("Sans")); }},
        {"a fixed text too large for the circle",
         [](ui::ComposeDialog& d) {
             d.textGroup().setChecked(true);
             d.text().setText(QStringLiteral("OPEN WIDE"));
             d.placement().setCurrentIndex(2); // fixed
             d.textSize().setValue(300);
         },
         QStringLiteral("--text \"OPEN WIDE\" does not fit in the fan's circle"),
         [](ui::ComposeDialog& d) { d.textSize().setValue(20); }},
        {"a length under one frame", [](ui::ComposeDialog& d) { d.seconds().setValue(0.02); },
         QStringLiteral("--seconds 0.02 is shorter than one frame"),
         [](ui::ComposeDialog& d) { d.seconds().setValue(2.0); }},
        {"a fade longer than a slide",
         [](ui::ComposeDialog& d) {
             d.slideshow().setChecked(true);
             d.each().setValue(1.0);
             d.fade().setValue(2.0);
         },
         QStringLiteral("--fade is a number of seconds from 0 to --each"),
         [](ui::ComposeDialog& d) { d.fade().setValue(0.5); }},
        {"an output that is no .BIN",
         [&](ui::ComposeDialog& d) {
             d.output().setText(QString::fromStdString((work / "bar.txt").string()));
         },
         QStringLiteral("The file to write is a .BIN file"),
         [&](ui::ComposeDialog& d) {
             d.output().setText(QString::fromStdString((work / "other.BIN").string()));
         }},
    };
    for (const auto& c : cases) {
        ComposeWindow w(nobody.port());
        w.dialog->openCompose({bar});
        ui::ComposeDialog& d = *w.compose();
        QTRY_VERIFY2(w.ready(), c.name);
        c.spoil(d);
        QTRY_VERIFY2(!d.reasonLabel().text().isEmpty(), c.name);
        QVERIFY2(d.reasonLabel().text().startsWith(c.reason), qPrintable(d.reasonLabel().text()));
        QVERIFY2(d.reasonLabel().isVisible(), c.name);
        QVERIFY2(!d.composeButton().isEnabled(), c.name);
        QVERIFY2(!d.compose(), c.name);
        c.mend(d);
        QTRY_VERIFY2(w.ready(), c.name);
        QVERIFY2(d.reasonLabel().text().isEmpty(), c.name);
    }
}

// A long compose under way, ended by Stop or by closing the window (within two seconds): beside the
// picture there is neither a new .BIN nor a temporary, and the earlier .BIN of that name is as it
// was. While it runs the bar shows, and quitting asks first.
void WindowComposeTest::stopOrClosingTheWindowEndsAComposeAndLeavesNoTemporary() {
    test::RefusingPort nobody;
    for (const bool closeWindow : {false, true}) {
        TempDir work;
        const auto bar = writeBar(work / "bar.png");
        test::writeFile(work / "bar.BIN", "earlier frames");
        const auto before = work.names();
        ComposeWindow w(nobody.port());
        QVERIFY(dropFiles(w.dialog.get(), {bar}));
        ui::ComposeDialog& d = *w.compose();
        d.seconds().setValue(3600.0);
        d.spin().setValue(0.3);
        QTRY_VERIFY(w.ready());
        QVERIFY(d.compose());
        QVERIFY(d.progress().isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(work.names() != before, 5000); // the temporary is there
        QTest::qWait(300);                                      // and frames go into it
        QVERIFY(w.dialog->session().composeRunning());
        // Another compose waits for this one; a decode or an upload would not.
        QVERIFY(!d.compose());
        QVERIFY(w.dialog->session().canDecode());
        QVERIFY(w.dialog->session().canUpload());

        if (closeWindow) {
            const qint64 took = w.closeTimed();
            QVERIFY2(took < 2000, qPrintable(QString::number(took)));
        } else {
            w.dialog->closeAsUser();
            const auto quit = ui::quitQuestion(false, false, true);
            QVERIFY(quit.has_value());
            QVERIFY(quit->text.startsWith(QStringLiteral("A video is being made from pictures.")));
            QTRY_VERIFY(w.dialogs.openMessage(quit->text) != nullptr);
            QVERIFY(w.dialogs.dismiss(quit->text)); // keep working
            QCOMPARE(d.closeButton().text(), QStringLiteral("Stop"));
            QTest::mouseClick(&d.closeButton(), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(!d.composing(), 2000);
            QVERIFY(!d.progress().isVisible());
            QTRY_VERIFY(w.ready()); // another may start
        }
        QVERIFY(!w.dialog->session().composeRunning());
        QCOMPARE(work.names(), before);
        QCOMPARE(test::readFileText(work / "bar.BIN"), std::string("earlier frames"));
        QVERIFY(w.dialogs.openMessages.empty());
    }
}

// The live view plays the video at its own pace: frames go by, a still picture looks the same in
// each, a spinning one does not. The drawing's cost per frame is printed for the record.
void WindowComposeTest::theLiveViewPlaysASpinningPictureAndHoldsAStillOne() {
    test::RefusingPort nobody;
    TempDir work;
    const auto bar = writeBar(work / "bar.png");
    ComposeWindow w(nobody.port());
    QVERIFY(dropFiles(w.dialog.get(), {bar}));
    ui::ComposeDialog& d = *w.compose();
    ui::ComposeLiveView& view = d.liveView();
    const auto frameAfter = [&](std::int64_t frame) {
        QTRY_VERIFY_WITH_TIMEOUT(
            view.shownFrame() >= 0 && view.shownFrame() != frame && !view.shownPicture().isNull(), 5000);
    };

    frameAfter(-1);
    const std::int64_t stillFrame = view.shownFrame();
    const QImage still = view.shownPicture();
    frameAfter(stillFrame);
    QCOMPARE(view.shownPicture(), still);
    // Lit within the circle: the bar is drawn.
    QVERIFY(still.pixelColor(still.width() * 3 / 4, still.height() / 2).red() > 100);

    d.spin().setValue(0.25); // a quarter turn a second: no two frames of a second alike
    QTRY_VERIFY_WITH_TIMEOUT(view.shownFrame() >= 0 && view.shownPicture() != still, 5000);
    const std::int64_t first = view.shownFrame();
    const QImage turning = view.shownPicture();
    frameAfter(first);
    QVERIFY(view.shownPicture() != turning);
    qInfo("live view: %lld us a frame on average, %lld us the longest (type 0)",
          static_cast<long long>(view.meanFrameTime().count()),
          static_cast<long long>(view.longestFrameTime().count()));
}

QTEST_MAIN(WindowComposeTest)
#include "window_compose_test.moc"
