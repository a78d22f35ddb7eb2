#include "ui/video_list_table_model.h"

#include "ui/fan_text.h"

#include <QBrush>

namespace talveros {

QColor toQColor(RowColour colour) {
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

VideoListTableModel::VideoListTableModel(QObject* parent) : QAbstractTableModel(parent) {}

VideoListTableModel::Row VideoListTableModel::shown(const VideoRow& source) {
    Row row;
    for (int column = 0; column < videoListColumns; ++column) {
        row.cells[static_cast<std::size_t>(column)] = fanText(source.cells[static_cast<std::size_t>(column)]);
    }
    if (source.colour) {
        row.colour = toQColor(*source.colour);
    }
    return row;
}

void VideoListTableModel::setSnapshot(VideoListSnapshot snapshot) {
    std::vector<VideoRow>& incoming = snapshot.rows;
    const int before = static_cast<int>(rows_.size());
    const int after = static_cast<int>(incoming.size());
    ++refreshes_;
    if (after < before) {
        beginRemoveRows(QModelIndex(), after, before - 1);
        rows_.resize(static_cast<std::size_t>(after));
        sources_.resize(static_cast<std::size_t>(after));
        endRemoveRows();
    }
    // A report rewrites every row of the list, but mostly with what it held already: only the rows
    // whose cells or colour differ from the last snapshot are converted again and repainted, each
    // run of them as one change.
    const int kept = std::min(before, after);
    int changedFrom = -1;
    for (int r = 0; r <= kept; ++r) {
        const auto i = static_cast<std::size_t>(r);
        const bool changed =
            r < kept && (incoming[i].cells != sources_[i].cells || incoming[i].colour != sources_[i].colour);
        if (changed) {
            rows_[i] = shown(incoming[i]);
            sources_[i] = std::move(incoming[i]);
            changedFrom = changedFrom < 0 ? r : changedFrom;
        } else if (changedFrom >= 0) {
            emit dataChanged(index(changedFrom, 0), index(r - 1, videoListColumns - 1));
            changedFrom = -1;
        }
    }
    if (after > before) {
        beginInsertRows(QModelIndex(), before, after - 1);
        for (int r = before; r < after; ++r) {
            auto& source = incoming[static_cast<std::size_t>(r)];
            rows_.push_back(shown(source));
            sources_.push_back(std::move(source));
        }
        endInsertRows();
    }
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
