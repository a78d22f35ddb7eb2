#pragma once
// The compose dialog's live "On the fan" view: the video being composed, as the fan will show it,
// playing at its own 12 frames a second. A thread of its own prepares the composition (reading the pictures
// and shaping the text once, as the compose job does), then draws each frame with the composer,
// encodes it with the job's own frame encoder and draws it round as the region preview's fan view
// does (FanViewPreview::draw); the UI thread only paints the newest picture. A new composition replaces the
// one being shown; the result of each preparation (the composer's refusal, or what it will draw) is
// handed to the UI thread.
#include "compose/composition.h"
#include "decode/device_geometry.h"
#include "decode/level_curve.h"

#include <QImage>
#include <QWidget>

#include <opencv2/core.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace talveros {
class FrameEncoder;
namespace compose {
class Composer;
}
} // namespace talveros

namespace talveros::ui {

class RepaintPacer;

class ComposeLiveView final : public QWidget {
    Q_OBJECT
public:
    // What the preparation of a composition gave: the composer's refusal (empty when it can be made), its
    // frames and its layers' descriptions.
    struct Prepared {
        std::uint64_t generation = 0;
        std::string refusal;
        std::int64_t frames = 0;
        std::vector<std::string> description;
    };

    // `prepared` runs on the UI thread once a composition given to show() has been prepared (a composition
    // replaced before it was prepared is never reported).
    explicit ComposeLiveView(std::function<void(const Prepared&)> prepared, QWidget* parent = nullptr);
    ~ComposeLiveView() override; // stops and joins the drawing thread

    // UI thread, never waits: shows `composition` for a fan of this geometry and type in `mode`, from its
    // first frame. The generation its Prepared will carry.
    std::uint64_t show(const compose::Composition& composition, const DeviceGeometry& geometry,
                       std::uint8_t deviceType, ColourMode mode);
    // UI thread: nothing to show (the drawing thread lets go of the pictures).
    void clear();

    // The picture painted now (null before the first), at the round picture's own size, and the
    // frame of the video it is.
    QImage shownPicture() const { return shown_; }
    std::int64_t shownFrame() const { return shownFrame_; }
    // How long the drawing thread took for its frames so far (composer, encoder and round picture),
    // the mean and the longest; zero before the first.
    std::chrono::microseconds meanFrameTime() const;
    std::chrono::microseconds longestFrameTime() const;
    static QString title();

    // One frame as the view draws it: frame `index` of the composer, encoded by `encoder` (made for
    // the composer's region) and drawn round. `scratch` holds the drawn frame between calls.
    static QImage drawFrame(const compose::Composer& composer, const FrameEncoder& encoder,
                            std::int64_t index, cv::Mat& scratch);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Request {
        std::uint64_t generation = 0;
        compose::Composition composition;
        DeviceGeometry geometry;
        std::uint8_t deviceType = 0;
        ColourMode mode = ColourMode::Colorful;
    };

    void run();
    void takePicture();

    std::function<void(const Prepared&)> prepared_;
    std::uint64_t generation_ = 0; // UI thread: the last show()'s, and the fan it draws for
    std::optional<std::uint8_t> shownType_;
    int shownPixels_ = 0;

    mutable std::mutex mutex_; // guards the members below up to the thread
    std::condition_variable wake_;
    bool stopping_ = false;
    std::optional<Request> request_; // waiting for the drawing thread
    bool clearing_ = false;
    QImage latest_; // drawn, not yet taken by the UI thread
    std::int64_t latestFrame_ = -1;
    std::uint64_t latestGeneration_ = 0;
    std::int64_t framesTimed_ = 0;
    std::chrono::microseconds totalTime_{0};
    std::chrono::microseconds longestTime_{0};

    QImage shown_;
    std::int64_t shownFrame_ = -1;
    RepaintPacer* pacer_;
    std::thread thread_; // last: started once everything above exists
};

} // namespace talveros::ui
