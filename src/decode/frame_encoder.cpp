#include "decode/frame_encoder.h"

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

namespace talveros {
namespace {

void checkGeometry(const DeviceGeometry& g) {
    const int p = g.pixelsPerLine;
    const int l = g.linesPerFrame;
    bool ok = p > 0 && p % 8 == 0 && l > 0 && l <= lineOffsetCapacity && g.lineBytes == 3 * p &&
              g.groupsPerLine == p / 8 && g.planeBytes == 3 * p / 8 && g.frameBytes == l * g.lineBytes &&
              g.frameBytes <= frameBufferBytes && g.frameAdvance >= 0 && g.frameAdvance < g.frameBytes &&
              g.frameAdvance % g.lineBytes == 0 && g.writeCursor >= 0 && g.writeCursor < g.frameBytes &&
              g.writeCursor % g.lineBytes == 0;
    for (int k = 0; ok && k < 8; ++k) {
        ok = g.planeOffset[k] == k * g.planeBytes;
    }
    if (!ok) {
        throw std::invalid_argument("FrameEncoder: the geometry is not one a device type can have");
    }
}

// Row k, column j sample the source at radius R * j / P and angle 2 pi k / L, computed in double
// precision in this order and stored as float, so the samples land exactly where they always have.
void buildPolarMaps(const DeviceGeometry& g, Region region, cv::Mat& mapX, cv::Mat& mapY) {
    const int p = g.pixelsPerLine;
    const int l = g.linesPerFrame;
    mapX.create(l, p, CV_32FC1);
    mapY.create(l, p, CV_32FC1);
    // The centre goes through single precision on its way to the sampler.
    const double cx = static_cast<float>(region.centreX);
    const double cy = static_cast<float>(region.centreY);
    const double maxRadius = region.radius;
    for (int k = 0; k < l; ++k) {
        const double cp = std::cos(k * 2 * std::numbers::pi / l);
        const double sp = std::sin(k * 2 * std::numbers::pi / l);
        auto* mx = mapX.ptr<float>(k);
        auto* my = mapY.ptr<float>(k);
        for (int j = 0; j < p; ++j) {
            const double r = maxRadius * j / p;
            mx[j] = static_cast<float>(r * cp + cx);
            my[j] = static_cast<float>(r * sp + cy);
        }
    }
}

// Pixels 0 to 4 of row k: lit on one line in 24, 6, 3, on the odd lines, and on 11 lines in 12.
inline bool thinnedOut(int pixel, int row) {
    switch (pixel) {
    case 0:
        return row % 24 != 0;
    case 1:
        return row % 6 != 0;
    case 2:
        return row % 3 != 0;
    case 3:
        return row % 2 == 0;
    default:
        return row % 12 == 0;
    }
}

void checkSource(const cv::Mat& source) {
    if (source.empty() || source.type() != CV_8UC3) {
        throw std::invalid_argument(
            "FrameEncoder: the source frame must be a non-empty 8-bit 3-channel image");
    }
    if (source.cols > FrameEncoder::maxSourceSide || source.rows > FrameEncoder::maxSourceSide) {
        throw std::invalid_argument(sourceTooLarge(source.size()));
    }
}

} // namespace

std::string sourceTooLarge(cv::Size size) {
    return "the picture is " + std::to_string(size.width) + " x " + std::to_string(size.height) +
           " pixels; at most " + std::to_string(FrameEncoder::maxSourceSide) +
           " pixels a side can be encoded";
}

void samplePolar(const cv::Mat& sourceBgr, const cv::Mat& mapX, const cv::Mat& mapY, cv::Mat& polarImage) {
    cv::remap(sourceBgr, polarImage, mapX, mapY, cv::INTER_CUBIC, cv::BORDER_TRANSPARENT);
}

void finishPolarImage(cv::Mat& polarImage, const LevelCurve& curve) {
    for (int k = 0; k < polarImage.rows; ++k) {
        std::uint8_t* px = polarImage.ptr<std::uint8_t>(k);
        for (int j = 0; j < polarImage.cols; ++j, px += 3) {
            const std::uint8_t blue = px[0];
            px[0] = curve[px[2]];
            px[1] = curve[px[1]];
            px[2] = curve[blue];
        }
    }
    thinCentre(polarImage);
}

void thinCentre(cv::Mat& polarImage) {
    for (int k = 0; k < polarImage.rows; ++k) {
        std::uint8_t* px = polarImage.ptr<std::uint8_t>(k);
        for (int j = 0; j < 5 && j < polarImage.cols; ++j) {
            if (thinnedOut(j, k)) {
                px[3 * j] = px[3 * j + 1] = px[3 * j + 2] = 0;
            }
        }
    }
}

FrameEncoder::FrameEncoder(const DeviceGeometry& geometry, std::uint8_t deviceType, ColourMode mode,
                           Region region)
    : geometry_(geometry), deviceType_(deviceType), curve_(levelCurve(mode)), region_(region) {
    checkGeometry(geometry_);
    firstCursor_ = geometry_.writeCursor;
    buildPolarMaps(geometry_, region_, mapX_, mapY_);
    sampler_ = PolarSampler(mapX_, mapY_);
    polarImage_ = newPolarImage();
}

cv::Mat FrameEncoder::newPolarImage() const {
    return cv::Mat::zeros(geometry_.linesPerFrame, geometry_.pixelsPerLine, CV_8UC3);
}

void FrameEncoder::encodeFrame(const cv::Mat& sourceBgr, std::span<std::uint8_t> out) {
    encodeFrameAt(sourceBgr, framesEncoded_, polarImage_, out);
    ++framesEncoded_;
    geometry_.writeCursor = cursorAtFrame(geometry_, firstCursor_, framesEncoded_);
}

void FrameEncoder::encodeFrameAt(const cv::Mat& sourceBgr, std::int64_t frameIndex, cv::Mat& polarImage,
                                 std::span<std::uint8_t> out) const {
    checkSource(sourceBgr);
    const DeviceGeometry& g = geometry_;
    if (polarImage.type() != CV_8UC3 || polarImage.rows != g.linesPerFrame ||
        polarImage.cols != g.pixelsPerLine || !polarImage.isContinuous()) {
        throw std::invalid_argument(
            "FrameEncoder: the polar image must be a continuous L x P 8-bit 3-channel image");
    }
    if (out.size() < static_cast<std::size_t>(g.frameBytes)) {
        throw std::invalid_argument("FrameEncoder: the output holds fewer than " +
                                    std::to_string(g.frameBytes) + " bytes");
    }
    if (frameIndex < 0) {
        throw std::invalid_argument("FrameEncoder: negative frame index");
    }

    sampler_.sampleAndLevel(sourceBgr, polarImage, curve_);
    thinCentre(polarImage);

    int cursor = cursorAtFrame(g, firstCursor_, frameIndex);
    for (int k = 0; k < g.linesPerFrame; ++k) {
        if (cursor == 0) {
            cursor = g.frameBytes;
        }
        cursor -= g.lineBytes;
        packLine(polarImage.ptr<std::uint8_t>(k), g.planeBytes, out.data() + cursor, packKernel_);
    }
    if (interleavesPairs(deviceType_)) {
        interleavePairs(out.first(static_cast<std::size_t>(g.frameBytes)));
    }
}

} // namespace talveros
