#include "ui/region_preview.h"

#include "decode/decode_texts.h"
#include "decode/region_selection.h"
#include "i18n/translated_text.h"
#include "ui/qimage_from_mat.h"
#include "ui/qt_text.h"
#include "ui/repaint_pacer.h"

#include <QHideEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QWheelEvent>

#include <cmath>

namespace talveros::ui {
namespace {

constexpr int wheelNotch = 120; // one notch of an ordinary mouse wheel, in eighths of a degree

std::uint64_t packSize(QSize size) {
    return static_cast<std::uint64_t>(std::max(size.width(), 0)) << 32 |
           static_cast<std::uint32_t>(std::max(size.height(), 0));
}

QSize unpackSize(std::uint64_t packed) {
    return {static_cast<int>(packed >> 32), static_cast<int>(packed & 0xffffffffU)};
}

// The fan view's panel takes the right of the widget: a square as high as the widget, but never more
// than two fifths of its width, so the frame keeps most of the room.
int panelWidth(QSize widget, bool fanViewOn) {
    return fanViewOn ? std::max(0, std::min(widget.height(), widget.width() * 2 / 5)) : 0;
}

constexpr int panelMargin = 8;

} // namespace

RegionPreview::RegionPreview(QWidget* parent)
    : QWidget(parent), pacer_(new RepaintPacer(this, [this] { takeLatestCanvas(); })),
      fanView_(std::make_unique<FanViewPreview>([this] { pacer_->request(); })) {
    setWindowTitle(i18n::translatedText(decode_text::previewWindowTitle));
    setToolTip(windowTitle());
    setAccessibleName(windowTitle());
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
    widgetSize_.store(packSize(size()));
}

void RegionPreview::setCancel(std::function<void()> action) {
    cancel_ = std::move(action);
    if (!cancelButton_) {
        cancelButton_ = new QPushButton(tr("Cancel"), this);
        cancelButton_->setAutoDefault(false);
        cancelButton_->setCursor(Qt::ArrowCursor);
        cancelButton_->setToolTip(tr("End this decode without writing a file (Escape)"));
        connect(cancelButton_, &QPushButton::clicked, this, [this] { cancel(); });
    }
    cancelButton_->setVisible(static_cast<bool>(cancel_));
    placeCancelButton();
}

bool RegionPreview::cancel() {
    if (!cancel_) {
        return false;
    }
    cancel_();
    return true;
}

void RegionPreview::placeCancelButton() {
    if (!cancelButton_) {
        return;
    }
    // At the canvas's bottom right, clear of the fan view's panel.
    const QRect canvas = canvasRect();
    const QSize button = cancelButton_->sizeHint();
    cancelButton_->setGeometry(QRect(canvas.right() - panelMargin - button.width() + 1,
                                     canvas.bottom() - panelMargin - button.height() + 1, button.width(),
                                     button.height()));
    cancelButton_->raise();
}

void RegionPreview::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && cancel()) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

RegionPreview::~RegionPreview() {
    fanView_.reset();
    stopWatching();
}

QString RegionPreview::hintText() {
    return tr("Drag to move the circle, turn the wheel to resize it, then press \u201c%1\u201d.")
        .arg(i18n::translatedText(decode_text::buttonSelectingRegion));
}

void RegionPreview::showCanvas(const cv::Mat& canvas) {
    QImage copy = qimageFromMat(canvas);
    if (copy.isNull()) {
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        latest_ = std::move(copy);
    }
    pacer_->request();
}

std::vector<PreviewMouseEvent> RegionPreview::takePreviewMouseEvents() {
    const std::lock_guard lock(mutex_);
    return std::exchange(events_, {});
}

cv::Size RegionPreview::canvasSize() const {
    const QSize widget = unpackSize(widgetSize_.load());
    return {widget.width() - panelWidth(widget, fanViewOn_.load()), widget.height()};
}

QRect RegionPreview::canvasRect() const {
    const cv::Size canvas = canvasSize();
    return {0, 0, canvas.width, canvas.height};
}

QRect RegionPreview::fanViewPanel() const {
    const int panel = panelWidth(size(), fanViewOn_.load());
    return {width() - panel, 0, panel, panel > 0 ? height() : 0};
}

void RegionPreview::setFanViewEncoding(const DeviceGeometry& geometry, std::uint8_t deviceType,
                                       ColourMode mode) {
    if (geometry.pixelsPerLine <= 0 || geometry.linesPerFrame <= 0) {
        return; // no fan type to draw for: the job says so itself when it starts decoding
    }
    fanView_->setEncoding(geometry, deviceType, mode);
    fanPixels_.store(geometry.pixelsPerLine);
    fanLines_.store(geometry.linesPerFrame);
    fanViewOn_.store(true);
    pacer_->request();
    // The panel takes the canvas's right: the button moves with it (queued, this may be any thread).
    QMetaObject::invokeMethod(
        this, [this] { placeCancelButton(); }, Qt::QueuedConnection);
}

void RegionPreview::showFanView(const cv::Mat& frame, const Region& region) {
    fanView_->request(frame, region);
}

void RegionPreview::placeOver(QWidget* target) {
    stopWatching();
    target_ = target;
    if (target == nullptr) {
        return;
    }
    // Every widget from the target up to its window: a move of any of them moves the list.
    for (QWidget* w = target; w != nullptr; w = w->isWindow() ? nullptr : w->parentWidget()) {
        w->installEventFilter(this);
        watched_.emplace_back(w);
    }
    followTarget();
}

void RegionPreview::clear() {
    {
        const std::lock_guard lock(mutex_);
        latest_ = QImage();
        events_.clear();
    }
    fanView_->reset();
    fanViewOn_.store(false);
    shownFanView_ = QImage();
    shownFanViewRegion_ = Region{};
    shown_ = QImage();
    dragging_ = false;
    wheelRemainder_ = 0;
    placeCancelButton();
    update();
}

void RegionPreview::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::black);
    const QRect canvas = canvasRect();
    painter.save();
    painter.setClipRect(canvas);
    if (!shown_.isNull()) {
        // One canvas pixel per pixel, as the job drew it: the mouse positions are canvas pixels too.
        painter.drawImage(QPoint(0, 0), shown_);
    }
    // The hint, in a dark box at the top middle so it reads over any picture; the canvas's corners
    // stay as the job drew them.
    const QRect hintRoom = canvas.adjusted(2 * panelMargin, panelMargin, -2 * panelMargin, 0);
    const QRect text =
        painter.fontMetrics().boundingRect(hintRoom, Qt::TextWordWrap | Qt::AlignHCenter, hintText());
    const QRect box = text.adjusted(-panelMargin, -panelMargin / 2, panelMargin, panelMargin / 2);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 170));
    painter.drawRoundedRect(box, panelMargin / 2, panelMargin / 2);
    painter.setPen(Qt::white);
    painter.drawText(text, Qt::TextWordWrap | Qt::AlignHCenter, hintText());
    painter.restore();

    const QRect panel = fanViewPanel();
    if (panel.isEmpty()) {
        return;
    }
    // Black like the fan's own background, a line apart from the canvas.
    painter.fillRect(panel, Qt::black);
    painter.setPen(QColor(80, 80, 80));
    painter.drawLine(panel.topLeft(), panel.bottomLeft());
    const int lineHeight = painter.fontMetrics().height();
    const QRect title = panel.adjusted(panelMargin, panelMargin, -panelMargin, 0);
    painter.setPen(Qt::white);
    painter.drawText(title, Qt::AlignHCenter | Qt::AlignTop, tr("On the fan"));
    painter.setPen(QColor(160, 160, 160));
    painter.drawText(title.translated(0, lineHeight), Qt::AlignHCenter | Qt::AlignTop,
                     tr("%1 pixels a blade, %2 lines a turn").arg(fanPixels_.load()).arg(fanLines_.load()));
    // The round picture fitted into the rest of the panel, smoothed as the fan-view player shows it,
    // with the fan's edge drawn round it.
    const QRect room =
        panel.adjusted(panelMargin, 2 * lineHeight + 2 * panelMargin, -panelMargin, -panelMargin);
    const int side = std::min(room.width(), room.height());
    if (side <= 0) {
        return;
    }
    const QRect target(room.left() + (room.width() - side) / 2, room.top() + (room.height() - side) / 2, side,
                       side);
    if (!shownFanView_.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, shownFanView_);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(90, 90, 90), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(target).adjusted(-1.5, -1.5, 1.5, 1.5));
}

void RegionPreview::resizeEvent(QResizeEvent* event) {
    widgetSize_.store(packSize(size()));
    placeCancelButton();
    QWidget::resizeEvent(event);
}

void RegionPreview::hideEvent(QHideEvent* event) {
    // Hidden by the window, the job is past choosing its region: the fan view's buffers go now rather
    // than sit through the decode. A minimised window (a spontaneous hide) keeps its view.
    if (!event->spontaneous()) {
        fanView_->reset();
    }
    QWidget::hideEvent(event);
}

void RegionPreview::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !canvasRect().contains(event->position().toPoint())) {
        QWidget::mousePressEvent(event);
        return;
    }
    dragging_ = true;
    queueEvent(mouse_event::leftButtonDown, event->position());
}

void RegionPreview::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_ && (event->buttons() & Qt::LeftButton) != 0) {
        queueEvent(mouse_event::move, event->position());
    }
}

void RegionPreview::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !dragging_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    dragging_ = false;
    queueEvent(mouse_event::leftButtonUp, event->position());
}

void RegionPreview::wheelEvent(QWheelEvent* event) {
    // Fine-grained wheels and touchpads send parts of a notch: they add up to whole notches, so
    // the circle changes by one step per notch whatever the device.
    const QPoint angle = event->angleDelta();
    wheelRemainder_ += angle.y() != 0 ? angle.y() : angle.x();
    while (std::abs(wheelRemainder_) >= wheelNotch) {
        const int notch = wheelRemainder_ > 0 ? wheelNotch : -wheelNotch;
        wheelRemainder_ -= notch;
        queueEvent(mouse_event::wheel, event->position(), notch);
    }
    event->accept();
}

bool RegionPreview::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::ParentChange:
        if (watched != this) {
            followTarget();
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void RegionPreview::queueEvent(int code, QPointF position, int wheelDelta) {
    const PreviewMouseEvent event{code, static_cast<int>(std::floor(position.x())),
                                  static_cast<int>(std::floor(position.y())), wheelDelta};
    const std::lock_guard lock(mutex_);
    // A move only places the centre, so a run of moves the job has not taken yet counts as its last
    // one: the queue stays short even when nobody takes it.
    if (code == mouse_event::move && !events_.empty() && events_.back().event == mouse_event::move) {
        events_.back() = event;
        return;
    }
    events_.push_back(event);
}

void RegionPreview::takeLatestCanvas() {
    if (auto picture = fanView_->takePicture()) {
        shownFanView_ = std::move(picture->image);
        shownFanViewRegion_ = picture->region;
    }
    {
        const std::lock_guard lock(mutex_);
        if (!latest_.isNull()) {
            shown_ = std::move(latest_);
            latest_ = QImage();
        }
    }
    update();
}

void RegionPreview::followTarget() {
    if (!target_) {
        return;
    }
    const QPoint globalTopLeft = target_->mapToGlobal(QPoint(0, 0));
    const QPoint topLeft =
        parentWidget() != nullptr ? parentWidget()->mapFromGlobal(globalTopLeft) : globalTopLeft;
    setGeometry(QRect(topLeft, target_->size()));
    // A hidden widget hears of its new size only when shown: the job reads it before that.
    widgetSize_.store(packSize(size()));
    raise();
}

void RegionPreview::stopWatching() {
    for (const auto& w : watched_) {
        if (w) {
            w->removeEventFilter(this);
        }
    }
    watched_.clear();
}

} // namespace talveros::ui
