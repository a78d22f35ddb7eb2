#include "decode/bin_file.h"

#include "decode/frame_encoder.h"
#include "decode_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace talveros {
namespace {

class BinFileTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("talveros_bin_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const auto path = dir_ / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    std::filesystem::path dir_;
};

TEST_F(BinFileTest, CountsWholeFramesAndReportsTheRest) {
    struct Case {
        std::size_t bytes;
        std::int64_t frames;
        std::uintmax_t trailing;
    };
    const Case cases[] = {{0, 0, 0}, {184320, 1, 0}, {3 * 184320, 3, 0}, {184320 + 17, 1, 17}, {100, 0, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        std::string error;
        const auto file = BinFile::open(write("f.BIN", std::vector<std::uint8_t>(c.bytes)), 6, error);
        ASSERT_TRUE(file) << error;
        EXPECT_EQ(file->frameCount(), c.frames);
        EXPECT_EQ(file->trailingBytes(), c.trailing);
        EXPECT_EQ(file->wholeFrames(), c.trailing == 0);
    }
}

TEST_F(BinFileTest, RefusesWhatItCannotRead) {
    std::string error;
    const auto path = write("f.BIN", std::vector<std::uint8_t>(184320));
    EXPECT_FALSE(BinFile::open(path, 9, error));
    EXPECT_NE(error.find("not a listed type"), std::string::npos);
    EXPECT_FALSE(BinFile::open(dir_ / "missing.BIN", 6, error));
    EXPECT_FALSE(BinFile::open(dir_, 6, error));

    const auto file = BinFile::open(path, 6, error);
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->readPolarFrame(0, error));
    EXPECT_FALSE(file->readPolarFrame(1, error));
    EXPECT_NE(error.find("holds 1 frames"), std::string::npos);
    EXPECT_FALSE(file->readPolarFrame(-1, error));
}

TEST_F(BinFileTest, ReadsBackEveryFrameOfAnEncodedFile) {
    const std::uint8_t type = 10; // turned frames and the pair interleave
    const auto geometry = *geometryForType(type);
    FrameEncoder encoder(geometry, type, ColourMode::Colorful, Region{64, 48, 60});
    std::vector<std::uint8_t> bytes, frame(geometry.frameBytes);
    std::vector<cv::Mat> polar;
    for (int f = 0; f < 3; ++f) {
        encoder.encodeFrame(test::noisePicture({128, 96}, 20 + f), frame);
        bytes.insert(bytes.end(), frame.begin(), frame.end());
        polar.push_back(encoder.polarImage().clone());
    }
    std::string error;
    const auto file = BinFile::open(write("three.BIN", bytes), type, error);
    ASSERT_TRUE(file) << error;
    ASSERT_EQ(file->frameCount(), 3);
    for (int f = 0; f < 3; ++f) {
        const auto back = file->readPolarFrame(f, error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(cv::countNonZero(back->reshape(1) != polar[f].reshape(1)), 0) << "frame " << f;
    }
}

TEST(RenderRound, DrawsLinesWhereTheyWereSampled) {
    // Line k of L points at angle 360 * k / L from +x towards +y; pixel j lies j / P of the way out.
    const int p = 80, l = 768;
    cv::Mat polar(l, p, CV_8UC3, cv::Scalar(200, 200, 200));
    for (int k = -4; k <= 4; ++k) {
        polar.row((l + k) % l).setTo(cv::Scalar(255, 0, 0)); // red along +x
        polar.row(l / 4 + k).setTo(cv::Scalar(0, 0, 255));   // blue along +y (down)
    }
    const cv::Mat round = BinFile::renderRound(polar);
    ASSERT_EQ(round.size(), cv::Size(2 * p, 2 * p));
    EXPECT_EQ(round.at<cv::Vec3b>(p, p + 40), cv::Vec3b(0, 0, 255)); // blue-green-red order
    EXPECT_EQ(round.at<cv::Vec3b>(p + 40, p), cv::Vec3b(255, 0, 0));
    EXPECT_EQ(round.at<cv::Vec3b>(p - 40, p), cv::Vec3b(200, 200, 200));
    EXPECT_EQ(round.at<cv::Vec3b>(0, 0), cv::Vec3b(0, 0, 0)); // outside the disc
    EXPECT_EQ(round.at<cv::Vec3b>(2 * p - 1, 2 * p - 1), cv::Vec3b(0, 0, 0));
}

} // namespace
} // namespace talveros
