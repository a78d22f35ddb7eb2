#pragma once
// The region preview of a decode job: laid over the video list, it shows the job's newest canvas (the
// fitted frame with the red circle) and hands the mouse to the job: dragging with the left button
// moves the circle, the wheel sizes it.
#include "decode/decode_ui.h"

#include <QImage>
#include <QWidget>

#include <functional>

namespace talveros {

class DecodePreview final : public QWidget {
    Q_OBJECT
public:
    using MouseSink = std::function<void(const PreviewMouseEvent&)>;

    DecodePreview(MouseSink sink, QWidget* parent = nullptr);

    void showCanvas(const QImage& canvas);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void send(int code, QPointF at, int wheelDelta = 0);

    MouseSink sink_;
    QImage canvas_;
};

} // namespace talveros
