#pragma once
// The decode job's region preview: a frameless child laid exactly over the window's video list that
// shows the canvases the job draws on its own thread (the fitted frame with the red circle) and hands
// the mouse events over it back to the job, in canvas pixels with RegionSelection's codes. A hint
// over the canvas says how to choose the circle; once the job says how it encodes, a panel at the
// right shows the chosen circle of the current frame as the fan will show it (the canvas then
// leaves that panel's width free). Given a way out (setCancel), it has a Cancel button at the
// canvas's bottom right, and Escape means the same.
#include "decode/decode_ui.h"
#include "ui/fan_view_preview.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QPushButton;

namespace talveros::ui {

class RepaintPacer;

class RegionPreview final : public QWidget {
    Q_OBJECT
public:
    explicit RegionPreview(QWidget* parent = nullptr);
    ~RegionPreview() override;

    // Any thread (the decode thread's DecodeUi calls): none waits for the UI thread.
    // The canvas is deep-copied before this returns and shown at the next screen frame; canvases
    // that come faster than the screen redraws replace each other.
    void showCanvas(const cv::Mat& canvas);
    // The mouse events since the last call, oldest first.
    std::vector<PreviewMouseEvent> takePreviewMouseEvents();
    // The size the job should draw its canvas at: this widget's size less the fan view's panel,
    // one canvas pixel per pixel.
    cv::Size canvasSize() const;
    // Any thread, never waits. How the job encodes: the fan view's panel opens and draws with it.
    void setFanViewEncoding(const DeviceGeometry& geometry, std::uint8_t deviceType, ColourMode mode);
    // Any thread, never waits: the frame of the canvas just shown and the circle chosen on it, in
    // source pixels. Drawn off the UI thread; frames that come while one is drawn replace each other.
    void showFanView(const cv::Mat& frame, const Region& region);

    // UI thread. Keeps this widget exactly over `target` (the video list), following its moves and
    // resizes, and on top of its siblings. `target` must share this widget's window.
    void placeOver(QWidget* target);
    // UI thread. What Cancel and Escape do (end the job without writing anything); without it the
    // preview has no Cancel button.
    void setCancel(std::function<void()> action);
    // Cancel pressed (or Escape): runs what setCancel gave; false without one.
    bool cancel();
    QPushButton* cancelButton() const { return cancelButton_; }
    // Forgets the shown canvas, the fan view and the queued events and ends a drag: the next job
    // starts clean.
    void clear();
    // The canvas painted now (null before the first).
    QImage shownCanvas() const { return shown_; }
    // The fan view painted now, at the round picture's own size (null before the first), and the
    // circle of the source frame it shows.
    QImage shownFanView() const { return shownFanView_; }
    Region shownFanViewRegion() const { return shownFanViewRegion_; }
    // Where the canvas and the fan view's panel sit in this widget (an empty panel without a view).
    QRect canvasRect() const;
    QRect fanViewPanel() const;
    // The hint painted over the canvas.
    static QString hintText();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void queueEvent(int code, QPointF position, int wheelDelta = 0);
    void takeLatestCanvas();
    void followTarget();
    void stopWatching();
    void placeCancelButton();

    mutable std::mutex mutex_; // guards latest_ and events_
    QImage latest_;            // the newest canvas, not yet shown
    std::vector<PreviewMouseEvent> events_;
    std::atomic<std::uint64_t> widgetSize_{0}; // width << 32 | height
    std::atomic<bool> fanViewOn_{false};
    std::atomic<int> fanPixels_{0}; // the encoding's pixels a line and lines a turn, for the caption
    std::atomic<int> fanLines_{0};

    QImage shown_;
    QImage shownFanView_;
    Region shownFanViewRegion_;
    bool dragging_ = false;
    int wheelRemainder_ = 0; // eighths of a degree not yet worth a whole notch
    QPointer<QWidget> target_;
    std::vector<QPointer<QWidget>> watched_; // the target and its ancestors up to the window
    RepaintPacer* pacer_;
    std::function<void()> cancel_;
    QPushButton* cancelButton_ = nullptr;
    std::unique_ptr<FanViewPreview> fanView_; // its thread ends before the pacer (a child) is deleted
};

} // namespace talveros::ui
