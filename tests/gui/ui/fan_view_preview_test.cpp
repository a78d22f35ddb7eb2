// The region preview's live fan view on its own: frames that come while one is drawn replace each
// other instead of queueing, and a reset drops what is being drawn.
#include "decode/device_geometry.h"
#include "ui/fan_view_preview.h"

#include <QTest>

#include <atomic>
#include <vector>

using namespace talveros;
using talveros::ui::FanViewPreview;

namespace {

// Takes the pictures as they come until one shows `region`; every region seen, in order.
std::vector<int> radiiUntil(FanViewPreview& view, const Region& region) {
    std::vector<int> seen;
    (void)QTest::qWaitFor(
        [&] {
            if (const auto picture = view.takePicture()) {
                seen.push_back(picture->region.radius);
                return picture->region == region;
            }
            return false;
        },
        10000);
    return seen;
}

} // namespace

class FanViewPreviewTest final : public QObject {
    Q_OBJECT

private slots:
    void framesThatComeWhileOneIsDrawnReplaceEachOther() {
        std::atomic<int> drawn{0};
        FanViewPreview view([&] { ++drawn; });
        // The largest type, whose pictures take longest to draw.
        view.setEncoding(*geometryForType(4), 4, ColourMode::Common);
        const cv::Mat frame(240, 320, CV_8UC3, cv::Scalar(10, 200, 30));
        constexpr int requests = 40;
        for (int i = 1; i <= requests; ++i) {
            view.request(frame, Region{160, 120, 20 + i});
        }
        const Region last{160, 120, 20 + requests};
        const auto seen = radiiUntil(view, last);
        QVERIFY(!seen.empty());
        QCOMPARE(seen.back(), last.radius);
        // The first request and the newest one, give or take a few the drawing thread met on its way.
        QVERIFY2(drawn.load() <= 10,
                 qPrintable(QStringLiteral("%1 of %2 drawn").arg(drawn.load()).arg(requests)));
    }

    void aResetDropsWhatIsBeingDrawnAndWhatComesBeforeTheNextEncoding() {
        FanViewPreview view([] {});
        const cv::Mat frame(240, 320, CV_8UC3, cv::Scalar(200, 20, 90));
        view.setEncoding(*geometryForType(4), 4, ColourMode::Highlight);
        view.request(frame, Region{100, 100, 50});
        QTest::qSleep(3); // the drawing thread has taken it and is drawing (it takes longer than this)
        view.reset();
        QVERIFY(!view.hasEncoding());
        view.request(frame, Region{100, 100, 60}); // no encoding: nothing to draw it with
        view.setEncoding(*geometryForType(0), 0, ColourMode::Colorful);
        const Region wanted{120, 110, 70};
        view.request(frame, wanted);
        const auto seen = radiiUntil(view, wanted);
        QCOMPARE(seen, std::vector<int>{wanted.radius});
    }
};

QTEST_GUILESS_MAIN(FanViewPreviewTest)
#include "fan_view_preview_test.moc"
