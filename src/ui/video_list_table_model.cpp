#include "ui/video_list_table_model.h"

#include "host/device_reports.h"
#include "host/host_texts.h"
#include "i18n/translated_text.h"
#include "protocol/text_codec.h"
#include "ui/fan_text.h"
#include "ui/qt_text.h"

#include <QBrush>

namespace talveros {

QColor toQColor(RowColour colour) {
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

namespace {

// The program's own cells (the state, "Play", "Delete", the texts of the row shown while there is no
// list) in the user's language; the fan's names as they are.
bool isPlaceholderRow(const VideoRow& source) {
    const std::string& number = source.cells[static_cast<std::size_t>(column::number)];
    return number == text::rowNotConnectedNumber || number == text::rowWaitingNumber;
}

QString cellText(const std::string& cell, int column, bool placeholderRow) {
    if (column == column::state || column == column::play || column == column::remove ||
        (column == column::name && placeholderRow)) {
        const std::string utf8 = cp936ToUtf8(cell);
        if (column == column::state) {
            // "Playing", or an upload's label ("Video" and an arrow).
            const QString whole = translatedCaption(utf8);
            return whole != captionText(utf8)
                       ? whole
                       : captionText(toUtf8(i18n::translatedWords(utf8, uploadLabelWords)));
        }
        return translatedCaption(utf8);
    }
    return fanText(cell);
}

} // namespace

VideoListTableModel::VideoListTableModel(QObject* parent) : QAbstractTableModel(parent) {}

VideoListTableModel::Row VideoListTableModel::shown(const VideoRow& source) {
    Row row;
    for (int column = 0; column < videoListColumns; ++column) {
        row.cells[static_cast<std::size_t>(column)] =
            cellText(source.cells[static_cast<std::size_t>(column)], column, isPlaceholderRow(source));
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
    // A report rewrites every row of the list, but mostly with what it held already: only the cells
    // that differ from the last snapshot are converted again, and only they are announced (the whole
    // row when its colour changed), neighbouring rows with the same columns as one change.
    struct Run {
        int from = -1, to = -1, first = 0, last = 0;
    } run;
    const auto announce = [&] {
        if (run.from >= 0) {
            emit dataChanged(index(run.from, run.first), index(run.to, run.last));
        }
        run.from = -1;
    };
    const int kept = std::min(before, after);
    for (int r = 0; r < kept; ++r) {
        const auto i = static_cast<std::size_t>(r);
        VideoRow& source = incoming[i];
        VideoRow& known = sources_[i];
        int first = videoListColumns;
        int last = -1;
        const bool placeholderRow = isPlaceholderRow(source);
        for (int c = 0; c < videoListColumns; ++c) {
            const auto column = static_cast<std::size_t>(c);
            if (source.cells[column] != known.cells[column]) {
                rows_[i].cells[column] = cellText(source.cells[column], c, placeholderRow);
                known.cells[column] = std::move(source.cells[column]);
                first = std::min(first, c);
                last = c;
            }
        }
        if (source.colour != known.colour) {
            rows_[i].colour = source.colour ? std::optional(toQColor(*source.colour)) : std::nullopt;
            known.colour = source.colour;
            first = 0;
            last = videoListColumns - 1;
        }
        if (last < 0) {
            announce();
        } else if (run.from >= 0 && run.to == r - 1 && run.first == first && run.last == last) {
            run.to = r;
        } else {
            announce();
            run = {r, r, first, last};
        }
    }
    announce();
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
