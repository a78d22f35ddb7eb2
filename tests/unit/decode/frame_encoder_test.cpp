#include "decode/frame_encoder.h"

#include "decode/bin_file.h"
#include "decode_test_support.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <vector>

namespace talveros {
namespace {

using test::noisePicture;

std::vector<std::uint8_t> packedRow(const cv::Mat& polar, int row, const DeviceGeometry& g) {
    std::vector<std::uint8_t> slot(static_cast<std::size_t>(g.lineBytes));
    packLine(polar.ptr<std::uint8_t>(row), g.planeBytes, slot.data(), PackKernel::Portable);
    return slot;
}

std::vector<std::uint8_t> slotBytes(const std::vector<std::uint8_t>& frame, int slot,
                                    const DeviceGeometry& g) {
    const auto begin = frame.begin() + static_cast<std::ptrdiff_t>(slot) * g.lineBytes;
    return {begin, begin + g.lineBytes};
}

bool sameBytes(const cv::Mat& a, const cv::Mat& b) {
    return a.size() == b.size() && a.type() == b.type() &&
           cv::countNonZero(a.reshape(1) != b.reshape(1)) == 0;
}

TEST(FrameEncoder, EveryTypeRoundTripsThroughTheReader) {
    const cv::Size size(320, 240);
    for (const auto& info : listedDeviceTypes()) {
        SCOPED_TRACE(int(info.type));
        const auto geometry = *geometryForType(info.type);
        // A region that crosses the top and bottom edges, so some samples are left as they were.
        FrameEncoder encoder(geometry, info.type, ColourMode::Common, Region{160, 120, 150});
        std::vector<std::uint8_t> frame(geometry.frameBytes);
        for (std::int64_t f = 0; f < 3; ++f) {
            std::fill(frame.begin(), frame.end(), std::uint8_t{0x5A});
            encoder.encodeFrame(noisePicture(size, 100 + f), frame);
            const cv::Mat back = BinFile::unpackFrame(geometry, info.type, f, frame);
            ASSERT_TRUE(sameBytes(back, encoder.polarImage())) << "frame " << f;
        }
    }
}

TEST(FrameEncoder, SlotOrderAndCursorFollowTheAdvance) {
    struct Case {
        std::uint8_t type;
        std::int64_t frame;
        int row, slot, cursorAfter;
    };
    const Case cases[] = {
        {0, 0, 0, 1023, 0}, {0, 0, 1023, 0, 0},      {0, 1, 0, 1023, 0},
        {0, 1, 1023, 0, 0}, {3, 0, 0, 1151, 124992}, {3, 1, 0, 185, (1152 - 2 * 966 + 1152) * 672},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "type " << int(c.type) << " frame " << c.frame << " row " << c.row);
        const auto geometry = *geometryForType(c.type);
        FrameEncoder encoder(geometry, c.type, ColourMode::Highlight, Region{40, 40, 30});
        std::vector<std::uint8_t> frame(geometry.frameBytes);
        for (std::int64_t f = 0; f <= c.frame; ++f) {
            encoder.encodeFrame(noisePicture({80, 80}, 7 + f), frame);
        }
        EXPECT_EQ(slotBytes(frame, c.slot, geometry), packedRow(encoder.polarImage(), c.row, geometry));
        EXPECT_EQ(encoder.geometry().writeCursor, c.cursorAfter);
    }
}

TEST(FrameEncoder, FrameAtGivesTheSequentialBytesWithPerCallerPolarImages) {
    const cv::Size size(200, 150);
    for (std::uint8_t type : {3, 6, 10}) {
        SCOPED_TRACE(int(type));
        const auto geometry = *geometryForType(type);
        const Region region{20, 140, 90}; // crosses the left and bottom edges
        FrameEncoder sequential(geometry, type, ColourMode::Colorful, region);
        const FrameEncoder pipeline(geometry, type, ColourMode::Colorful, region);
        cv::Mat polar[2] = {pipeline.newPolarImage(), pipeline.newPolarImage()};
        std::vector<std::uint8_t> expected(geometry.frameBytes), actual(geometry.frameBytes);
        for (std::int64_t f = 0; f < 5; ++f) {
            const cv::Mat source = noisePicture(size, 50 + f);
            sequential.encodeFrame(source, expected);
            pipeline.encodeFrameAt(source, f, polar[f % 2], actual);
            ASSERT_EQ(actual, expected) << "frame " << f;
        }
    }
}

TEST(FrameEncoder, SamplesLikeTheLibraryPolarWarpWhereItsRadiusRoundsTheSame) {
    // For P = 128 and 256 the library's own polar warp computes exactly the same sampling points.
    const cv::Mat source = noisePicture({400, 300}, 3);
    for (std::uint8_t type : {0, 4}) {
        SCOPED_TRACE(int(type));
        const auto geometry = *geometryForType(type);
        const Region region{200, 150, 120};
        FrameEncoder encoder(geometry, type, ColourMode::Common, region);
        std::vector<std::uint8_t> frame(geometry.frameBytes);
        encoder.encodeFrame(source, frame);

        cv::Mat warped;
        cv::warpPolar(source, warped, {geometry.pixelsPerLine, geometry.linesPerFrame},
                      cv::Point2f(float(region.centreX), float(region.centreY)), region.radius,
                      int(cv::INTER_CUBIC) | int(cv::WARP_POLAR_LINEAR));
        finishPolarImage(warped, encoder.curve());
        EXPECT_TRUE(sameBytes(warped, encoder.polarImage()));
    }
}

TEST(FrameEncoder, KeepsItsOwnGeometryWhenTheTypeChanges) {
    DeviceGeometry shared;
    ASSERT_TRUE(applyDeviceType(6, shared));
    FrameEncoder encoder(shared, 6, ColourMode::Common, Region{40, 40, 40});
    ASSERT_TRUE(applyDeviceType(4, shared)); // the fan reports another type mid-job
    std::vector<std::uint8_t> frame(geometryForType(6)->frameBytes);
    EXPECT_NO_THROW(encoder.encodeFrame(noisePicture({80, 80}, 1), frame));
    EXPECT_EQ(encoder.geometry().frameBytes, 184320);
}

TEST(FrameEncoder, RefusesWhatItCannotEncode) {
    const auto geometry = *geometryForType(6);
    FrameEncoder encoder(geometry, 6, ColourMode::Common, Region{10, 10, 10});
    std::vector<std::uint8_t> frame(geometry.frameBytes);
    EXPECT_THROW(encoder.encodeFrame(cv::Mat(), frame), std::invalid_argument);
    EXPECT_THROW(encoder.encodeFrame(cv::Mat(20, 20, CV_8UC1, cv::Scalar(0)), frame), std::invalid_argument);
    EXPECT_THROW(encoder.encodeFrame(noisePicture({20, 20}, 1), std::span(frame).first(100)),
                 std::invalid_argument);
    cv::Mat wrongPolar(10, 10, CV_8UC3);
    EXPECT_THROW(encoder.encodeFrameAt(noisePicture({20, 20}, 1), 0, wrongPolar, frame),
                 std::invalid_argument);

    auto odd = geometry;
    odd.pixelsPerLine = 81;
    EXPECT_THROW(FrameEncoder(odd, 6, ColourMode::Common, Region{}), std::invalid_argument);
    auto cursorOffSlot = geometry;
    cursorOffSlot.writeCursor = 7;
    EXPECT_THROW(FrameEncoder(cursorOffSlot, 6, ColourMode::Common, Region{}), std::invalid_argument);
}

TEST(FinishPolarImage, ColourOrderLevelsAndCentreThinning) {
    const auto curve = levelCurve(ColourMode::Highlight);
    cv::Mat polar(24, 8, CV_8UC3, cv::Scalar(255, 255, 255));
    polar.at<cv::Vec3b>(5, 7) = cv::Vec3b(16, 64, 128); // blue, green, red
    finishPolarImage(polar, curve);
    EXPECT_EQ(polar.at<cv::Vec3b>(5, 7), cv::Vec3b(129, 32, 2)); // red, green, blue after levels

    struct Row {
        int row;
        std::array<bool, 6> lit; // pixels 0 to 5
    };
    const Row rows[] = {
        {0, {true, true, true, false, false, true}},   {1, {false, false, false, true, true, true}},
        {3, {false, false, true, true, true, true}},   {6, {false, true, true, false, true, true}},
        {12, {false, true, true, false, false, true}},
    };
    for (const auto& r : rows) {
        for (int pixel = 0; pixel < 6; ++pixel) {
            const bool lit = polar.at<cv::Vec3b>(r.row, pixel) == cv::Vec3b(255, 255, 255);
            const bool black = polar.at<cv::Vec3b>(r.row, pixel) == cv::Vec3b(0, 0, 0);
            EXPECT_TRUE(r.lit[pixel] ? lit : black) << "row " << r.row << " pixel " << pixel;
        }
    }
}

} // namespace
} // namespace talveros
