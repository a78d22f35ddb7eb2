#include "ui/video_list_table_model.h"

#include "host/host_texts.h"
#include "ui/fan_text.h"

#include <QBrush>

namespace talveros {

QColor toQColor(RowColour colour) {
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

VideoListTableModel::VideoListTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void VideoListTableModel::setSnapshot(const VideoListSnapshot& snapshot) {
    std::vector<Row> rows;
    rows.reserve(snapshot.rows.size());
    for (const auto& source : snapshot.rows) {
        Row row;
        for (int column = 0; column < videoListColumns; ++column) {
            row.cells[static_cast<std::size_t>(column)] =
                fanText(source.cells[static_cast<std::size_t>(column)]);
        }
        if (source.colour) {
            row.colour = toQColor(*source.colour);
        }
        rows.push_back(std::move(row));
    }
    const int before = static_cast<int>(rows_.size());
    const int after = static_cast<int>(rows.size());
    ++refreshes_;
    if (after < before) {
        beginRemoveRows(QModelIndex(), after, before - 1);
        rows_.resize(static_cast<std::size_t>(after));
        endRemoveRows();
    }
    const int kept = std::min(before, after);
    for (int r = 0; r < kept; ++r) {
        rows_[static_cast<std::size_t>(r)] = std::move(rows[static_cast<std::size_t>(r)]);
    }
    if (kept > 0) {
        emit dataChanged(index(0, 0), index(kept - 1, videoListColumns - 1));
    }
    if (after > before) {
        beginInsertRows(QModelIndex(), before, after - 1);
        for (int r = before; r < after; ++r) {
            rows_.push_back(std::move(rows[static_cast<std::size_t>(r)]));
        }
        endInsertRows();
    }
}

bool VideoListTableModel::isStatusRow(int row) const {
    if (row < 0 || row >= static_cast<int>(rows_.size())) {
        return false;
    }
    const QString& number = rows_[static_cast<std::size_t>(row)].cells[column::number];
    return number == fanText(std::string(text::rowNotConnectedNumber)) ||
           number == fanText(std::string(text::rowWaitingNumber));
}

int VideoListTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int VideoListTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : videoListColumns;
}

QVariant VideoListTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) {
        return {};
    }
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return row.cells[static_cast<std::size_t>(index.column())];
    case Qt::ToolTipRole:
        // Long names are cut at the column's edge; the whole name is one hover away.
        return index.column() == column::name ? row.cells[static_cast<std::size_t>(column::name)]
                                              : QVariant();
    case Qt::BackgroundRole:
        return row.colour ? QVariant(QBrush(*row.colour)) : QVariant();
    case Qt::TextAlignmentRole:
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

Qt::ItemFlags VideoListTableModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

} // namespace talveros
