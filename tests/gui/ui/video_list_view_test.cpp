// The video list control: how the fan's names and the row colours are shown, the six columns, the
// hover rule and the clicks it forwards, and that changes from a worker reach the view coalesced,
// at most once per frame, without the view ever reading the list off the UI thread.
#include "host/host_texts.h"
#include "host/video_list.h"
#include "protocol/text_codec.h"
#include "ui/fan_text.h"
#include "ui/video_list_feed.h"
#include "ui/video_list_table_model.h"
#include "ui/video_list_view.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <thread>

using namespace talveros;
using talveros::VideoListView;

namespace {

QString shown(const VideoListView& view, int row, int column) {
    return view.model()->index(row, column).data().toString();
}

std::optional<QColor> background(const VideoListView& view, int row) {
    const QVariant brush = view.model()->index(row, 3).data(Qt::BackgroundRole);
    return brush.isValid() ? std::optional<QColor>(brush.value<QBrush>().color()) : std::nullopt;
}

// The centre of a cell, in the viewport's coordinates.
QPoint cellCentre(const VideoListView& view, int row, int column) {
    return view.visualRect(view.model()->index(row, column)).center();
}

struct ListFixture {
    VideoList list;
    VideoListView view{list};

    explicit ListFixture(std::initializer_list<std::string_view> names) {
        for (std::string_view name : names) {
            list.writeVideoRow(list.rowCount(), name);
        }
        view.resize(640, 443);
        view.show();
        view.feed().refreshNow();
    }
};

} // namespace

class VideoListViewTest : public QObject {
    Q_OBJECT
private slots:
    void namesAreShownReadably_data();
    void namesAreShownReadably();
    void rowColoursAreBlueGreenRed_data();
    void rowColoursAreBlueGreenRed();
    void sixColumnsWithoutHeader();
    void hoverShowsPlayAndDeleteOnTheRowUnderThePointer();
    void clicksAreForwardedWithRowAndColumn();
    void workerChangesReachTheViewAtMostOncePerFrame();
};

void VideoListViewTest::namesAreShownReadably_data() {
    QTest::addColumn<QByteArray>("cp936");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << QByteArray("Holiday") << QStringLiteral("Holiday");
    QTest::newRow("chinese") << QByteArray::fromStdString(*utf8ToCp936("生日快乐"))
                             << QString::fromUtf8("生日快乐");
    QTest::newRow("upload arrow") << QByteArray::fromStdString(*utf8ToCp936("↑ 12%"))
                                  << QString::fromUtf8("↑ 12%");
    QTest::newRow("line break and tab") << QByteArray("a\nb\tc") << QString::fromUtf8("a␊b␉c");
    QTest::newRow("nul, escape, delete") << QByteArray("x\0y\x1b\x7f", 5) << QString::fromUtf8("x␀y␛␡");
    QTest::newRow("not cp936") << QByteArray("ok\xff") << QString::fromUtf8("ok\uFFFD");
}

void VideoListViewTest::namesAreShownReadably() {
    QFETCH(QByteArray, cp936);
    QFETCH(QString, expected);
    QCOMPARE(fanText(cp936.toStdString()), expected);
    ListFixture f({});
    f.list.writeVideoRow(0, cp936.toStdString());
    f.view.feed().refreshNow();
    QCOMPARE(shown(f.view, 0, 3), expected);
}

void VideoListViewTest::rowColoursAreBlueGreenRed_data() {
    QTest::addColumn<quint32>("stored");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("red") << quint32{0x0000FF} << QColor(255, 0, 0);
    QTest::newRow("blue") << quint32{0xFF0000} << QColor(0, 0, 255);
    QTest::newRow("hover grey") << quint32{row_colour::hoverGrey} << QColor(0x90, 0x90, 0x90);
    QTest::newRow("playing grey") << quint32{row_colour::playingGrey} << QColor(0xC8, 0xC8, 0xC8);
    QTest::newRow("upload ramp 199") << quint32{row_colour::grey(199)} << QColor(199, 199, 199);
}

void VideoListViewTest::rowColoursAreBlueGreenRed() {
    QFETCH(quint32, stored);
    QFETCH(QColor, expected);
    QCOMPARE(toQColor(stored), expected);
    ListFixture f({"one", "two"});
    QVERIFY(!background(f.view, 1));
    f.list.setRowColour(1, stored);
    f.view.feed().refreshNow();
    QCOMPARE(background(f.view, 1), std::optional<QColor>(expected));
}

void VideoListViewTest::sixColumnsWithoutHeader() {
    ListFixture f({"one"});
    QCOMPARE(f.view.model()->columnCount(), 6);
    QVERIFY(f.view.horizontalHeader()->isHidden());
    QVERIFY(f.view.verticalHeader()->isHidden());
    QVERIFY(f.view.isColumnHidden(0));
    // As wide as the design's list, the design's widths.
    const int widths[] = {0, 75, 35, 405, 40, 49};
    f.view.resize(f.view.width() - f.view.viewport()->width() + 604, 300);
    for (int column = 1; column < 6; ++column) {
        QTRY_COMPARE(f.view.columnWidth(column), widths[column]);
    }
    // A wider list gives the room to the names: "Play" and "Delete" stay at its right edge.
    f.view.resize(1200, 300);
    QTRY_COMPARE(f.view.columnWidth(3), f.view.viewport()->width() - (75 + 35 + 40 + 49));
    QCOMPARE(f.view.columnWidth(5), 49);
    // In a list narrower than the six columns the name column gives way, so "Play" and "Delete"
    // stay in view.
    f.view.resize(500, 300);
    QTRY_COMPARE(f.view.columnWidth(3), f.view.viewport()->width() - (75 + 35 + 40 + 49));
    QCOMPARE(f.view.columnWidth(4), 40);
    QCOMPARE(f.view.columnWidth(5), 49);
    f.view.resize(200, 300);
    QTRY_COMPARE(f.view.columnWidth(3), VideoListView::minimumNameWidth);
    QCOMPARE(shown(f.view, 0, 2), QStringLiteral("01"));
    QCOMPARE(shown(f.view, 0, 3), QStringLiteral("one"));
}

void VideoListViewTest::hoverShowsPlayAndDeleteOnTheRowUnderThePointer() {
    ListFixture f({"zero", "one", "two", "three", "four", "five"});
    f.list.markPlayingRow(4);
    f.view.feed().refreshNow();

    QTest::mouseMove(f.view.viewport(), cellCentre(f.view, 2, 3));
    QTRY_COMPARE(shown(f.view, 2, 4), QStringLiteral("Play"));
    QCOMPARE(f.list.hoverRow(), 2);
    QCOMPARE(shown(f.view, 2, 5), QStringLiteral("Delete"));
    QCOMPARE(background(f.view, 2), std::optional<QColor>(QColor(0x90, 0x90, 0x90)));

    QTest::mouseMove(f.view.viewport(), cellCentre(f.view, 5, 1));
    QTRY_COMPARE(shown(f.view, 5, 4), QStringLiteral("Play"));
    QCOMPARE(shown(f.view, 2, 4), QString());
    QCOMPARE(shown(f.view, 2, 5), QString());
    QCOMPARE(background(f.view, 2), std::optional<QColor>(Qt::white));

    // The playing row takes no hover: row 5 keeps it.
    QTest::mouseMove(f.view.viewport(), cellCentre(f.view, 4, 3));
    f.view.feed().refreshNow(); // the move has reached the list: the view now shows what it did
    QCOMPARE(f.list.hoverRow(), 5);
    QCOMPARE(shown(f.view, 4, 4), QString());
    QCOMPARE(shown(f.view, 5, 4), QStringLiteral("Play"));

    // Below the last row there is no row: the hover row turns plain again.
    QTest::mouseMove(f.view.viewport(), QPoint(10, f.view.viewport()->height() - 3));
    QTRY_COMPARE(f.list.hoverRow(), noHoverRow);
    QTRY_COMPARE(shown(f.view, 5, 4), QString());
}

void VideoListViewTest::clicksAreForwardedWithRowAndColumn() {
    ListFixture f({"zero", "one", "two", "three"});
    QSignalSpy clicks(&f.view, &VideoListView::cellClicked);
    QTest::mouseClick(f.view.viewport(), Qt::LeftButton, {}, cellCentre(f.view, 3, 4));
    QTest::mouseClick(f.view.viewport(), Qt::LeftButton, {}, cellCentre(f.view, 1, 5));
    QTest::mouseClick(f.view.viewport(), Qt::LeftButton, {}, cellCentre(f.view, 2, 3));
    QCOMPARE(clicks.size(), 3);
    QCOMPARE(clicks[0], (QList<QVariant>{3, 4}));
    QCOMPARE(clicks[1], (QList<QVariant>{1, 5}));
    QCOMPARE(clicks[2], (QList<QVariant>{2, 3}));
    // Clicking leaves no selected or current row behind.
    QVERIFY(!f.view.selectionModel()->hasSelection());
}

// A worker rewrites the list as fast as it can. The view follows on the UI thread, taking at most
// one snapshot per frame, and ends showing exactly what the list holds.
void VideoListViewTest::workerChangesReachTheViewAtMostOncePerFrame() {
    ListFixture f({"a", "b", "c", "d", "e", "f", "g", "h"});
    const int before = f.view.tableModel().refreshes();
    std::atomic<bool> done{false};
    std::atomic<int> changes{0};
    QElapsedTimer elapsed;
    elapsed.start();
    std::thread worker([&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
        for (int i = 0; std::chrono::steady_clock::now() < end; ++i) {
            f.list.setCellText(i % 8, 3, "name " + std::to_string(i));
            f.list.setUploadedBytes(i);
            ++changes;
        }
        f.list.setCellText(7, 3, "the last one");
        done = true;
    });
    QTRY_VERIFY(done.load());
    worker.join();
    QTRY_COMPARE(shown(f.view, 7, 3), QStringLiteral("the last one"));
    const qint64 ms = elapsed.elapsed();
    const int refreshes = f.view.tableModel().refreshes() - before;
    QVERIFY2(changes > 10 * refreshes,
             qPrintable(QStringLiteral("%1 changes, %2 refreshes").arg(changes).arg(refreshes)));
    QVERIFY2(refreshes <= ms / VideoListFeed::frame.count() + 2,
             qPrintable(QStringLiteral("%1 refreshes in %2 ms").arg(refreshes).arg(ms)));
    const VideoListSnapshot snapshot = f.list.snapshot();
    for (int row = 0; row < 8; ++row) {
        QCOMPARE(shown(f.view, row, 3), fanText(snapshot.rows[static_cast<std::size_t>(row)].cells[3]));
    }
}

QTEST_MAIN(VideoListViewTest)
#include "video_list_view_test.moc"
