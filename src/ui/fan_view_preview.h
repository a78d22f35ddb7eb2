#pragma once
// The region preview's live fan view: the chosen circle of the preview's current frame as the fan will
// show it, drawn on a thread of its own by the decode job's own steps (the job's polar sampling,
// colour mode levels and packing, unpacked again and drawn round as `talveros-cli inspect` and the
// fan-view player draw a .BIN frame). Only the newest request is kept: a frame that comes while
// another is drawn replaces the one waiting, so a slow drawing never holds the preview back.
#include "decode/device_geometry.h"
#include "decode/frame_encoder.h"
#include "decode/level_curve.h"

#include <QImage>

#include <opencv2/core.hpp>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace talveros::ui {

class FanViewPreview {
public:
    struct Picture {
        QImage image; // renderRound's size (twice the pixels per line), RGB32
        Region region;
    };

    // `drawn` runs on the drawing thread each time a new picture is ready for takePicture().
    explicit FanViewPreview(std::function<void()> drawn);
    ~FanViewPreview(); // stops and joins the drawing thread; a picture being drawn is dropped
    FanViewPreview(const FanViewPreview&) = delete;
    FanViewPreview& operator=(const FanViewPreview&) = delete;

    // Any thread. The job's geometry, device type and colour mode; until given, requests are ignored.
    void setEncoding(const DeviceGeometry& geometry, std::uint8_t deviceType, ColourMode mode);
    // Any thread, never waits for a drawing: copies `frame` and asks for `region` of it to be drawn.
    void request(const cv::Mat& frame, const Region& region);
    // Any thread: forgets the encoding, the waiting request and the picture not yet taken; what is
    // being drawn now is dropped when done, and the drawing thread lets go of its frame buffers.
    void reset();
    bool hasEncoding() const;
    // The newest picture since the last call, if any.
    std::optional<Picture> takePicture();

    // One frame as the fan shows it: `frame` encoded as the first frame of a .BIN by `encoder`,
    // unpacked and drawn round (exactly what inspect draws of that frame of the file). Null with
    // `error` set when the frame cannot be encoded.
    static QImage draw(const FrameEncoder& encoder, const cv::Mat& frame, std::string& error);

private:
    struct Encoding {
        DeviceGeometry geometry;
        std::uint8_t deviceType = 0;
        ColourMode mode = ColourMode::Colorful;
    };

    void run();

    std::function<void()> drawn_;
    mutable std::mutex mutex_; // guards everything below but the drawing thread's own state
    std::condition_variable wake_;
    bool stopping_ = false;
    std::uint64_t generation_ = 0; // a new encoding or a reset makes what is being drawn stale
    std::optional<Encoding> encoding_;
    bool requested_ = false;
    bool releasing_ = false; // the drawing thread is to free its buffers
    cv::Mat frame_;          // the waiting request's frame; its buffer swaps with the drawing thread's
    Region region_;
    std::optional<Picture> picture_;
    std::thread thread_;
};

} // namespace talveros::ui
