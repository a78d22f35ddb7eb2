// A test program that makes clips links no video reader of its own: FFmpeg comes in with the media
// library only, and its symbols stay the library's own.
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

TEST(TestClips, AreMadeAndReadThroughTheMediaLibraryWhoseFfmpegStaysInside) {
    EXPECT_FALSE(mapped("libavcodec")) << "the test program links FFmpeg itself";
    EXPECT_FALSE(mapped("libopencv_videoio"));

    test::TempDir folder;
    const auto clip = folder / "clip.avi";
    ASSERT_TRUE(test::writeMjpgVideo(clip, 3, 12, {64, 48}, [](int i) {
        return test::movingPicture({64, 48}, i);
    }));
    const auto frames = test::readVideoFrames(clip);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].size(), cv::Size(64, 48));

    // Loaded locally: FFmpeg's functions are not the process's.
    EXPECT_EQ(::dlsym(RTLD_DEFAULT, "avcodec_open2"), nullptr);
}

} // namespace
} // namespace talveros
