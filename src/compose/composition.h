#pragma once
// What a composed video is made of: layers of pictures and text, drawn in order over black within the
// fan's circle, for a number of seconds. Lengths are in fan pixels: the fan's radius is its pixels
// per line, and a layer's picture is drawn on a square twice that wide.
#include "compose/text_engine.h"

#include <opencv2/core.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace talveros::compose {

// The size breathing between 1 and `scale` and back over `period` seconds.
struct Pulse {
    double scale = 1.0;
    double period = 1.0;
};

enum class Fit {
    Fit,  // the whole picture within the circle (its diagonal across it)
    Fill, // the circle covered (the picture's shorter side across it), the rest cut
};

enum class Placement {
    At,     // the text's centre at `at`, pixels right of and below the fan's centre
    Ring,   // round the rim, reading clockwise, centred at the top
    Scroll, // across the middle, `scrollSpeed` pixels a second to the left (negative: to the right)
};

struct Layer {
    enum class Kind { Picture, Text, Slideshow };
    Kind kind = Kind::Picture;

    std::vector<std::filesystem::path> pictures; // one for a picture, the slides of a slideshow
    Fit fit = Fit::Fit;
    double spin = 0.0; // turns a second, clockwise as the fan shows it; negative: anticlockwise
    std::optional<Pulse> pulse;

    std::string text;
    TextStyle style;
    bool sizeGiven = false; // else a quarter of the fan's radius
    Placement placement = Placement::At;
    cv::Point2d at{0.0, 0.0};
    double scrollSpeed = 0.0;

    double each = 2.0; // seconds each slide shows, its fade into the next included
    double fade = 0.5; // seconds of the cross-fade at the end of each slide
};

struct Composition {
    std::optional<double> seconds; // default: a slideshow's round of slides, else 10 seconds
    std::vector<Layer> layers;
};

// The frames a composed video has: 12 a second.
inline constexpr int composeFramesPerSecond = 12;

} // namespace talveros::compose
