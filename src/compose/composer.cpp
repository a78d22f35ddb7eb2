#include "compose/composer.h"

#include "decode/media_library.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <system_error>

namespace talveros::compose {

// One layer, ready to draw: its pictures premultiplied, and where each lies at a time t.
struct Composer::Prepared {
    Layer layer;
    std::vector<cv::Mat> images;  // premultiplied blue-green-red-alpha, drawn `prescale` times larger
    double prescale = 1.0;        // than the layer shows them at scale 1
    cv::Point2d offset{0.0, 0.0}; // where an image's centre lies from the fan's centre at t = 0
    bool moves = false;           // spin, pulse or scroll: each frame places the images anew
    std::vector<cv::Mat> stills;  // the images on the canvas, for a layer that does not move
};

namespace {

constexpr double largestPulse = 4.0;
constexpr double smallestPulse = 0.1;

std::string inQuotes(const std::string& text) {
    return "\"" + text + "\"";
}

std::string number(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

cv::Mat readWithCodecs(const std::filesystem::path& path) {
    const PictureCodecs* pictures = pictureCodecs();
    if (!pictures) {
        return {};
    }
    try {
        return pictures->readPicture(path.string());
    } catch (const cv::Exception&) {
        return {};
    }
}

// 8-bit premultiplied blue-green-red-alpha from what a reader gives; empty for anything else.
cv::Mat premultiplied(const cv::Mat& picture) {
    if (picture.empty() || picture.depth() != CV_8U) {
        return {};
    }
    cv::Mat bgra;
    switch (picture.channels()) {
    case 1:
        cv::cvtColor(picture, bgra, cv::COLOR_GRAY2BGRA);
        return bgra;
    case 3:
        cv::cvtColor(picture, bgra, cv::COLOR_BGR2BGRA);
        return bgra;
    case 4:
        cv::cvtColor(picture, bgra, cv::COLOR_RGBA2mRGBA);
        return bgra;
    default:
        return {};
    }
}

// The picture scaled for the circle (`diameter` across, `prescale` times larger), and of a picture
// that fills it only the part that can ever show: within `visible` of its centre.
cv::Mat scaledForCircle(const cv::Mat& bgra, Fit fit, double diameter, double prescale, double visible) {
    const double w = bgra.cols;
    const double h = bgra.rows;
    const double scale =
        prescale * (fit == Fit::Fit ? diameter / std::hypot(w, h) : diameter / std::min(w, h));
    // Cut in the picture's own pixels first, so a long thin picture is never made large.
    const double keep = visible / scale;
    const int cutW = static_cast<int>(std::min(w, std::ceil(2.0 * keep) + 2.0));
    const int cutH = static_cast<int>(std::min(h, std::ceil(2.0 * keep) + 2.0));
    const cv::Rect cut((bgra.cols - cutW) / 2, (bgra.rows - cutH) / 2, cutW, cutH);
    const cv::Size size(std::max(1, static_cast<int>(std::lround(cutW * scale))),
                        std::max(1, static_cast<int>(std::lround(cutH * scale))));
    cv::Mat scaled;
    cv::resize(bgra(cut), scaled, size, 0, 0, scale < 1.0 ? cv::INTER_AREA : cv::INTER_CUBIC);
    return scaled;
}

double pulseAt(const std::optional<Pulse>& pulse, double t) {
    if (!pulse) {
        return 1.0;
    }
    return 1.0 + (pulse->scale - 1.0) * (1.0 - std::cos(2.0 * std::numbers::pi * t / pulse->period)) / 2.0;
}

// `layer` over `out` (8-bit blue-green-red): out = layer + out * (1 - alpha).
void over(const cv::Mat& layer, cv::Mat& out) {
    for (int y = 0; y < out.rows; ++y) {
        const std::uint8_t* src = layer.ptr<std::uint8_t>(y);
        std::uint8_t* dst = out.ptr<std::uint8_t>(y);
        for (int x = 0; x < out.cols; ++x, src += 4, dst += 3) {
            const unsigned a = src[3];
            if (a == 0) {
                continue;
            }
            const unsigned keep = 255 - a;
            for (int c = 0; c < 3; ++c) {
                dst[c] = static_cast<std::uint8_t>(std::min(255u, src[c] + (dst[c] * keep + 127) / 255));
            }
        }
    }
}

std::string checkRange(const Layer& layer) {
    if (layer.pulse) {
        if (!(layer.pulse->scale >= smallestPulse && layer.pulse->scale <= largestPulse)) {
            return "--pulse's SCALE is from " + number(smallestPulse) + " to " + number(largestPulse) +
                   ", not " + number(layer.pulse->scale);
        }
        if (!(layer.pulse->period > 0.0)) {
            return "--pulse's PERIOD is a number of seconds above 0, not " + number(layer.pulse->period);
        }
    }
    if (!std::isfinite(layer.spin)) {
        return "--spin takes a number of turns a second";
    }
    if (layer.kind == Layer::Kind::Slideshow) {
        if (layer.pictures.empty()) {
            return "--slideshow needs at least one picture";
        }
        if (!(layer.each > 0.0)) {
            return "--each is a number of seconds above 0, not " + number(layer.each);
        }
        if (!(layer.fade >= 0.0 && layer.fade <= layer.each)) {
            return "--fade is a number of seconds from 0 to --each (" + number(layer.each) + "), not " +
                   number(layer.fade);
        }
    }
    if (layer.kind == Layer::Kind::Text) {
        if (layer.text.empty()) {
            return "--text needs a text";
        }
        if (!(layer.style.sizePx >= 1.0 && layer.style.sizePx <= 4096.0)) {
            return "--size is a number of pixels from 1 to 4096, not " + number(layer.style.sizePx);
        }
        if (!(layer.style.outlinePx >= 0.0 && layer.style.outlinePx <= 256.0)) {
            return "--outline is a number of pixels from 0 to 256, not " + number(layer.style.outlinePx);
        }
        if (layer.placement == Placement::Scroll &&
            !(std::isfinite(layer.scrollSpeed) && layer.scrollSpeed != 0.0)) {
            return "--scroll takes a speed in pixels a second other than 0";
        }
    }
    return {};
}

// Why `path` cannot be a picture, before it is read; empty when it may be one.
std::string notAPictureFile(const std::filesystem::path& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) {
        return "cannot read " + path.string() + ": no such file";
    }
    if (!std::filesystem::is_regular_file(status)) {
        return "cannot read " + path.string() + ": not a file";
    }
    return {};
}

// The images of a layer that does not move, placed on the canvas once.
std::vector<cv::Mat> stillsOf(const Composer::Prepared& p, int radius) {
    const cv::Size canvas(2 * radius, 2 * radius);
    std::vector<cv::Mat> stills;
    for (const auto& image : p.images) {
        cv::Mat still = cv::Mat::zeros(canvas, CV_8UC4);
        const cv::Point2d centre(radius + p.offset.x, radius + p.offset.y);
        const cv::Point corner(static_cast<int>(std::lround(centre.x - (image.cols - 1) / 2.0)),
                               static_cast<int>(std::lround(centre.y - (image.rows - 1) / 2.0)));
        const cv::Rect into = cv::Rect(corner, image.size()) & cv::Rect(cv::Point(), canvas);
        if (into.area() > 0) {
            image(cv::Rect(into.tl() - corner, into.size())).copyTo(still(into));
        }
        stills.push_back(std::move(still));
    }
    return stills;
}

} // namespace

double lengthOf(const Composition& composition) {
    if (composition.seconds) {
        return *composition.seconds;
    }
    double longest = 0.0;
    for (const auto& layer : composition.layers) {
        if (layer.kind == Layer::Kind::Slideshow) {
            longest = std::max(longest, layer.each * static_cast<double>(layer.pictures.size()));
        }
    }
    return longest > 0.0 ? longest : 10.0;
}

double defaultTextSize(int pixelsPerLine) {
    return std::max(8.0, std::round(pixelsPerLine / 4.0));
}

std::optional<Composer> Composer::prepare(const Composition& composition, int pixelsPerLine, std::string& why,
                                          const PictureReader& readPicture) {
    const PictureReader read = readPicture ? readPicture : PictureReader(readWithCodecs);
    if (composition.layers.empty()) {
        why = "nothing to draw: give at least one --picture, --text or --slideshow";
        return std::nullopt;
    }
    const double seconds = lengthOf(composition);
    if (!std::isfinite(seconds) || seconds <= 0.0) {
        why = "--seconds is a length above 0, not " + number(seconds);
        return std::nullopt;
    }
    const auto frames = static_cast<std::int64_t>(std::llround(seconds * composeFramesPerSecond));
    if (frames < 1) {
        why = "--seconds " + number(seconds) + " is shorter than one frame (1/12 s)";
        return std::nullopt;
    }

    Composer composer;
    composer.radius_ = pixelsPerLine;
    composer.frames_ = frames;
    const int radius = pixelsPerLine;
    const double diameter = 2.0 * radius;
    const cv::Size canvas(2 * radius, 2 * radius);
    const TextEngine* engine = nullptr;

    for (const auto& given : composition.layers) {
        if (std::string range = checkRange(given); !range.empty()) {
            why = std::move(range);
            return std::nullopt;
        }
        auto prepared = std::make_shared<Prepared>();
        Prepared& p = *prepared;
        p.layer = given;
        Layer& layer = p.layer;
        p.moves = layer.spin != 0.0 || layer.pulse.has_value();
        std::ostringstream said;

        if (layer.kind == Layer::Kind::Text) {
            if (!engine) {
                std::string problem;
                engine = textEngine(problem);
                if (!engine) {
                    why = "the text engine cannot be loaded: " + problem;
                    return std::nullopt;
                }
            }
            if (!engine->hasFontFamily(layer.style.font)) {
                why = "no installed font family is called " + inQuotes(layer.style.font) +
                      " ('fc-list : family' lists them)";
                return std::nullopt;
            }
            if (!layer.sizeGiven) {
                layer.style.sizePx = defaultTextSize(pixelsPerLine);
            }
            DrawnText drawn;
            std::string where;
            if (layer.placement == Placement::Ring) {
                const double outer = radius - 1.0;
                drawn = engine->drawRing(layer.text, layer.style, canvas.width, outer);
                where = "round the ring between radii " +
                        number(std::floor(outer - engine->lineHeight(layer.style))) + " and " + number(outer);
            } else {
                drawn = engine->drawLine(layer.text, layer.style);
            }
            if (!drawn.problem.empty()) {
                why = "--text " + inQuotes(layer.text) + ": " + drawn.problem;
                return std::nullopt;
            }
            const cv::Mat& image = drawn.bgra;
            if (layer.placement == Placement::At) {
                // The box of the text, wherever it lies, within the circle.
                const double halfW = (image.cols - 2) / 2.0;
                const double halfH = (image.rows - 2) / 2.0;
                double farthest = 0.0;
                for (const double dx : {-halfW, halfW}) {
                    for (const double dy : {-halfH, halfH}) {
                        farthest = std::max(farthest, std::hypot(layer.at.x + dx, layer.at.y + dy));
                    }
                }
                if (farthest > radius) {
                    why = "--text " + inQuotes(layer.text) + " does not fit in the fan's circle at " +
                          number(layer.at.x) + "," + number(layer.at.y) + " (" +
                          std::to_string(image.cols - 2) + " x " + std::to_string(image.rows - 2) +
                          " pixels, the circle's radius is " + std::to_string(radius) +
                          "): make --size smaller";
                    return std::nullopt;
                }
                p.offset = layer.at;
                where = "centred at " + number(layer.at.x) + "," + number(layer.at.y);
            } else if (layer.placement == Placement::Scroll) {
                if (image.rows - 2 > canvas.height) {
                    why = "--text " + inQuotes(layer.text) +
                          " is taller than the fan's circle: make --size smaller";
                    return std::nullopt;
                }
                p.moves = true;
                where = "scrolling across at " + number(layer.scrollSpeed) + " pixels a second";
            }
            p.images.push_back(image);
            said << "text " << inQuotes(layer.text) << " in ";
            for (std::size_t i = 0; i < drawn.fonts.size(); ++i) {
                said << (i ? " and " : "") << drawn.fonts[i];
            }
            said << ", " << layer.style.sizePx << " px, " << where;
        } else {
            const double largest = layer.pulse ? std::max(1.0, layer.pulse->scale) : 1.0;
            const double smallest = layer.pulse ? std::min(1.0, layer.pulse->scale) : 1.0;
            p.prescale = largest;
            // What can show of a picture is within the circle at its smallest size, turned any way.
            const double visible = radius * largest / smallest + 2.0;
            for (const auto& path : layer.pictures) {
                if (std::string refusal = notAPictureFile(path); !refusal.empty()) {
                    why = std::move(refusal);
                    return std::nullopt;
                }
                const cv::Mat picture = premultiplied(read(path));
                if (picture.empty()) {
                    why = "cannot read " + path.string() + " as a picture";
                    return std::nullopt;
                }
                p.images.push_back(scaledForCircle(picture, layer.fit, diameter, p.prescale, visible));
            }
            if (layer.kind == Layer::Kind::Picture) {
                said << "picture " << layer.pictures.front().string();
            } else {
                said << "slideshow of " << layer.pictures.size() << " pictures, " << layer.each << " s each, "
                     << layer.fade << " s fades";
            }
            said << (layer.fit == Fit::Fit ? ", fitted" : ", filling the circle");
        }
        if (layer.spin != 0.0) {
            said << ", " << layer.spin << " turns a second";
        }
        if (layer.pulse) {
            said << ", pulsing to " << layer.pulse->scale << " over " << layer.pulse->period << " s";
        }
        if (!p.moves) {
            p.stills = stillsOf(p, radius);
        }
        composer.description_.push_back(said.str());
        composer.layers_.push_back(std::move(prepared));
    }

    return composer;
}

void Composer::drawFrame(std::int64_t index, cv::Mat& bgr) const {
    const cv::Size canvas = canvasSize();
    bgr.create(canvas, CV_8UC3);
    bgr.setTo(cv::Scalar::all(0));
    const double t = static_cast<double>(index) / composeFramesPerSecond;
    const cv::Point2d centre(radius_, radius_);

    // Image `i` of a layer where it lies at t, on a canvas of its own.
    const auto placed = [&](const Prepared& p, std::size_t i) -> cv::Mat {
        if (!p.moves) {
            return p.stills[i];
        }
        const cv::Mat& image = p.images[i];
        const Layer& layer = p.layer;
        cv::Point2d offset = p.offset;
        if (layer.kind == Layer::Kind::Text && layer.placement == Placement::Scroll) {
            // In at one side of the circle, out at the other, and round again.
            const double width = image.cols;
            const double travel = std::fmod(std::abs(layer.scrollSpeed) * t, canvas.width + width);
            const double left = layer.scrollSpeed > 0 ? radius_ - travel : -radius_ - width + travel;
            offset = {left + width / 2.0, 0.0};
        }
        const double scale = pulseAt(layer.pulse, t) / p.prescale;
        const double angle = 2.0 * std::numbers::pi * layer.spin * t; // +x towards +y: clockwise
        const double c = std::cos(angle);
        const double s = std::sin(angle);
        // The image's centre to `offset` at `scale`, then the whole turned about the fan's centre.
        const cv::Point2d anchor((image.cols - 1) / 2.0, (image.rows - 1) / 2.0);
        const cv::Point2d at = centre + offset;
        const double tx = at.x - scale * anchor.x;
        const double ty = at.y - scale * anchor.y;
        const cv::Matx23d toPlace(scale, 0, tx, 0, scale, ty);
        const cv::Matx23d turn(c, -s, centre.x - c * centre.x + s * centre.y, s, c,
                               centre.y - s * centre.x - c * centre.y);
        const cv::Matx23d m(turn(0, 0) * toPlace(0, 0), turn(0, 1) * toPlace(1, 1),
                            turn(0, 0) * toPlace(0, 2) + turn(0, 1) * toPlace(1, 2) + turn(0, 2),
                            turn(1, 0) * toPlace(0, 0), turn(1, 1) * toPlace(1, 1),
                            turn(1, 0) * toPlace(0, 2) + turn(1, 1) * toPlace(1, 2) + turn(1, 2));
        cv::Mat out;
        cv::warpAffine(image, out, m, canvas, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar::all(0));
        return out;
    };

    for (const auto& shared : layers_) {
        const Prepared& p = *shared;
        if (p.layer.kind != Layer::Kind::Slideshow) {
            over(placed(p, 0), bgr);
            continue;
        }
        const auto count = static_cast<std::int64_t>(p.images.size());
        const double each = p.layer.each;
        const auto slot = static_cast<std::int64_t>(std::floor(t / each));
        const auto current = static_cast<std::size_t>(slot % count);
        const double into = t - static_cast<double>(slot) * each;
        const double fade = p.layer.fade;
        if (fade <= 0.0 || into < each - fade) {
            over(placed(p, current), bgr);
            continue;
        }
        // The fade into the next slide (the first after the last, so the video loops).
        const double weight = (into - (each - fade)) / fade;
        cv::Mat blend;
        cv::addWeighted(placed(p, current), 1.0 - weight, placed(p, (current + 1) % p.images.size()), weight,
                        0.0, blend);
        over(blend, bgr);
    }
}

} // namespace talveros::compose
