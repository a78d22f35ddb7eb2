// The region preview: mouse events over it reach the decode job in canvas pixels with
// RegionSelection's codes, it lies over the video list, and canvases pushed from another thread are
// deep-copied, shown, and painted at most once per screen frame.
#include "decode/region_selection.h"
#include "gui/ui/paint_counter.h"
#include "ui/region_preview.h"

#include <QElapsedTimer>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>

#include <atomic>
#include <thread>

using talveros::PreviewMouseEvent;
using talveros::RegionSelection;
using talveros::ui::RegionPreview;
namespace mouse_event = talveros::mouse_event;

Q_DECLARE_METATYPE(std::vector<PreviewMouseEvent>)

namespace {

// A window with a video list in it and the preview laid over the list.
struct Window {
    QWidget window;
    QWidget* list = new QWidget(&window);
    RegionPreview* preview = new RegionPreview(&window);

    Window() {
        window.resize(400, 300);
        list->setGeometry(20, 30, 320, 200);
        preview->placeOver(list);
        window.show();
    }
};

void wheel(QWidget* widget, QPoint position, int angle) {
    QWheelEvent event(position, widget->mapToGlobal(position), QPoint(), QPoint(0, angle), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

QString describe(const std::vector<PreviewMouseEvent>& events) {
    QStringList parts;
    for (const auto& e : events) {
        parts << QStringLiteral("{%1 %2,%3 %4}").arg(e.event).arg(e.x).arg(e.y).arg(e.wheelDelta);
    }
    return parts.join(' ');
}

cv::Mat canvasOfColour(cv::Size size, int i) {
    return cv::Mat(size, CV_8UC3, cv::Scalar(i % 256, (i * 7) % 256, 200)); // blue, green, red
}

} // namespace

class RegionPreviewTest final : public QObject {
    Q_OBJECT

private slots:
    void liesExactlyOverTheListAndFollowsIt() {
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        QCOMPARE(w.preview->geometry(), w.list->geometry());
        QCOMPARE(w.preview->canvasSize(), cv::Size(320, 200));

        w.list->setGeometry(40, 10, 300, 250);
        QCOMPARE(w.preview->geometry(), QRect(40, 10, 300, 250));
        QCOMPARE(w.preview->canvasSize(), cv::Size(300, 250));

        // The list inside a panel that moves: the preview goes with it.
        QWidget panel(&w.window);
        panel.setGeometry(5, 5, 380, 280);
        panel.show();
        auto* inner = new QWidget(&panel);
        inner->setGeometry(10, 20, 200, 100);
        inner->show();
        w.preview->placeOver(inner);
        QCOMPARE(w.preview->geometry(), QRect(15, 25, 200, 100));
        panel.move(50, 60);
        QCOMPARE(w.preview->geometry(), QRect(60, 80, 200, 100));
        // Over the list, not under it.
        QCOMPARE(w.window.childAt(100, 100), w.preview);
    }

    void mouseEventsBecomeRegionSelectionEvents_data() {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<std::vector<PreviewMouseEvent>>("expected");
        using E = PreviewMouseEvent;
        QTest::newRow("drag") << "press 10,20; move 30,40; release 50,60"
                              << std::vector<E>{{mouse_event::leftButtonDown, 10, 20, 0},
                                                {mouse_event::move, 30, 40, 0},
                                                {mouse_event::leftButtonUp, 50, 60, 0}};
        QTest::newRow("moves the job has not taken count as the last")
            << "press 1,2; move 3,4; move 5,6; move 7,8; release 9,9"
            << std::vector<E>{{mouse_event::leftButtonDown, 1, 2, 0},
                              {mouse_event::move, 7, 8, 0},
                              {mouse_event::leftButtonUp, 9, 9, 0}};
        QTest::newRow("no press: moves and releases are nothing")
            << "move 30,40; release 50,60" << std::vector<E>{};
        QTest::newRow("right button: nothing") << "rpress 10,20; rrelease 10,20" << std::vector<E>{};
        QTest::newRow("wheel notches") << "wheel 100,50 120; wheel 100,50 -240"
                                       << std::vector<E>{{mouse_event::wheel, 100, 50, 120},
                                                         {mouse_event::wheel, 100, 50, -120},
                                                         {mouse_event::wheel, 100, 50, -120}};
        QTest::newRow("parts of a notch add up") << "wheel 5,5 60; wheel 5,5 30; wheel 5,5 30; wheel 5,5 -40"
                                                 << std::vector<E>{{mouse_event::wheel, 5, 5, 120}};
    }

    void mouseEventsBecomeRegionSelectionEvents() {
        QFETCH(QString, gesture);
        QFETCH(std::vector<PreviewMouseEvent>, expected);
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        for (const QString& step : gesture.split(QStringLiteral("; "))) {
            const QStringList words = step.split(' ');
            const QStringList xy = words[1].split(',');
            const QPoint at(xy[0].toInt(), xy[1].toInt());
            if (words[0] == "press") {
                QTest::mousePress(w.preview, Qt::LeftButton, {}, at);
            } else if (words[0] == "move") {
                QTest::mouseMove(w.preview, at);
            } else if (words[0] == "release") {
                QTest::mouseRelease(w.preview, Qt::LeftButton, {}, at);
            } else if (words[0] == "rpress") {
                QTest::mousePress(w.preview, Qt::RightButton, {}, at);
            } else if (words[0] == "rrelease") {
                QTest::mouseRelease(w.preview, Qt::RightButton, {}, at);
            } else if (words[0] == "wheel") {
                wheel(w.preview, at, words[2].toInt());
            }
        }
        const auto events = w.preview->takePreviewMouseEvents();
        QCOMPARE(describe(events), describe(expected));
        QVERIFY(w.preview->takePreviewMouseEvents().empty());
    }

    void aDragAndTheWheelMoveAndGrowTheJobsCircle() {
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        RegionSelection selection;
        selection.fit({1280, 720}, w.preview->canvasSize()); // scale 4, fitted 320 x 180, margin 10
        QTest::mousePress(w.preview, Qt::LeftButton, {}, QPoint(150, 90));
        QTest::mouseMove(w.preview, QPoint(170, 95));
        QTest::mouseRelease(w.preview, Qt::LeftButton, {}, QPoint(180, 100));
        wheel(w.preview, QPoint(180, 100), -120);
        wheel(w.preview, QPoint(180, 100), -120);
        for (const auto& e : w.preview->takePreviewMouseEvents()) {
            selection.onMouse(e.event, e.x, e.y, e.wheelDelta);
        }
        QCOMPARE(selection.circleCentre(), cv::Point(180, 100));
        QCOMPARE(selection.circleRadius(), 160 - 2 * RegionSelection::wheelStep);
        QVERIFY(!selection.dragging());
        const auto region = selection.toSourceRegion();
        QCOMPARE(region.centreX, 720);
        QCOMPARE(region.centreY, 360);
    }

    void canvasesFromTheDecodeThreadAreCopiedShownAndPaced() {
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        talveros::test::PaintCounter paints(w.preview);
        const int startPaints = paints.count();
        constexpr int canvases = 400;
        std::atomic<bool> done{false};
        QElapsedTimer clock;
        clock.start();
        // What the decode job does, from its own thread: ask the size, draw, show, take the events.
        std::thread job([&] {
            for (int i = 1; i <= canvases; ++i) {
                const cv::Size size = w.preview->canvasSize();
                {
                    const cv::Mat canvas = canvasOfColour(size, i);
                    w.preview->showCanvas(canvas);
                } // the canvas is gone: the preview must hold a copy
                w.preview->takePreviewMouseEvents();
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
            done = true;
        });
        while (!done) {
            QTest::mousePress(w.preview, Qt::LeftButton, {}, QPoint(5, 5));
            QTest::mouseRelease(w.preview, Qt::LeftButton, {}, QPoint(6, 6));
            QTest::qWait(5);
        }
        job.join();
        // The last canvas is the one shown in the end.
        QTRY_VERIFY(!w.preview->shownCanvas().isNull() &&
                    w.preview->shownCanvas().pixel(0, 0) == qRgb(200, (canvases * 7) % 256, canvases % 256));
        QTest::qWait(50);
        const qint64 elapsed = clock.elapsed();
        const int painted = paints.count() - startPaints;
        QVERIFY2(painted <= talveros::test::pacedPaintLimit(elapsed, w.preview->screen()->refreshRate()),
                 qPrintable(QStringLiteral("%1 paints in %2 ms").arg(painted).arg(elapsed)));
        QVERIFY(painted >= 1);

        // Painted one canvas pixel per pixel.
        const QImage seen = w.preview->grab().toImage();
        QCOMPARE(seen.pixel(0, 0), qRgb(200, (canvases * 7) % 256, canvases % 256));
        QCOMPARE(seen.pixel(319, 199), qRgb(200, (canvases * 7) % 256, canvases % 256));
    }

    void aSmallerCanvasLeavesBlackAroundItAndClearForgetsIt() {
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        w.preview->showCanvas(cv::Mat(100, 50, CV_8UC3, cv::Scalar(0, 255, 0)));
        QTRY_VERIFY(!w.preview->shownCanvas().isNull());
        const QImage seen = w.preview->grab().toImage();
        QCOMPARE(seen.pixel(49, 99), qRgb(0, 255, 0));
        QCOMPARE(seen.pixel(50, 99), qRgb(0, 0, 0));
        QCOMPARE(seen.pixel(49, 100), qRgb(0, 0, 0));

        QTest::mousePress(w.preview, Qt::LeftButton, {}, QPoint(5, 5));
        w.preview->clear();
        QVERIFY(w.preview->shownCanvas().isNull());
        QVERIFY(w.preview->takePreviewMouseEvents().empty());
        // The drag ended with it: a move is nothing now.
        QTest::mouseMove(w.preview, QPoint(8, 8));
        QTest::mouseRelease(w.preview, Qt::LeftButton, {}, QPoint(8, 8));
        QVERIFY(w.preview->takePreviewMouseEvents().empty());
    }
};

QTEST_MAIN(RegionPreviewTest)
#include "region_preview_test.moc"
