#pragma once
// Fast polar sampling that gives exactly the bytes of cv::remap with bicubic interpolation and a
// transparent border, followed by the encoder's colour order and levels, in one pass.
//
// cv::remap rounds each sampling point to 1/32 pixel and weighs the 4 x 4 neighbours with 16-bit
// fixed-point weights (15 fraction bits), rounding the sum to the nearest byte. This sampler uses the
// same rounded points (cv::convertMaps), the same weight table and the same rounding, and hands every
// point whose neighbourhood crosses the frame's edge back to cv::remap, so its bytes are cv::remap's.
#include "decode/level_curve.h"

#include <opencv2/core.hpp>

#include <vector>

namespace talveros {

enum class SamplerKernel { Portable, Avx2 };

class PolarSampler {
public:
    // The largest picture side cv::remap (and the 16-bit sampling points) can take.
    static constexpr int maxRemapSide = 32766;

    PolarSampler() = default; // samples nothing until assigned one built from maps

    // Precomputes the rounded sampling points of two CV_32FC1 maps of the same size.
    PolarSampler(const cv::Mat& mapX, const cv::Mat& mapY);

    // Samples `sourceBgr` (CV_8UC3, at most maxRemapSide pixels a side) into `polar` (CV_8UC3, the maps'
    // size, continuous) as cv::remap(sourceBgr, polar, mapX, mapY, INTER_CUBIC, BORDER_TRANSPARENT) would,
    // then swaps blue and red and applies `curve` to every byte of every pixel, including those the border
    // left as they were. Thread-safe for distinct `polar` images.
    void sampleAndLevel(const cv::Mat& sourceBgr, cv::Mat& polar, const LevelCurve& curve) const;

    // The fastest kernel this processor runs.
    static SamplerKernel bestKernel();
    void setKernel(SamplerKernel kernel) { kernel_ = kernel; }

private:
    cv::Mat mapX_, mapY_;
    // The points in the order they are visited (by source row, then column):
    cv::Mat points_;         // CV_16SC2: the integer part of each sampling point
    cv::Mat fractions_;      // CV_16UC1: its fraction, row * 32 + column, 1/32 pixel each
    std::vector<int> order_; // the polar image pixel each visited point fills
    SamplerKernel kernel_ = SamplerKernel::Portable;
};

} // namespace talveros
