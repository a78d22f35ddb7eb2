// The video reader comes with the media library, loaded at the first video: a program that links
// the decode module starts without it (this test program links no more than that), and once it is
// loaded the reader's decoder gets the threads the program chooses.
#include "decode/frame_source.h"
#include "decode/media_library.h"
#include "decode/process_runner.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace talveros {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

bool mapped(const std::string& library) {
    std::ifstream maps("/proc/self/maps");
    std::stringstream text;
    text << maps.rdbuf();
    return text.str().find(library) != std::string::npos;
}

int threadsNow() {
    int count = 0;
    for ([[maybe_unused]] const auto& task : fs::directory_iterator("/proc/self/task")) {
        ++count;
    }
    return count;
}

// A 320x240 clip of `frames` frames, made by the ffmpeg program (this test links no video writer).
fs::path makeClip(const test::TempDir& folder, int frames) {
    const auto clip = folder / "small.mp4";
    PosixProcessRunner runner;
    std::string error;
    auto ffmpeg = runner.start({"ffmpeg", "-nostdin", "-y", "-f", "lavfi", "-i",
                                "testsrc=size=320x240:rate=30", "-frames:v", std::to_string(frames), "-c:v",
                                "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", clip.string()},
                               error);
    EXPECT_TRUE(ffmpeg) << error;
    const auto made = ffmpeg ? ffmpeg->waitFor(2min) : std::nullopt;
    EXPECT_TRUE(made && made->succeeded());
    return clip;
}

TEST(MediaLibrary, IsLoadedByTheFirstVideoAndNotBefore) {
    test::TempDir folder;
    const auto clip = makeClip(folder, 5);
    EXPECT_FALSE(mapped("libavformat")) << "the video reader was loaded with the program";
    EXPECT_FALSE(mapped("libtalveros_media"));

    VideoFileSource reader(clip);
    ASSERT_TRUE(reader.isOpened());
    EXPECT_TRUE(mapped("libtalveros_media"));
    EXPECT_EQ(reader.frameSize(), cv::Size(320, 240));
    EXPECT_EQ(reader.frameCount(), 5);
    EXPECT_FLOAT_EQ(reader.frameRate(), 30.0f);
    int frames = 0;
    for (cv::Mat frame; reader.read(frame); ++frames) {
        EXPECT_EQ(frame.size(), cv::Size(320, 240));
        EXPECT_EQ(frame.type(), CV_8UC3);
    }
    EXPECT_EQ(frames, 5);

    EXPECT_NE(mediaLibrary(), nullptr);
    EXPECT_FALSE(VideoFileSource(folder / "missing.mp4").isOpened());
}

TEST(MediaLibrary, TheDecoderGetsTheThreadsChosenForItsPictureSize) {
    test::TempDir folder;
    const auto clip = makeClip(folder, 2);
    const MediaLibrary* media = mediaLibrary();
    ASSERT_NE(media, nullptr);

    std::vector<cv::Size> asked;
    VideoReaderOptions options;
    options.decoderThreads = [&](cv::Size size) {
        asked.push_back(size);
        return 2;
    };
    const int before = threadsNow();
    const auto reader = media->newVideoReader();
    std::string why;
    ASSERT_TRUE(reader->open(clip.string(), options, why)) << why;
    EXPECT_LE(threadsNow() - before, 2);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked.back(), cv::Size(320, 240));
    cv::Mat frame;
    EXPECT_TRUE(reader->grab() && reader->retrieve(frame));
    EXPECT_EQ(frame.size(), cv::Size(320, 240));
}

TEST(MediaLibrary, IsLookedForBesideTheProgramOnly) {
    const std::string path = mediaLibraryPathFor("/opt/x/bin/talveros-cli");
    EXPECT_EQ(path.rfind("/opt/x/", 0), 0u) << path;
    EXPECT_TRUE(path.ends_with("/talveros/libtalveros_media.so")) << path;
    EXPECT_EQ(path.find(".."), std::string::npos) << path;
}

} // namespace
} // namespace talveros
