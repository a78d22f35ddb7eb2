// The plumbing between the core's list and the screen, without a window or a fan: the table model
// keeps Qt's model rules through every kind of change, the feed carries a worker thread's changes
// to it coalesced, and the repaint pacer folds requests from any thread into paced deliveries.
#include "host/video_list.h"
#include "ui/repaint_pacer.h"
#include "ui/video_list_feed.h"
#include "ui/video_list_table_model.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QTest>
#include <QWidget>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace talveros;

namespace {

VideoListSnapshot listOf(const std::vector<std::string>& names, std::optional<int> colouredRow = {}) {
    VideoList list;
    for (std::size_t r = 0; r < names.size(); ++r) {
        list.writeVideoRow(static_cast<int>(r), names[r]);
    }
    if (colouredRow) {
        list.setRowColour(*colouredRow, 0x0000FF00);
    }
    return list.snapshot();
}

} // namespace

class ListPlumbingTest final : public QObject {
    Q_OBJECT
private slots:
    void tableModelKeepsTheModelRulesThroughEveryChange() {
        VideoListTableModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const std::vector<VideoListSnapshot> steps = {
            listOf({"a.BIN", "b.BIN", "c.BIN"}),
            listOf({"a.BIN", "x.BIN", "c.BIN"}, 1), // one name and one colour change
            listOf({"a.BIN"}),                      // rows go
            listOf({}),                             // to none
            listOf({"n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8"}),
            listOf({"n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8"}), // nothing changes
            listOf({"m1", "n2"}, 0),
        };
        for (const auto& step : steps) {
            model.setSnapshot(step);
            QCOMPARE(model.rowCount(), static_cast<int>(step.rows.size()));
            QCOMPARE(model.columnCount(), videoListColumns);
        }
    }

    void feedCarriesAWorkersBurstToTheModelInFewRefreshes() {
        VideoList list;
        VideoListTableModel model;
        VideoListFeed feed(list, model);
        const int before = model.refreshes();
        constexpr int changes = 2000;
        std::thread worker([&] {
            for (int i = 0; i < changes; ++i) {
                list.writeVideoRow(i % 20, "clip " + std::to_string(i));
            }
        });
        worker.join();
        QTRY_COMPARE(model.rowCount(), 20);
        QTRY_COMPARE(model.index(19, column::name).data().toString(), QStringLiteral("clip 1999"));
        QVERIFY2(model.refreshes() - before < changes / 10, "every change took a snapshot of its own");
    }

    void feedGoesWhileAWorkerStillChangesTheList() {
        VideoList list;
        VideoListTableModel model;
        std::atomic<bool> running{true};
        std::atomic<int> written{0};
        std::thread worker([&] {
            for (int i = 0; running; ++i) {
                list.writeVideoRow(i % 5, "clip " + std::to_string(i));
                ++written;
            }
        });
        {
            VideoListFeed feed(list, model);
            QTRY_VERIFY(written > 100);
        }
        const int later = written + 100;
        QTRY_VERIFY(written > later); // the worker's changes after the feed went reach nothing
        running = false;
        worker.join();
        QCoreApplication::processEvents(); // a wake-up posted before the feed went finds no feed
    }

    void pacerFoldsRequestsFromAnyThreadIntoPacedDeliveries() {
        QWidget widget;
        int deliveries = 0;
        std::vector<qint64> at;
        QElapsedTimer clock;
        clock.start();
        ui::RepaintPacer pacer(&widget, [&] {
            ++deliveries;
            at.push_back(clock.elapsed());
        });
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&] {
                for (int i = 0; i < 1000; ++i) {
                    pacer.request();
                }
            });
        }
        for (auto& thread : threads) {
            thread.join();
        }
        QTRY_VERIFY(deliveries >= 1);
        QVERIFY2(deliveries <= 2, "requests made before a delivery were not folded into it");

        // A request after a delivery is never lost, and comes no sooner than a frame after it.
        const int seen = deliveries;
        pacer.request();
        QTRY_COMPARE(deliveries, seen + 1);
        pacer.request();
        QTRY_COMPARE(deliveries, seen + 2);
        QVERIFY(at.back() - at[at.size() - 2] >= 4); // 240 Hz at the most
    }
};

QTEST_MAIN(ListPlumbingTest)
#include "list_plumbing_test.moc"
