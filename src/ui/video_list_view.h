#pragma once
// The video list control of the main window: a table of six columns without header (column 0
// hidden) that draws the core's VideoList, each row across its whole width in its own colour. It only
// shows the model and forwards the mouse: moves go to the list's hover rule, clicks leave as
// cellClicked for the window to pass to the session. After a click on "Play" or "Delete" no row is
// armed until the pointer moves: the rows shift under a still pointer once the fan has acted, and a
// second click at the same spot must not act on the row that slid there. The row that says what
// the link is doing spans the empty columns beside its text; a connected fan with no video gets a
// hint of what to do instead of a blank list.
#include "host/video_list.h"

#include <QTableView>

#include <QPoint>

#include <array>
#include <optional>

namespace talveros {

class VideoListFeed;
class VideoListTableModel;

class VideoListView final : public QTableView {
    Q_OBJECT
public:
    static constexpr std::array<int, videoListColumns> columnWidths{0, 75, 35, 405, 40, 49};
    // The name column takes the list's width beside the other columns: it grows with the window, and
    // gives up width when the list is narrower than the six columns (a font with narrower letters
    // makes the whole window narrower), so "Play" and "Delete" stay in view at the right without
    // scrolling; it keeps at least this much.
    static constexpr int minimumNameWidth = 120;

    // `list` must outlive the control.
    explicit VideoListView(VideoList& list, QWidget* parent = nullptr);
    ~VideoListView() override;

    VideoListTableModel& tableModel() { return *model_; }
    VideoListFeed& feed() { return *feed_; }

    // The hint an empty list shows.
    static QString emptyListHint();

signals:
    // A click on the cell at `row`, `column` (model columns: 4 "Play", 5 "Delete").
    void cellClicked(int row, int column);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void followStatusRow();

    VideoList& list_;
    VideoListTableModel* model_;
    VideoListFeed* feed_;
    bool statusRowSpanned_ = false;
    QPoint pressedAt_;
    // Where the pointer was at the last "Play" or "Delete" click, while no move has followed it.
    std::optional<QPoint> disarmedAt_;
};

} // namespace talveros
