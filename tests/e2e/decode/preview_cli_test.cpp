// talveros-cli preview: the video it makes through the real ffmpeg holds every frame of the .BIN as
// inspect draws it; refused arguments, a missing or failing ffmpeg and Ctrl-C leave an earlier video.
#include "decode/bin_file.h"
#include "decode/frame_encoder.h"
#include "decode_job_test_support.h"

#include "cli_capture.h"
#include "e2e/cli_process.h"

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>

#include <csignal>
#include <cstdlib>
#include <thread>

namespace talveros {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int frameCount = 6;
constexpr std::uint8_t turningType = 3; // advances 966 lines a frame: a frame drawn unturned looks wrong

// A .BIN of `frames` frames of a moving picture, encoded as the decode job does it.
void writeBin(const fs::path& path, std::uint8_t type, int frames) {
    const cv::Size size{160, 120};
    FrameEncoder encoder(*geometryForType(type), type, ColourMode::Common, Region{80, 60, 80});
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(encoder.geometry().frameBytes));
    std::string bytes;
    for (int i = 0; i < frames; ++i) {
        encoder.encodeFrame(test::movingPicture(size, 3 * i), frame);
        bytes.append(reinterpret_cast<const char*>(frame.data()), frame.size());
    }
    test::writeFile(path, bytes);
}

std::vector<cv::Mat> readVideo(const fs::path& path) {
    return test::readVideoFrames(path);
}

double meanDifference(const cv::Mat& a, const cv::Mat& b) {
    cv::Mat difference;
    cv::absdiff(a, b, difference);
    const cv::Scalar perChannel = cv::mean(difference);
    return (perChannel[0] + perChannel[1] + perChannel[2]) / 3.0;
}

test::CliProcessOptions inFolder(const test::TempDir& folder,
                                 std::optional<std::string> path = std::nullopt) {
    return {folder.path(), folder.path(), std::move(path)};
}

// A stand-in for ffmpeg on the PATH: a shell script in `folder`/bin.
std::string fakeFfmpegPath(const test::TempDir& folder, const std::string& script) {
    fs::create_directories(folder / "bin");
    const auto fake = folder / "bin" / "ffmpeg";
    test::writeFile(fake, "#!/bin/sh\n" + script + "\n");
    fs::permissions(fake, fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    return (folder / "bin").string() + ":" + (path != nullptr ? path : "/usr/bin:/bin");
}

TEST(CliPreview, TheVideoHoldsEveryFrameAsInspectDrawsIt) {
    test::TempDir folder;
    const auto bin = folder / "show.BIN";
    writeBin(bin, turningType, frameCount);
    std::vector<cv::Mat> drawn; // what inspect --frame N writes
    for (int n = 0; n < frameCount; ++n) {
        const auto png = (folder / ("frame" + std::to_string(n) + ".png")).string();
        const auto run = test::runCliInProcess(
            {"inspect", bin.string(), "--type", "3", "--frame", std::to_string(n), "--png", png});
        ASSERT_EQ(run.status, 0) << run.err;
        drawn.push_back(cv::imread(png, cv::IMREAD_COLOR));
    }
    const auto geometry = *geometryForType(turningType);
    struct Case {
        std::string output;
        std::vector<std::string> size;
        int diameter;
        double tolerance; // mean difference per channel byte the lossy format may add
    };
    const std::vector<Case> cases = {
        {"show.mp4", {}, 2 * geometry.pixelsPerLine, 6.0},
        {"show.gif", {}, 2 * geometry.pixelsPerLine, 8.0},
        {"small.mp4", {"--size", "160"}, 160, 8.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        std::vector<std::string> args{"preview", "show.BIN", "--type", "3", "-o", c.output};
        args.insert(args.end(), c.size.begin(), c.size.end());
        const auto run = test::CliProcess(args, inFolder(folder)).finish();
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find("6 frames"), std::string::npos) << run.out;

        const auto frames = readVideo(folder / c.output);
        ASSERT_EQ(frames.size(), std::size_t{frameCount});
        std::string error;
        const auto file = BinFile::open(bin, turningType, error);
        ASSERT_TRUE(file) << error;
        const auto bytes = test::readFile(bin);
        for (int n = 0; n < frameCount; ++n) {
            SCOPED_TRACE(n);
            ASSERT_EQ(frames[n].size(), cv::Size(c.diameter, c.diameter));
            const cv::Mat expected = c.diameter == drawn[n].cols
                                         ? drawn[n]
                                         : BinFile::renderRound(*file->readPolarFrame(n, error), c.diameter);
            const double own = meanDifference(frames[n], expected);
            EXPECT_LT(own, c.tolerance);
            // Each video frame is its own frame of the file, not a neighbour's or one drawn unturned.
            const cv::Mat unturned = BinFile::renderRound(
                BinFile::unpackFrame(geometry, turningType, 0,
                                     std::span<const std::uint8_t>(bytes).subspan(
                                         std::size_t(n) * geometry.frameBytes, geometry.frameBytes)),
                c.diameter);
            if (n > 0) {
                EXPECT_LT(own * 2, meanDifference(frames[n], unturned));
                const cv::Mat previous =
                    c.diameter == drawn[n - 1].cols
                        ? drawn[n - 1]
                        : BinFile::renderRound(*file->readPolarFrame(n - 1, error), c.diameter);
                EXPECT_LT(own * 2, meanDifference(frames[n], previous));
            }
        }
    }
}

TEST(CliPreview, RefusedArgumentsAndUnreadableFilesExit2AndWriteNothing) {
    test::TempDir folder;
    const auto bin = (folder / "show.BIN").string();
    writeBin(bin, 6, 2);
    test::writeFile(folder / "empty.BIN", "");
    test::writeFile(folder / "odd.BIN", std::string(184320 + 5, 'x'));
    const auto out = (folder / "out.mp4").string();
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const std::vector<Case> cases = {
        {{bin, "--type", "6"}, "-o is required"},
        {{bin, "--type", "6", "-o", (folder / "out.avi").string()}, ".mp4 or a .gif"},
        {{bin, "--type", "6", "-o", (folder / "out").string()}, ".mp4 or a .gif"},
        {{bin, "--type", "9", "-o", out}, "unknown device type"},
        {{bin, "-o", out}, "--type is required"},
        {{bin, "--type", "6", "-o", out, "--size", "15"}, "--size"},
        {{bin, "--type", "6", "-o", out, "--size", "4097"}, "--size"},
        {{bin, "--type", "6", "-o", out, "--size", "161"}, "even"},
        {{bin, "--type", "6", "-o", out, "--frames", "3"}, "--frames"},
        {{(folder / "gone.BIN").string(), "--type", "6", "-o", out}, "gone.BIN"},
        {{(folder / "empty.BIN").string(), "--type", "6", "-o", out}, "no frame"},
        {{(folder / "odd.BIN").string(), "--type", "6", "-o", out}, "5 bytes over"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"preview"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto run = test::runCliInProcess(args);
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
    EXPECT_EQ(folder.names(), (std::set<std::string>{"show.BIN", "empty.BIN", "odd.BIN"}));
    // An odd size is fine for a .gif.
    const auto run =
        test::CliProcess({"preview", "show.BIN", "--type", "6", "-o", "odd.gif", "--size", "161"},
                         inFolder(folder))
            .finish();
    ASSERT_EQ(run.status, 0) << run.err;
    const auto frames = readVideo(folder / "odd.gif");
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].size(), cv::Size(161, 161));
}

TEST(CliPreview, AMissingOrFailingFfmpegKeepsTheEarlierVideo) {
    struct Case {
        std::string name;
        std::optional<std::string> script; // none: no ffmpeg on the PATH at all
        std::string says;
    };
    const std::vector<Case> cases = {
        {"missing", std::nullopt, "cannot start ffmpeg"},
        {"fails at the end", "cat > /dev/null\necho 'Unknown encoder libx264' >&2\nexit 1",
         "Unknown encoder libx264"},
        {"stops reading", "echo 'cannot open the output' >&2\nexit 1", "cannot open the output"},
        {"killed", "cat > /dev/null\nkill -9 $$", "signal 9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir folder;
        writeBin(folder / "show.BIN", 4, 3); // larger than a pipe holds
        test::writeFile(folder / "show.mp4", "earlier video");
        std::string path = (folder / "nothing").string();
        if (c.script) {
            path = fakeFfmpegPath(folder, *c.script);
        }
        const auto run =
            test::CliProcess({"preview", "show.BIN", "--type", "4", "-o", "show.mp4"}, inFolder(folder, path))
                .finish();
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(test::readFileText(folder / "show.mp4"), "earlier video");
        auto names = folder.names();
        names.erase("bin");
        EXPECT_EQ(names, (std::set<std::string>{"show.BIN", "show.mp4", "cli.out", "cli.err"}));
    }
}

TEST(CliPreview, CtrlCStopsFfmpegAndKeepsTheEarlierVideo) {
    test::TempDir folder;
    writeBin(folder / "show.BIN", 6, 4);
    test::writeFile(folder / "show.gif", "earlier video");
    // An ffmpeg that never reads its input and says who it is: the frames soon fill the pipe.
    const auto path =
        fakeFfmpegPath(folder, "echo $$ > '" + (folder / "ffmpeg.pid").string() + "'\nexec sleep 600");
    test::CliProcess cli({"preview", "show.BIN", "--type", "6", "-o", "show.gif"}, inFolder(folder, path));
    ASSERT_TRUE(cli.started());
    ASSERT_TRUE(test::waitUntil(
        [&] { return fs::exists(folder / "ffmpeg.pid") && fs::file_size(folder / "ffmpeg.pid") > 0; }, 60s));
    cli.signal(SIGINT);
    const auto run = cli.finish();
    EXPECT_EQ(run.status, 130) << run.err;
    EXPECT_NE(run.err.find("cancelled"), std::string::npos) << run.err;
    EXPECT_EQ(test::readFileText(folder / "show.gif"), "earlier video");
    EXPECT_EQ(folder.names(),
              (std::set<std::string>{"bin", "show.BIN", "show.gif", "cli.out", "cli.err", "ffmpeg.pid"}));
    const auto pidText = test::readFileText(folder / "ffmpeg.pid");
    EXPECT_NE(::kill(std::stoi(pidText), 0), 0) << "ffmpeg is still running";
}

} // namespace
} // namespace talveros
