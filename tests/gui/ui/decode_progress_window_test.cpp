// The decode progress window: frames and counts pushed from the decode thread are copied, shown and
// painted at most once per screen frame; the line under the bar for known and unknown lengths;
// closing it hides it for the rest of the job.
#include "decode/decode_texts.h"
#include "gui/ui/paint_counter.h"
#include "ui/decode_progress_window.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTest>

#include <atomic>
#include <thread>

using talveros::ui::DecodeProgressWindow;

namespace {

cv::Mat frameOfColour(int i) {
    return cv::Mat(90, 160, CV_8UC3, cv::Scalar(10, i % 256, 250)); // blue, green, red
}

} // namespace

class DecodeProgressWindowTest final : public QObject {
    Q_OBJECT

private slots:
    void showsTheLatestFrameAndCountsFromTheDecodeThread() {
        DecodeProgressWindow window;
        QCOMPARE(window.windowTitle(), QString::fromUtf8(talveros::decode_text::progressWindowTitle.data()));
        QVERIFY(!window.isVisible()); // until the first kept frame
        auto* bar = window.findChild<QProgressBar*>();
        QVERIFY(bar != nullptr);

        constexpr int frames = 300;
        constexpr int expected = 1200;
        std::atomic<bool> done{false};
        std::thread job([&] {
            for (int i = 1; i <= frames; ++i) {
                if (i == frames) {
                    // Frames that come faster than 8 ms apart are not all copied; the last comes later.
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                {
                    const cv::Mat frame = frameOfColour(i);
                    window.showProgress(frame, i, expected);
                } // gone: the window must hold a copy
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
            done = true;
        });
        QTRY_VERIFY(window.isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        std::vector<talveros::test::PaintCounter*> paints{new talveros::test::PaintCounter(&window)};
        for (auto* child : window.findChildren<QWidget*>()) {
            paints.push_back(new talveros::test::PaintCounter(child));
        }
        QElapsedTimer clock;
        clock.start();
        while (!done) {
            QTest::qWait(5);
        }
        job.join();
        QTRY_COMPARE(window.shownFramesDone(), std::int64_t{frames});
        QTest::qWait(50);
        const qint64 elapsed = clock.elapsed();
        // The picture, the bar and the label each repaint at most once per screen frame.
        int painted = 0;
        for (const auto* counter : paints) {
            painted = std::max(painted, counter->count());
        }
        QVERIFY2(painted <= talveros::test::pacedPaintLimit(elapsed, window.screen()->refreshRate()),
                 qPrintable(QStringLiteral("%1 paints in %2 ms").arg(painted).arg(elapsed)));

        QCOMPARE(window.shownExpectedTotal(), std::int64_t{expected});
        QVERIFY2(window.progressText().startsWith(QStringLiteral("300 of 1200 frames, 25%")),
                 qPrintable(window.progressText()));
        QCOMPARE(bar->value(), bar->maximum() / 4);
        QCOMPARE(window.shownFrame().size(), QSize(160, 90));
        QCOMPARE(window.shownFrame().pixel(80, 45), qRgb(250, frames % 256, 10));
    }

    // It first shows where it was told, over the list, at the list's size (a window manager need
    // not place it, and the buttons beside the list stay in view); without a place, centred over the
    // main window. Moved, it stays where the user put it.
    void firstShowsOverTheListOrTheMainWindow() {
        QWidget main;
        main.setGeometry(200, 150, 900, 540);
        auto* list = new QWidget(&main);
        list->setGeometry(40, 50, 580, 400);
        main.show();
        auto* centred = new DecodeProgressWindow(&main);
        centred->showProgress(frameOfColour(1), 1, 10);
        QTRY_VERIFY(centred->isVisible());
        const QPoint off = centred->geometry().center() - main.geometry().center();
        QVERIFY2(off.manhattanLength() <= 4, qPrintable(QStringLiteral("%1, %2").arg(off.x()).arg(off.y())));

        auto* window = new DecodeProgressWindow(&main);
        window->placeOver(list);
        window->showProgress(frameOfColour(1), 1, 10);
        QTRY_VERIFY(window->isVisible());
        QCOMPARE(window->pos(), list->mapToGlobal(QPoint(0, 0)));
        QCOMPARE(window->size(), list->size());
        // The next job finds it over the list again, wherever the list has gone.
        window->reset();
        main.move(260, 170);
        window->showProgress(frameOfColour(2), 1, 10);
        QTRY_VERIFY(window->isVisible());
        QCOMPARE(window->pos(), list->mapToGlobal(QPoint(0, 0)));
        // Unless the user has put it elsewhere.
        window->move(20, 30);
        window->reset();
        window->showProgress(frameOfColour(3), 1, 10);
        QTRY_VERIFY(window->isVisible());
        QCOMPARE(window->pos(), QPoint(20, 30));
    }

    // A frame larger than the view is kept at the size it is shown at, not whole (a 4K frame would
    // hold 33 MB a copy); the picture is the frame's, shrunk.
    void aLargeFrameIsKeptAtTheViewsSize() {
        DecodeProgressWindow window;
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const cv::Mat large(2160, 3840, CV_8UC3, cv::Scalar(10, 200, 30));
        window.showProgress(large, 1, 10);
        QTRY_COMPARE(window.shownFramesDone(), std::int64_t{1});
        const QImage shown = window.shownFrame();
        QVERIFY2(shown.width() <= 400 && shown.height() <= 300 && shown.width() >= 100,
                 qPrintable(QStringLiteral("%1 x %2").arg(shown.width()).arg(shown.height())));
        QVERIFY(std::abs(shown.width() * 9 - shown.height() * 16) <= 16); // the frame's shape, to a pixel
        QCOMPARE(shown.pixel(shown.width() / 2, shown.height() / 2), qRgb(30, 200, 10));
    }

    void anUnknownLengthShowsABusyBarAndTheCount() {
        DecodeProgressWindow window;
        window.showProgress(frameOfColour(1), 7, 0);
        QTRY_COMPARE(window.shownFramesDone(), std::int64_t{7});
        auto* bar = window.findChild<QProgressBar*>();
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 0);
        QCOMPARE(window.progressText(),
                 QStringLiteral("7 frames (the video does not say how many are to come)"));
    }

    void theLineUnderTheBar_data() {
        QTest::addColumn<qint64>("done");
        QTest::addColumn<qint64>("expected");
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("text");
        QTest::newRow("start") << qint64(0) << qint64(100) << 0.0 << "0 of 100 frames, 0%";
        QTest::newRow("no rate yet") << qint64(3) << qint64(100) << 0.0 << "3 of 100 frames, 3%";
        QTest::newRow("seconds left")
            << qint64(25) << qint64(100) << 5.0 << "25 of 100 frames, 25%, about 15 s left";
        QTest::newRow("a part second counts whole")
            << qint64(99) << qint64(100) << 4.0 << "99 of 100 frames, 99%, about 1 s left";
        QTest::newRow("minutes left")
            << qint64(10) << qint64(1000) << 2.0 << "10 of 1000 frames, 1%, about 8:15 left";
        QTest::newRow("hours left") << qint64(1) << qint64(100000) << 1.0
                                    << "1 of 100000 frames, 0%, about 27:46:39 left";
        QTest::newRow("done") << qint64(100) << qint64(100) << 3.0 << "100 of 100 frames, 100%";
        QTest::newRow("more than expected") << qint64(104) << qint64(100) << 3.0 << "100 of 100 frames, 100%";
        QTest::newRow("unknown length")
            << qint64(5) << qint64(0) << 3.0 << "5 frames (the video does not say how many are to come)";
    }

    void theLineUnderTheBar() {
        QFETCH(qint64, done);
        QFETCH(qint64, expected);
        QFETCH(double, rate);
        QFETCH(QString, text);
        QCOMPARE(DecodeProgressWindow::describe(done, expected, rate), text);
    }

    void closingHidesItForTheRestOfTheJobOnly() {
        DecodeProgressWindow window;
        window.showProgress(frameOfColour(1), 1, 10);
        QTRY_VERIFY(window.isVisible());
        window.close();
        QVERIFY(!window.isVisible());
        window.showProgress(frameOfColour(2), 2, 10);
        QTRY_COMPARE(window.shownFramesDone(), std::int64_t{2});
        QVERIFY(!window.isVisible());

        window.reset();
        QCOMPARE(window.shownFramesDone(), std::int64_t{0});
        QVERIFY(window.shownFrame().isNull());
        window.showProgress(frameOfColour(3), 1, 20);
        QTRY_VERIFY(window.isVisible());
        QCOMPARE(window.shownExpectedTotal(), std::int64_t{20});
    }
};

QTEST_MAIN(DecodeProgressWindowTest)
#include "decode_progress_window_test.moc"
