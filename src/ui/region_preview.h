#pragma once
// The decode job's region preview: a frameless child laid exactly over the window's video list that
// shows the canvases the job draws on its own thread (the fitted frame with the red circle) and hands
// the mouse events over it back to the job, in canvas pixels with RegionSelection's codes.
#include "decode/decode_ui.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace talveros::ui {

class RepaintPacer;

class RegionPreview final : public QWidget {
public:
    explicit RegionPreview(QWidget* parent = nullptr);
    ~RegionPreview() override;

    // Any thread (the decode thread's DecodeUi calls): none waits for the UI thread.
    // The canvas is deep-copied before this returns and shown at the next screen frame; canvases
    // that come faster than the screen redraws replace each other.
    void showCanvas(const cv::Mat& canvas);
    // The mouse events since the last call, oldest first.
    std::vector<PreviewMouseEvent> takePreviewMouseEvents();
    // The size the job should draw its canvas at: this widget's size, one canvas pixel per pixel.
    cv::Size canvasSize() const;

    // UI thread. Keeps this widget exactly over `target` (the video list), following its moves and
    // resizes, and on top of its siblings. `target` must share this widget's window.
    void placeOver(QWidget* target);
    // Forgets the shown canvas and the queued events and ends a drag: the next job starts clean.
    void clear();
    // The canvas painted now (null before the first).
    QImage shownCanvas() const { return shown_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void queueEvent(int code, QPointF position, int wheelDelta = 0);
    void takeLatestCanvas();
    void followTarget();
    void stopWatching();

    mutable std::mutex mutex_; // guards latest_ and events_
    QImage latest_;            // the newest canvas, not yet shown
    std::vector<PreviewMouseEvent> events_;
    std::atomic<std::uint64_t> canvasSize_{0}; // width << 32 | height

    QImage shown_;
    bool dragging_ = false;
    int wheelRemainder_ = 0; // eighths of a degree not yet worth a whole notch
    QPointer<QWidget> target_;
    std::vector<QPointer<QWidget>> watched_; // the target and its ancestors up to the window
    RepaintPacer* pacer_;
};

} // namespace talveros::ui
