#pragma once
// The video list as Qt sees it: a table model over the last snapshot of the core's VideoList, with
// the cells converted for display when they change and each row's colour as its background. It is
// filled on the UI thread only (by VideoListFeed); it never reads the live list.
#include "host/video_list.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace talveros {

// 0x00BBGGRR, as the list stores row colours.
QColor toQColor(RowColour colour);

class VideoListTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit VideoListTableModel(QObject* parent = nullptr);

    // Replaces what the model shows: rows beyond the old count are inserted, missing ones removed,
    // and of the rest those whose cells or colour changed are reported as changed.
    void setSnapshot(VideoListSnapshot snapshot);
    // Whether `row` is the one row that says what the link is doing instead of a video (its number
    // cell is a mark such as "XX", not a number).
    bool isStatusRow(int row) const;
    // How many snapshots have been taken (the view's refreshes).
    int refreshes() const { return refreshes_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Row {
        std::array<QString, videoListColumns> cells;
        std::optional<QColor> colour;
    };
    static Row shown(const VideoRow& source);

    std::vector<Row> rows_;
    std::vector<VideoRow> sources_; // what rows_ were converted from, as the list held it
    int refreshes_ = 0;
};

} // namespace talveros
