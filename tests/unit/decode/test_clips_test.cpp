// A test program that makes clips links no video reader of its own: FFmpeg comes in with the media
// library only, and the decoder-thread choice is the library's alone, not the process's.
#include "decode/decoder_threads.h"
#include "decode_job_test_support.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fstream>
#include <sstream>

namespace talveros {
namespace {

bool mapped(const std::string& library) {
    std::ifstream maps("/proc/self/maps");
    std::stringstream text;
    text << maps.rdbuf();
    return text.str().find(library) != std::string::npos;
}

TEST(TestClips, AreMadeAndReadThroughTheMediaLibraryWhoseThreadChoiceStaysInside) {
    EXPECT_FALSE(mapped("libavcodec")) << "the test program links FFmpeg itself";
    EXPECT_FALSE(mapped("libopencv_videoio"));

    test::TempDir folder;
    const auto clip = folder / "clip.avi";
    ASSERT_TRUE(test::writeMjpgVideo(clip, 3, 12, {64, 48}, [](int i) {
        return test::movingPicture({64, 48}, i);
    }));

    std::vector<cv::Size> asked;
    {
        const DecoderThreadChoice choice([&](cv::Size size) {
            asked.push_back(size);
            return 1;
        });
        const auto frames = test::readVideoFrames(clip);
        EXPECT_EQ(frames.size(), 3u);
        EXPECT_TRUE(choice.applied());
    }
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), cv::Size(64, 48));
    const auto askedWhileChosen = asked.size();
    EXPECT_EQ(test::readVideoFrames(clip).size(), 3u);
    EXPECT_EQ(asked.size(), askedWhileChosen) << "a choice that ended was still asked";

    // Nothing outside the library sees its avcodec_open2, and the program defines none.
    EXPECT_EQ(::dlsym(RTLD_DEFAULT, "avcodec_open2"), nullptr);
}

} // namespace
} // namespace talveros
