#include "ui/video_list_view.h"

#include "i18n/translated_text.h"
#include "ui/qt_text.h"
#include "ui/ui_texts.h"
#include "ui/video_list_feed.h"
#include "ui/video_list_table_model.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace talveros {
namespace {

// Draws a cell as the model says and nothing more: no selection, focus or hover decoration, so the
// row colours are the only marks a row carries.
class PlainCellDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
    }
};

} // namespace

VideoListView::VideoListView(VideoList& list, QWidget* parent)
    : QTableView(parent), list_(list), model_(new VideoListTableModel(this)) {
    setModel(model_);
    setItemDelegate(new PlainCellDelegate(this));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setShowGrid(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    for (int column = 0; column < videoListColumns; ++column) {
        setColumnWidth(column, columnWidths[static_cast<std::size_t>(column)]);
    }
    setColumnHidden(0, true);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 5);
    // The row colours are greys meant against a white list with black text, whatever the desktop's
    // colour scheme.
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Text, Qt::black);
    setPalette(colours);

    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (disarmedAt_) {
            return;
        }
        emit cellClicked(index.row(), index.column());
        if (index.column() == column::play || index.column() == column::remove) {
            disarmedAt_ = pressedAt_;
            list_.onMouseMove(-1, false);
        }
    });
    feed_ = new VideoListFeed(list_, *model_, this);
    for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
        connect(model_, signal, this, &VideoListView::followStatusRow);
    }
    connect(model_, &QAbstractItemModel::dataChanged, this, &VideoListView::followStatusRow);
}

QString VideoListView::emptyListHint() {
    return i18n::translatedText(ui_text::emptyListHint);
}

void VideoListView::followStatusRow() {
    // Its text runs on over the empty "Play" and "Delete" columns instead of being cut at its own.
    const bool status = model_->rowCount() == 1 && model_->isStatusRow(0);
    if (status == statusRowSpanned_) {
        return;
    }
    statusRowSpanned_ = status;
    if (status) {
        setSpan(0, column::name, 1, videoListColumns - column::name);
    } else {
        clearSpans();
    }
}

void VideoListView::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    if (model_->rowCount() != 0) {
        return;
    }
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    const int margin = fontMetrics().height() * 2;
    painter.drawText(viewport()->rect().adjusted(margin, margin, -margin, -margin),
                     Qt::AlignCenter | Qt::TextWordWrap, emptyListHint());
}

VideoListView::~VideoListView() {
    // The feed unsubscribes before the model it fills goes.
    delete feed_;
}

void VideoListView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    int others = 0;
    for (int column = 0; column < videoListColumns; ++column) {
        others += column == column::name ? 0 : columnWidths[static_cast<std::size_t>(column)];
    }
    const int room = viewport()->width() - others;
    // A list wider than the design's gives the room to the names: "Play" and "Delete" stay at the right.
    setColumnWidth(column::name, std::max(room, minimumNameWidth));
}

void VideoListView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // The window system also reports a pointer that stayed where it was (the rows under it
    // changed): that is no move.
    if (disarmedAt_ && at == *disarmedAt_) {
        QTableView::mouseMoveEvent(event);
        return;
    }
    disarmedAt_.reset();
    const int row = rowAt(at.y());
    list_.onMouseMove(row, row >= 0);
    QTableView::mouseMoveEvent(event);
}

void VideoListView::mousePressEvent(QMouseEvent* event) {
    pressedAt_ = event->position().toPoint();
    // A press elsewhere without a move before it (a touch screen) is a move too.
    if (disarmedAt_ && pressedAt_ != *disarmedAt_) {
        disarmedAt_.reset();
        const int row = rowAt(pressedAt_.y());
        list_.onMouseMove(row, row >= 0);
    }
    QTableView::mousePressEvent(event);
}

void VideoListView::leaveEvent(QEvent* event) {
    // Leaving the control is leaving its rows: no stale "Play" and "Delete" stay behind.
    disarmedAt_.reset();
    list_.onMouseMove(-1, false);
    QTableView::leaveEvent(event);
}

} // namespace talveros
