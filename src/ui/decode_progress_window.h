#pragma once
// The window the decode job shows while it writes the .BIN file, titled "The video is being
// decoding": the latest kept frame, and below it how far the job is (frames done of expected,
// percent, time left at the rate so far).
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <opencv2/core.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>

class QLabel;
class QProgressBar;

namespace talveros::ui {

class RepaintPacer;

class DecodeProgressWindow final : public QWidget {
public:
    // A window of its own owned by `parent`'s window (the window system keeps it above that one, so a
    // click on the main window does not hide it), hidden until the first kept frame comes.
    explicit DecodeProgressWindow(QWidget* parent = nullptr);

    // UI thread. Told the line under the bar each time it changes, and an empty text when a job
    // ends (reset): the main window repeats it in its status line.
    void setProgressListener(std::function<void(const QString&)> listener) {
        listener_ = std::move(listener);
    }

    // UI thread. Where the window shows with a job's first frame: over `area` (the main window's
    // video list, where the preview was), at its size, so the decode button beside it stays in view;
    // without an area, centred over its parent's window. Once the user has moved or resized it, it
    // stays where they put it, for later jobs too.
    void placeOver(QWidget* area) { area_ = area; }

    // UI thread. Asked when the user closes the window (its close box, the window manager): false
    // holds the close back, while the owner asks whether to stop decoding. A close it lets through,
    // or one the program makes, hides the window for the rest of the job; decoding goes on.
    void setUserCloseCheck(std::function<bool()> mayClose) { mayClose_ = std::move(mayClose); }

    // Any thread (the decode thread's DecodeUi::showProgress), never waits for the UI thread: the
    // window shows the latest counts and frame at the next screen frame (and shows itself with a
    // job's first frame). The frame is deep-copied before this returns, at most once per 8 ms: a
    // faster job's frames in between could never be seen, and copying them would slow it down.
    // `expectedTotal` 0 means the video does not say how long it is.
    void showProgress(const cv::Mat& keptFrame, std::int64_t framesDone, std::int64_t expectedTotal);

    // UI thread. Hides the window and forgets the frame, the counts and the rate: call it when a job
    // ends, so the next one starts from nothing.
    void reset();

    // What is shown now, for the window's owner and tests.
    QImage shownFrame() const { return frame_; }
    std::int64_t shownFramesDone() const { return done_; }
    std::int64_t shownExpectedTotal() const { return expected_; }
    QString progressText() const;

    // The line under the bar: `done` frames of `expected` (0: unknown), the percent, and the time
    // left at `framesPerSecond` (0 while the rate is not known yet).
    static QString describe(std::int64_t done, std::int64_t expected, double framesPerSecond);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void takeLatest();
    void place();

    class FrameView;

    // The frame view's size in device pixels, kept where the job's thread reads it: a frame larger than
    // the view is copied at the size it is shown at, not whole (a 4K frame would take 33 MB a copy).
    std::atomic<int> viewWidth_{640};
    std::atomic<int> viewHeight_{360};
    std::mutex mutex_; // guards the pending values and the time of the last copy
    bool pending_ = false;
    std::chrono::steady_clock::time_point lastCopy_{};
    QImage pendingFrame_;
    std::int64_t pendingDone_ = 0;
    std::int64_t pendingExpected_ = 0;

    QImage frame_;
    std::int64_t done_ = 0;
    std::int64_t expected_ = 0;
    std::int64_t firstDone_ = -1; // the count with the first frame shown: the rate counts from there
    QElapsedTimer sinceFirst_;
    bool dismissed_ = false;  // the user closed the window during this job
    bool userPlaced_ = false; // the user moved or resized it: it is no longer placed
    QRect placedAt_;          // where place() put it last
    QPointer<QWidget> area_;
    std::function<bool()> mayClose_;
    std::function<void(const QString&)> listener_;
    FrameView* view_;
    QProgressBar* bar_;
    QLabel* label_;
    RepaintPacer* pacer_;
};

} // namespace talveros::ui
