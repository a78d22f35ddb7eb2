#include "cli/cli_app.h"
#include "decode/device_geometry.h"
#include "decode_job_test_support.h"
#include "decode_test_support.h"

#include "cli_capture.h"

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace talveros::cli {
namespace {

namespace fs = std::filesystem;

test::CliRun run(const std::vector<std::string>& args) {
    return test::runCliInProcess(args);
}

class DecodeCommands : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("talveros_cli_" + std::to_string(::getpid()) + "_" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        picture_ = path("quarters.png");
        ASSERT_TRUE(cv::imwrite(picture_, test::quartersPicture({160, 120})));
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    void writeText(const std::string& name, const std::string& text) const {
        std::ofstream(path(name)) << text;
    }
    std::string readText(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path dir_;
    std::string picture_;
};

TEST_F(DecodeCommands, TypesListsEveryModel) {
    const auto result = run({"types"});
    ASSERT_EQ(result.status, exit_code::ok) << result.err;
    std::istringstream lines(result.out);
    std::vector<std::string> all;
    for (std::string line; std::getline(lines, line);) {
        all.push_back(line);
    }
    ASSERT_EQ(all.size(), 10u);
    EXPECT_EQ(all[4], "4   115cm(45.3inch) 6 blades   P 256  L 1020  A 856  783360 bytes");
    EXPECT_EQ(all[9].substr(0, 4), "10  ");
}

TEST_F(DecodeCommands, EncodedPictureInspectsAsTheRoundPicture) {
    auto result = run({"encode-image", picture_, "--type", "6", "--mode", "common", "-o", path("q.BIN")});
    ASSERT_EQ(result.status, exit_code::ok) << result.err;
    EXPECT_NE(result.out.find("region centre (80, 60) radius 80"), std::string::npos) << result.out;
    EXPECT_EQ(fs::file_size(path("q.BIN")), 184320u);

    result = run({"inspect", path("q.BIN"), "--type", "6", "--png", path("q.png")});
    ASSERT_EQ(result.status, exit_code::ok) << result.err;
    EXPECT_NE(result.out.find("1 frames of type 6"), std::string::npos) << result.out;
    const cv::Mat round = cv::imread(path("q.png"));
    ASSERT_EQ(round.size(), cv::Size(160, 160));
    // Half way out towards each corner the fan shows that corner's quarter of the picture.
    struct Probe {
        cv::Point at;
        cv::Vec3b bgr;
    };
    const Probe probes[] = {{{52, 52}, {0, 0, 255}},       {{108, 52}, {0, 255, 0}}, {{52, 108}, {255, 0, 0}},
                            {{108, 108}, {255, 255, 255}}, {{80, 2}, {0, 0, 0}},     {{2, 2}, {0, 0, 0}}};
    for (const auto& probe : probes) {
        EXPECT_EQ(round.at<cv::Vec3b>(probe.at), probe.bgr) << probe.at;
    }

    result = run({"encode-image", picture_, "--type", "4", "--mode", "highlight", "--region", "40,30,20",
                  "-o", path("r.BIN")});
    ASSERT_EQ(result.status, exit_code::ok) << result.err;
    result = run({"inspect", path("r.BIN"), "--type", "4", "--frame", "0", "--png", path("r.png")});
    ASSERT_EQ(result.status, exit_code::ok) << result.err;
    EXPECT_EQ(cv::imread(path("r.png")).at<cv::Vec3b>(256, 256 + 128),
              cv::Vec3b(0, 0, 255)); // all red quarter
}

TEST_F(DecodeCommands, TransparentPartsOfAPictureEncodeBlack) {
    // Left half opaque red, right half white but wholly transparent, the middle column half
    // transparent: what the fan shows is the picture on black.
    cv::Mat picture(120, 160, CV_8UC4, cv::Scalar(255, 255, 255, 0));
    picture(cv::Rect(0, 0, 80, 120)).setTo(cv::Scalar(0, 0, 255, 255));
    picture(cv::Rect(76, 0, 8, 120)).setTo(cv::Scalar(0, 0, 255, 128));
    ASSERT_TRUE(cv::imwrite(path("half.png"), picture));
    auto result =
        run({"encode-image", path("half.png"), "--type", "6", "--mode", "common", "-o", path("h.BIN")});
    ASSERT_EQ(result.status, exit_code::ok) << result.err;
    result = run({"inspect", path("h.BIN"), "--type", "6", "--png", path("h.png")});
    ASSERT_EQ(result.status, exit_code::ok) << result.err;
    const cv::Mat round = cv::imread(path("h.png"));
    EXPECT_EQ(round.at<cv::Vec3b>(80, 40), cv::Vec3b(0, 0, 255));
    EXPECT_EQ(round.at<cv::Vec3b>(80, 120), cv::Vec3b(0, 0, 0));
    // Common levels: red 128 of 255 on black becomes 64.
    EXPECT_NEAR(round.at<cv::Vec3b>(40, 80)[2], 64, 2);
}

TEST_F(DecodeCommands, ReadsThePictureFromAVideoFileToo) {
    const std::string video = path("clip.avi");
    ASSERT_TRUE(test::writeMjpgVideo(video, 2, 12, {160, 120}, [](int) {
        return test::quartersPicture({160, 120});
    }));
    const auto result =
        run({"encode-image", video, "--type", "0", "--mode", "colorful", "-o", path("v.BIN")});
    ASSERT_EQ(result.status, exit_code::ok) << result.err;
    EXPECT_NE(result.out.find("from 160 x 120"), std::string::npos) << result.out;
    EXPECT_EQ(fs::file_size(path("v.BIN")), 393216u);
}

TEST_F(DecodeCommands, PicturesOfAnySizeAndCirclesAtAnyEdgeEncode) {
    struct Case {
        cv::Size size;
        std::string region; // empty: the default circle
    };
    const Case cases[] = {
        {{1, 1}, ""},
        {{3, 2}, ""},
        {{8, 8}, ""},
        {{2, 100}, ""},
        {{100, 2}, ""},
        {{1, 1}, "0,0,1"},
        {{3, 2}, "2,1,40"},
        {{3840, 2160}, "0,0,3"},
        {{3840, 2160}, "3839,2159,3"},
        {{3840, 2160}, "1920,0,1"},
        {{3840, 2160}, "0,1080,2"},
        {{3840, 2160}, "-2,-2,3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " region " << c.region);
        const std::string picture = path("p.png");
        ASSERT_TRUE(cv::imwrite(picture, test::noisePicture(c.size, 5)));
        for (const char* type : {"4", "10"}) {
            std::vector<std::string> args{"encode-image", picture, "--type", type, "--mode", "colorful"};
            if (!c.region.empty()) {
                args.insert(args.end(), {"--region", c.region});
            }
            args.insert(args.end(), {"-o", path("p.BIN")});
            const auto result = run(args);
            ASSERT_EQ(result.status, exit_code::ok) << type << ": " << result.err;
            EXPECT_EQ(
                fs::file_size(path("p.BIN")),
                static_cast<std::uintmax_t>(geometryForType(std::uint8_t(std::stoi(type)))->frameBytes));
        }
    }
}

TEST_F(DecodeCommands, APictureWiderThanTheSamplerTakesIsRefusedClearly) {
    const std::string wide = path("wide.png");
    ASSERT_TRUE(cv::imwrite(wide, test::noisePicture({32767, 1}, 3)));
    const auto result = run({"encode-image", wide, "--type", "4", "--mode", "common", "-o", path("w.BIN")});
    EXPECT_EQ(result.status, exit_code::usage);
    EXPECT_NE(result.err.find("32767 x 1 pixels; at most 32766 pixels a side"), std::string::npos)
        << result.err;
    EXPECT_FALSE(fs::exists(path("w.BIN")));
}

TEST_F(DecodeCommands, BadInputIsRefusedClearly) {
    writeText("notes.txt", "not a picture");
    writeText("short.BIN", std::string(1000, 'x'));
    writeText("old.BIN", "keep me");
    ASSERT_EQ(
        run({"encode-image", picture_, "--type", "6", "--mode", "common", "-o", path("one.BIN")}).status, 0);
    const std::string p = picture_;
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const Case cases[] = {
        {{"encode-image", p, "--type", "9", "--mode", "common", "-o", path("x.BIN")},
         "unknown device type \"9\""},
        {{"encode-image", p, "--type", "256", "--mode", "common", "-o", path("x.BIN")},
         "unknown device type"},
        {{"encode-image", p, "--type", "four", "--mode", "common", "-o", path("x.BIN")},
         "unknown device type"},
        {{"encode-image", p, "--mode", "common", "-o", path("x.BIN")}, "--type is required"},
        {{"encode-image", p, "--type", "4", "--mode", "vivid", "-o", path("x.BIN")},
         "colorful, common or highlight"},
        {{"encode-image", p, "--type", "4", "--mode", "common"}, "-o is required"},
        {{"encode-image", path("notes.txt"), "--type", "4", "--mode", "common", "-o", path("old.BIN")},
         "cannot read"},
        {{"encode-image", path("missing.png"), "--type", "4", "--mode", "common", "-o", path("x.BIN")},
         "no such file"},
        {{"encode-image", p, "--type", "4", "--mode", "common", "--region", "10,10,0", "-o", path("x.BIN")},
         "radius is below 1"},
        {{"encode-image", p, "--type", "4", "--mode", "common", "--region", "10,10", "-o", path("x.BIN")},
         "--region takes CX,CY,R"},
        {{"encode-image", p, "--type", "4", "--mode", "common", "--region", "1,2,3,", "-o", path("x.BIN")},
         "--region takes CX,CY,R"},
        {{"encode-image", p, "--type", "4", "--mode", "common", "-o", dir_.string()}, "it is a folder"},
        {{"encode-image", p, p, "--type", "4", "--mode", "common", "-o", path("x.BIN")}, "one picture only"},
        {{"inspect", path("short.BIN"), "--type", "6", "--png", path("x.png")}, "not a whole number"},
        {{"inspect", path("one.BIN"), "--type", "6", "--frame", "1", "--png", path("x.png")},
         "holds 1 frames"},
        {{"inspect", path("one.BIN"), "--type", "6", "--frame", "-1", "--png", path("x.png")},
         "--frame takes"},
        {{"inspect", path("missing.BIN"), "--type", "6", "--png", path("x.png")}, "cannot read"},
        {{"inspect", path("one.BIN"), "--type", "6"}, "--png is required"},
        {{"inspect", "--type", "6", "--png", path("x.png")}, "no .BIN file given"},
        {{"types", "extra"}, "takes no arguments"},
    };
    for (const auto& c : cases) {
        const auto result = run(c.args);
        EXPECT_EQ(result.status, exit_code::usage) << c.says;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    }
    EXPECT_EQ(readText("old.BIN"), "keep me");
    EXPECT_FALSE(fs::exists(path("x.BIN")));
    EXPECT_FALSE(fs::exists(path("x.png")));
}

} // namespace
} // namespace talveros::cli
