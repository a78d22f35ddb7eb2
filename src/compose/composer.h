#pragma once
// Draws the frames of a composed video: every picture read and every text shaped once, then each
// frame drawn on its own (any frame, from any thread) as the 8-bit blue-green-red square the frame
// encoder samples, the fan's circle inscribed in it.
#include "compose/composition.h"
#include "decode/frame_encoder.h"

#include <opencv2/core.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace talveros::compose {

// A picture file as 8-bit blue-green-red or blue-green-red-alpha (not premultiplied); empty when it
// cannot be read. Default: the picture codecs of the media library.
using PictureReader = std::function<cv::Mat(const std::filesystem::path&)>;

class Composer {
public:
    // Reads and shapes everything the composition names for a fan of `pixelsPerLine` pixels a line. nullopt
    // with the reason in `why` for a composition that cannot be made: no layer, a length under one frame, a
    // picture that is missing or no picture, a font that is not installed, a character no font has, a
    // text that does not fit, or a value out of its range.
    static std::optional<Composer> prepare(const Composition& composition, int pixelsPerLine,
                                           std::string& why, const PictureReader& readPicture = {});

    std::int64_t frameCount() const { return frames_; }
    double seconds() const { return static_cast<double>(frames_) / composeFramesPerSecond; }
    // The square every frame is drawn on, and the circle of it the fan shows.
    cv::Size canvasSize() const { return {2 * radius_, 2 * radius_}; }
    Region region() const { return {radius_, radius_, radius_}; }
    // One line a layer: what it is and where it lies ("text "OPEN" in DejaVu Sans, round the ring
    // between radii 206 and 255").
    const std::vector<std::string>& description() const { return description_; }

    // Frame `index` (at index / 12 seconds) into `bgr`, made CV_8UC3 of canvasSize() if it is not.
    void drawFrame(std::int64_t index, cv::Mat& bgr) const;

    struct Prepared; // one layer, ready to draw

private:
    Composer() = default;
    int radius_ = 0;
    std::int64_t frames_ = 0;
    std::vector<std::shared_ptr<const Prepared>> layers_;
    std::vector<std::string> description_;
};

// Length of the composition's video in seconds: its own, else a slideshow's slides once round (the longest
// slideshow's), else 10.
double lengthOf(const Composition& composition);

// The default text size for a fan of `pixelsPerLine`: a quarter of its radius.
double defaultTextSize(int pixelsPerLine);

} // namespace talveros::compose
