#include "decode/polar_sampler.h"

#include "decode/frame_encoder.h"
#include "decode_test_support.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

namespace talveros {
namespace {

using test::noisePicture;

std::vector<SamplerKernel> kernels() {
    std::vector<SamplerKernel> all = {SamplerKernel::Portable};
    if (PolarSampler::bestKernel() == SamplerKernel::Avx2) {
        all.push_back(SamplerKernel::Avx2);
    }
    return all;
}

// What the sampler must equal: cv::remap, then the colour swap and the levels.
void reference(const cv::Mat& source, const cv::Mat& mapX, const cv::Mat& mapY, cv::Mat& polar,
               const LevelCurve& curve) {
    samplePolar(source, mapX, mapY, polar);
    for (auto it = polar.begin<cv::Vec3b>(); it != polar.end<cv::Vec3b>(); ++it) {
        *it = cv::Vec3b(curve[(*it)[2]], curve[(*it)[1]], curve[(*it)[0]]);
    }
}

int differingBytes(const cv::Mat& a, const cv::Mat& b) {
    return cv::countNonZero(a.reshape(1) != b.reshape(1));
}

// Checks two frames in a row on the same polar images, so pixels the border leaves alone carry over.
void expectSameAsRemap(const cv::Mat& mapX, const cv::Mat& mapY, const std::vector<cv::Mat>& frames,
                       const LevelCurve& curve) {
    for (const auto kernel : kernels()) {
        SCOPED_TRACE(kernel == SamplerKernel::Avx2 ? "AVX2" : "portable");
        PolarSampler sampler(mapX, mapY);
        sampler.setKernel(kernel);
        cv::Mat fast(mapX.size(), CV_8UC3), slow;
        cv::RNG(9).fill(fast, cv::RNG::UNIFORM, 0, 256); // whatever the image held before
        slow = fast.clone();
        for (std::size_t f = 0; f < frames.size(); ++f) {
            sampler.sampleAndLevel(frames[f], fast, curve);
            reference(frames[f], mapX, mapY, slow, curve);
            ASSERT_EQ(differingBytes(fast, slow), 0) << "frame " << f << " of " << frames[f].size();
        }
    }
}

TEST(PolarSampler, EqualsRemapAtRandomPointsInAndAroundTheFrame) {
    // Random points cover all 1024 fractions, the interior, the edge band and the outside.
    for (const cv::Size size : {cv::Size(97, 61), cv::Size(320, 240), cv::Size(4, 4), cv::Size(2, 3)}) {
        SCOPED_TRACE(size);
        cv::Mat mapX(300, 256, CV_32FC1), mapY(300, 256, CV_32FC1);
        cv::RNG rng(size.area());
        rng.fill(mapX, cv::RNG::UNIFORM, -4.0, size.width + 4.0);
        rng.fill(mapY, cv::RNG::UNIFORM, -4.0, size.height + 4.0);
        // Whole and half pixels, where rounding to 1/32 pixel meets its ties.
        for (int i = 0; i < 2000; ++i) {
            mapX.at<float>(i) = std::round(mapX.at<float>(i) * 2) / 2;
            mapY.at<float>(i) = std::round(mapY.at<float>(i) * 2) / 2 + 1.0f / 64;
        }
        expectSameAsRemap(mapX, mapY, {noisePicture(size, 1), noisePicture(size, 2)},
                          levelCurve(ColourMode::Common));
    }
}

TEST(PolarSampler, EqualsRemapForEveryTypeAndRegionsCrossingTheEdges) {
    const cv::Size size(320, 240);
    const Region regions[] = {
        {160, 120, 100}, // inside
        {160, 120, 200}, // crosses all four edges
        {0, 0, 150},     // centred on a corner
        {319, 120, 40},  // on the right edge
        {-50, 260, 90},  // centre outside the frame
        {160, 120, 5000} // almost everything outside
    };
    for (const auto& info : listedDeviceTypes()) {
        const auto geometry = *geometryForType(info.type);
        for (const auto& region : regions) {
            SCOPED_TRACE(testing::Message() << "type " << int(info.type) << " region " << region.centreX
                                            << "," << region.centreY << "," << region.radius);
            const FrameEncoder encoder(geometry, info.type, ColourMode::Colorful, region);
            expectSameAsRemap(encoder.mapX(), encoder.mapY(),
                              {noisePicture(size, info.type), noisePicture(size, 77)},
                              levelCurve(ColourMode::Highlight));
        }
    }
}

TEST(PolarSampler, EqualsRemapOnTinyPicturesAndSmallCirclesAtTheEdges) {
    // Nearly every point is an edge point here: far more than one row of cv::remap may hold.
    struct Case {
        cv::Size size;
        Region region;
    };
    const Case cases[] = {
        {{1, 1}, {0, 0, 0}},          {{1, 1}, {0, 0, 1}},          {{3, 2}, {1, 1, 1}},
        {{8, 8}, {4, 4, 4}},          {{2, 100}, {1, 50, 1}},       {{100, 2}, {50, 1, 50}},
        {{3840, 2160}, {0, 0, 3}},    {{3840, 2160}, {3839, 0, 2}}, {{3840, 2160}, {3839, 2159, 3}},
        {{3840, 2160}, {0, 2159, 1}}, {{3840, 2160}, {1920, 0, 3}}, {{3840, 2160}, {0, 1080, 2}},
    };
    for (const auto& c : cases) {
        const auto geometry = *geometryForType(4); // the most points: 256 x 1020
        SCOPED_TRACE(testing::Message() << c.size << " region " << c.region.centreX << "," << c.region.centreY
                                        << "," << c.region.radius);
        const FrameEncoder encoder(geometry, 4, ColourMode::Common, c.region);
        expectSameAsRemap(encoder.mapX(), encoder.mapY(),
                          {noisePicture(c.size, 21), noisePicture(c.size, 22)},
                          levelCurve(ColourMode::Common));
    }
}

TEST(PolarSampler, EqualsRemapWhenTheFrameSizeChangesAndOnViews) {
    const auto geometry = *geometryForType(4);
    const FrameEncoder encoder(geometry, 4, ColourMode::Common, Region{200, 150, 180});
    const cv::Mat big = noisePicture({500, 400}, 5);
    // A view into a larger picture: rows are further apart than the view is wide.
    const cv::Mat view = big(cv::Rect(37, 21, 400, 300));
    expectSameAsRemap(encoder.mapX(), encoder.mapY(),
                      {noisePicture({400, 300}, 3), noisePicture({250, 200}, 4), view, big},
                      levelCurve(ColourMode::Common));
}

TEST(PolarSampler, EqualsRemapOnAFullHdFrame) {
    const cv::Mat source = noisePicture({1920, 1080}, 11);
    for (const Region region : {Region{960, 540, 540}, Region{960, 540, 960}}) {
        const FrameEncoder encoder(*geometryForType(4), 4, ColourMode::Common, region);
        expectSameAsRemap(encoder.mapX(), encoder.mapY(), {source}, levelCurve(ColourMode::Colorful));
    }
}

} // namespace
} // namespace talveros
