// The table model after a list report: only the cells that changed are announced (and so repainted;
// the whole row when its colour changed), each run of neighbouring rows as one change, while rows that come
// and go are inserted and removed as before and every row shows what the list holds.
#include "host/video_list.h"
#include "ui/fan_text.h"
#include "ui/video_list_feed.h"
#include "ui/video_list_table_model.h"
#include "ui/video_list_view.h"

#include <QPaintEvent>

#include <QSignalSpy>
#include <QTest>

#include <string>

using namespace talveros;

namespace {

VideoListSnapshot rowsNamed(int count) {
    VideoList list;
    for (int r = 0; r < count; ++r) {
        list.writeVideoRow(r, "clip " + std::to_string(r));
    }
    return list.snapshot();
}

// The changed cells the model announced, as "rows first-last: columns first-last".
QStringList announced(const QSignalSpy& spy) {
    QStringList runs;
    for (const auto& arguments : spy) {
        const auto from = arguments[0].value<QModelIndex>();
        const auto to = arguments[1].value<QModelIndex>();
        runs << QStringLiteral("%1-%2:%3-%4")
                    .arg(from.row())
                    .arg(to.row())
                    .arg(from.column())
                    .arg(to.column());
    }
    return runs;
}

void expectShows(const VideoListTableModel& model, const VideoListSnapshot& snapshot) {
    QCOMPARE(model.rowCount(), static_cast<int>(snapshot.rows.size()));
    for (int r = 0; r < model.rowCount(); ++r) {
        const auto& row = snapshot.rows[static_cast<std::size_t>(r)];
        for (int c = 0; c < videoListColumns; ++c) {
            QCOMPARE(model.index(r, c).data().toString(), fanText(row.cells[static_cast<std::size_t>(c)]));
        }
        const QVariant brush = model.index(r, 0).data(Qt::BackgroundRole);
        QCOMPARE(brush.isValid(), row.colour.has_value());
        if (row.colour) {
            QCOMPARE(brush.value<QBrush>().color(), toQColor(*row.colour));
        }
    }
}

// The region of every paint the viewport gets.
class PaintedRegion final : public QObject {
public:
    explicit PaintedRegion(QWidget* widget) { widget->installEventFilter(this); }
    QRegion region;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            region += static_cast<QPaintEvent*>(event)->region();
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

class VideoListModelChangesTest : public QObject {
    Q_OBJECT
private slots:
    void onlyChangedRowsAreAnnounced_data();
    void onlyChangedRowsAreAnnounced();
    void onlyChangedRowsAreRepainted();
};

void VideoListModelChangesTest::onlyChangedRowsAreAnnounced_data() {
    QTest::addColumn<int>("rowsAfter");
    QTest::addColumn<QList<int>>("renamed");
    QTest::addColumn<QList<int>>("recoloured");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("the same report") << 40 << QList<int>{} << QList<int>{} << QStringList{};
    QTest::newRow("one name") << 40 << QList<int>{17} << QList<int>{} << QStringList{"17-17:3-3"};
    QTest::newRow("a colour alone") << 40 << QList<int>{} << QList<int>{3} << QStringList{"3-3:0-5"};
    QTest::newRow("neighbours with the same columns as one run")
        << 40 << QList<int>{0, 1, 2, 39} << QList<int>{2, 20}
        << QStringList{"0-1:3-3", "2-2:0-5", "20-20:0-5", "39-39:3-3"};
    QTest::newRow("a longer list") << 45 << QList<int>{5} << QList<int>{} << QStringList{"5-5:3-3"};
    QTest::newRow("a shorter list") << 30 << QList<int>{29, 35} << QList<int>{} << QStringList{"29-29:3-3"};
}

void VideoListModelChangesTest::onlyChangedRowsAreAnnounced() {
    QFETCH(int, rowsAfter);
    QFETCH(QList<int>, renamed);
    QFETCH(QList<int>, recoloured);
    QFETCH(QStringList, expected);
    VideoListTableModel model;
    model.setSnapshot(rowsNamed(40));
    VideoListSnapshot next = rowsNamed(rowsAfter);
    for (const int r : renamed) {
        if (r < rowsAfter) {
            next.rows[static_cast<std::size_t>(r)].cells[column::name] = "\xB2\xE2\xCA\xD4"; // CP936
        }
    }
    for (const int r : recoloured) {
        next.rows[static_cast<std::size_t>(r)].colour = row_colour::playingGrey;
    }
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    model.setSnapshot(next);
    QCOMPARE(announced(changed), expected);
    QCOMPARE(inserted.size(), rowsAfter > 40 ? 1 : 0);
    QCOMPARE(removed.size(), rowsAfter < 40 ? 1 : 0);
    expectShows(model, next);
    // The same snapshot again announces nothing.
    changed.clear();
    model.setSnapshot(next);
    QCOMPARE(announced(changed), QStringList{});
}

// A report that renames one row and moves the playing mark repaints those rows, not the list.
void VideoListModelChangesTest::onlyChangedRowsAreRepainted() {
    VideoList list;
    for (int r = 0; r < 40; ++r) {
        list.writeVideoRow(r, "clip " + std::to_string(r));
    }
    list.markPlayingRow(1);
    VideoListView view(list);
    view.resize(640, 443);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.feed().refreshNow();
    QCoreApplication::processEvents();
    PaintedRegion painted(view.viewport());
    // A row, with the pixel of grid line the view adds below a changed cell.
    const auto rowRect = [&](int row) {
        return QRect(0, view.rowViewportPosition(row), view.viewport()->width(), view.rowHeight(row) + 1);
    };

    list.writeVideoRow(5, "renamed");
    list.markPlayingRow(3);
    view.feed().refreshNow();
    QTRY_VERIFY(!painted.region.isEmpty());
    QCoreApplication::processEvents();
    const QRegion expected = QRegion(rowRect(1)) + rowRect(3) + rowRect(5);
    const QRegion outside = painted.region - expected;
    QVERIFY2(
        outside.isEmpty(),
        qPrintable(
            QStringLiteral("painted %1 px outside the three rows").arg(outside.boundingRect().height())));
    QCOMPARE(view.model()->index(5, column::name).data().toString(), QStringLiteral("renamed"));
}

QTEST_MAIN(VideoListModelChangesTest)
#include "video_list_model_changes_test.moc"
