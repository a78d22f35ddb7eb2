#pragma once
// Turns video frames into device frames: samples a circle of the frame in polar form, converts the
// colour order, applies the colour mode's levels, thins the centre and packs the bit planes.
#include "decode/device_geometry.h"
#include "decode/frame_layout.h"
#include "decode/level_curve.h"
#include "decode/polar_sampler.h"

#include <opencv2/core.hpp>

#include <cstdint>
#include <span>
#include <string>

namespace talveros {

// The circle of the source frame that the fan shows, in source pixels.
struct Region {
    int centreX = 0;
    int centreY = 0;
    int radius = 0;

    friend bool operator==(const Region&, const Region&) = default;
};

class FrameEncoder {
public:
    // The largest source frame side the sampling takes (OpenCV's remap limit).
    static constexpr int maxSourceSide = PolarSampler::maxRemapSide;

    // A job's encoder: copies the geometry (a type switch reported by the fan cannot change a running
    // job), fills the level curve, and builds the two float polar maps once. The first frame starts at
    // geometry.writeCursor (0 after applyDeviceType). Throws std::invalid_argument for a geometry that
    // no listed type could have (P not a positive multiple of 8, L outside 1..2048, sizes that do not
    // agree).
    FrameEncoder(const DeviceGeometry& geometry, std::uint8_t deviceType, ColourMode mode, Region region);

    // A job has one encoder: a copy would share its polar image. Moving hands the job over.
    FrameEncoder(const FrameEncoder&) = delete;
    FrameEncoder& operator=(const FrameEncoder&) = delete;
    FrameEncoder(FrameEncoder&&) = default;
    FrameEncoder& operator=(FrameEncoder&&) = default;

    // The geometry as the job sees it; writeCursor follows every encodeFrame call.
    const DeviceGeometry& geometry() const { return geometry_; }
    std::uint8_t deviceType() const { return deviceType_; }
    const LevelCurve& curve() const { return curve_; }
    Region region() const { return region_; }

    // The sequential form: sample into the job's own persistent polarImage, colour order, levels,
    // thinning, pack into out (at least frameBytes bytes; exactly frameBytes are written) at
    // writeCursor, turn by frameAdvance. Any source size from 1 x 1 to maxSourceSide a side and any
    // region give a frame. Throws std::invalid_argument for an empty, non-8-bit 3-channel or larger
    // source (the message says why) or a short `out`.
    void encodeFrame(const cv::Mat& sourceBgr, std::span<std::uint8_t> out);

    // Thread-safe form for a pipeline: frame number `frameIndex` of the file, with a caller-owned
    // polar image (CV_8UC3, L rows x P cols, zero-filled before its first use and then reused only by
    // that caller). Gives exactly the bytes the frameIndex-th encodeFrame call gives, as long as every
    // frame so far had the same size.
    void encodeFrameAt(const cv::Mat& sourceBgr, std::int64_t frameIndex, cv::Mat& polarImage,
                       std::span<std::uint8_t> out) const;

    // Zero-filled L x P CV_8UC3.
    cv::Mat newPolarImage() const;

    // The job's polar image as the last encodeFrame left it (red, green, blue after levels and
    // thinning): exactly what that frame packed.
    const cv::Mat& polarImage() const { return polarImage_; }

    // The sampling maps: row k, column j sample the source at (mapX, mapY), CV_32FC1, L x P.
    const cv::Mat& mapX() const { return mapX_; }
    const cv::Mat& mapY() const { return mapY_; }

private:
    DeviceGeometry geometry_;
    std::uint8_t deviceType_;
    LevelCurve curve_;
    Region region_;
    int firstCursor_ = 0;
    std::int64_t framesEncoded_ = 0;
    cv::Mat mapX_, mapY_;
    PolarSampler sampler_;
    cv::Mat polarImage_;
    PackKernel packKernel_ = bestPackKernel();
};

// Why a source frame of `size` cannot be encoded (more than maxSourceSide pixels a side), in words.
std::string sourceTooLarge(cv::Size size);

// Polar sampling exactly as the encoder does it: cv::remap with bicubic interpolation and a
// transparent border, so destination pixels that cannot be sampled keep what they held.
void samplePolar(const cv::Mat& sourceBgr, const cv::Mat& mapX, const cv::Mat& mapY, cv::Mat& polarImage);

// Steps after sampling, in place on the polar image: blue-green-red to red-green-blue, the level
// curve on every channel byte, then the centre thinning of pixels 0 to 4 on each row.
void finishPolarImage(cv::Mat& polarImage, const LevelCurve& curve);

// The centre thinning alone: pixels 0 to 4 of row k are lit on one line in 24, 6, 3, on the odd lines
// and on 11 lines in 12 respectively, black otherwise.
void thinCentre(cv::Mat& polarImage);

} // namespace talveros
