#include "ui/region_preview.h"

#include "decode/decode_texts.h"
#include "decode/region_selection.h"
#include "ui/qimage_from_mat.h"
#include "ui/qt_text.h"
#include "ui/repaint_pacer.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace talveros::ui {
namespace {

constexpr int wheelNotch = 120; // one notch of an ordinary mouse wheel, in eighths of a degree

std::uint64_t packSize(QSize size) {
    return static_cast<std::uint64_t>(std::max(size.width(), 0)) << 32 |
           static_cast<std::uint32_t>(std::max(size.height(), 0));
}

} // namespace

RegionPreview::RegionPreview(QWidget* parent)
    : QWidget(parent), pacer_(new RepaintPacer(this, [this] { takeLatestCanvas(); })) {
    setWindowTitle(fromUtf8(decode_text::previewWindowTitle));
    setToolTip(windowTitle());
    setAccessibleName(windowTitle());
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
    canvasSize_.store(packSize(size()));
}

RegionPreview::~RegionPreview() {
    stopWatching();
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
    const std::uint64_t packed = canvasSize_.load();
    return {static_cast<int>(packed >> 32), static_cast<int>(packed & 0xffffffffU)};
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
    shown_ = QImage();
    dragging_ = false;
    wheelRemainder_ = 0;
    update();
}

void RegionPreview::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::black);
    if (!shown_.isNull()) {
        // One canvas pixel per pixel, as the job drew it: the mouse positions are canvas pixels too.
        painter.drawImage(QPoint(0, 0), shown_);
    }
}

void RegionPreview::resizeEvent(QResizeEvent* event) {
    canvasSize_.store(packSize(size()));
    QWidget::resizeEvent(event);
}

void RegionPreview::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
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
    {
        const std::lock_guard lock(mutex_);
        if (latest_.isNull()) {
            return;
        }
        shown_ = std::move(latest_);
        latest_ = QImage();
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
