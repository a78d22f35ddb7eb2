#include "ui/decode_preview.h"

#include "decode/region_selection.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace talveros {

DecodePreview::DecodePreview(MouseSink sink, QWidget* parent) : QWidget(parent), sink_(std::move(sink)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
    setMouseTracking(true);
}

void DecodePreview::showCanvas(const QImage& canvas) {
    canvas_ = canvas;
    update();
}

void DecodePreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!canvas_.isNull()) {
        // The canvas is made for this size; a canvas made just before a resize is drawn unscaled.
        painter.drawImage(QPoint(0, 0), canvas_);
    }
}

void DecodePreview::send(int code, QPointF at, int wheelDelta) {
    const QPoint point = at.toPoint();
    sink_(PreviewMouseEvent{code, point.x(), point.y(), wheelDelta});
}

void DecodePreview::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        send(mouse_event::leftButtonDown, event->position());
    }
}

void DecodePreview::mouseMoveEvent(QMouseEvent* event) {
    send(mouse_event::move, event->position());
}

void DecodePreview::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        send(mouse_event::leftButtonUp, event->position());
    }
}

void DecodePreview::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    if (delta != 0) {
        send(mouse_event::wheel, event->position(), delta);
    }
    event->accept();
}

} // namespace talveros
