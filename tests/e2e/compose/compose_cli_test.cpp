// talveros-cli compose: pictures and text drawn into a .BIN, checked frame by frame as the fan shows
// them (the frames unpacked by the .BIN reader): turning, transparency, ring text, slides and fades,
// Chinese text, the refusals, the file's length, the sound, and earlier files kept on failure.
#include "decode/bin_file.h"
#include "decode/device_geometry.h"
#include "decode/process_runner.h"

#include "cli_capture.h"
#include "e2e/cli_process.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <regex>

namespace talveros {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::uint8_t smallType = 6; // 80 pixels a line, 768 lines: quick to make and read

test::CliRun compose(const std::vector<std::string>& args) {
    std::vector<std::string> line{"--host", "127.0.0.1", "compose"};
    line.insert(line.end(), args.begin(), args.end());
    line.push_back("--quiet");
    return test::runCliInProcess(line);
}

// Frame `index` of a .BIN as the fan shows it: L rows (lines) of P pixels, red-green-blue.
cv::Mat fanFrame(const fs::path& bin, std::uint8_t type, std::int64_t index) {
    std::string error;
    const auto file = BinFile::open(bin, type, error);
    if (!file) {
        ADD_FAILURE() << error;
        return {};
    }
    auto polar = file->readPolarFrame(index, error);
    if (!polar) {
        ADD_FAILURE() << error;
        return {};
    }
    return *polar;
}

fs::path writePicture(const fs::path& path, const cv::Mat& picture) {
    EXPECT_TRUE(cv::imwrite(path.string(), picture)) << path;
    return path;
}

// A picture that looks different turned any way: a bar from the centre to the right edge, on black.
cv::Mat barToTheRight() {
    cv::Mat picture = cv::Mat::zeros(200, 200, CV_8UC3);
    cv::rectangle(picture, {100, 94}, {199, 106}, cv::Scalar::all(255), cv::FILLED);
    return picture;
}

// The line (fractional, circular) at which the bar of barToTheRight() lies in a fan frame.
double barLine(const cv::Mat& polar) {
    const int lines = polar.rows;
    std::vector<double> weight(static_cast<std::size_t>(lines));
    for (int k = 0; k < lines; ++k) {
        const cv::Scalar sum = cv::sum(polar(cv::Rect(polar.cols / 4, k, polar.cols / 2, 1)));
        weight[static_cast<std::size_t>(k)] = sum[0] + sum[1] + sum[2];
    }
    const auto peak = std::max_element(weight.begin(), weight.end()) - weight.begin();
    const double half = weight[static_cast<std::size_t>(peak)] / 2.0;
    double total = 0.0;
    double moment = 0.0;
    for (int d = -lines / 8; d <= lines / 8; ++d) {
        const double w = weight[static_cast<std::size_t>((peak + d + lines) % lines)];
        if (w > half) {
            total += w - half;
            moment += (w - half) * d;
        }
    }
    return static_cast<double>(peak) + moment / total;
}

// How far the lines of `to` are turned from `from`, in lines, between -L/2 and L/2.
double turnedBy(double from, double to, int lines) {
    double d = std::fmod(to - from, lines);
    if (d > lines / 2.0) {
        d -= lines;
    } else if (d < -lines / 2.0) {
        d += lines;
    }
    return d;
}

TEST(Compose, ASpinningPictureTurnsByItsAngleEveryFrame) {
    test::TempDir folder;
    const auto picture = writePicture(folder / "bar.png", barToTheRight()).string();
    const struct Case {
        std::uint8_t type;
        std::string spin;
        double degreesPerFrame; // clockwise as the fan shows it
    } cases[] = {
        {4, "1", 30.0},     // one turn a second at 12 frames a second; type 4 turns its slots each frame
        {0, "-0.5", -15.0}, // anticlockwise
        {3, "0.25", 7.5},   // another advance of the slots
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + ", --spin " + c.spin);
        const auto bin = folder / "spin.BIN";
        const auto run = compose({bin.string(), "--type", std::to_string(c.type), "--mode", "common",
                                  "--seconds", "0.5", "--picture", picture, "--spin", c.spin});
        ASSERT_EQ(run.status, 0) << run.err;
        const int lines = geometryForType(c.type)->linesPerFrame;
        const double step = c.degreesPerFrame / 360.0 * lines;
        const double first = barLine(fanFrame(bin, c.type, 0));
        EXPECT_NEAR(turnedBy(0.0, first, lines), 0.0, 1.5) << "frame 0 shows the picture as it is";
        for (int f = 1; f <= 4; ++f) {
            EXPECT_NEAR(turnedBy(first, barLine(fanFrame(bin, c.type, f)), lines), f * step, 1.5)
                << "frame " << f;
        }
    }
}

TEST(Compose, TransparentPartsOfAPictureAreBlack) {
    test::TempDir folder;
    // The left half opaque red, the right half white but wholly transparent.
    cv::Mat picture(100, 100, CV_8UC4, cv::Scalar(255, 255, 255, 0));
    picture(cv::Rect(0, 0, 50, 100)).setTo(cv::Scalar(0, 0, 255, 255));
    const auto png = writePicture(folder / "half.png", picture).string();
    const auto bin = folder / "half.BIN";
    const auto run = compose(
        {bin.string(), "--type", "4", "--mode", "common", "--seconds", "0.1", "--picture", png, "--fill"});
    ASSERT_EQ(run.status, 0) << run.err;
    const cv::Mat polar = fanFrame(bin, 4, 0);
    const int lines = polar.rows;
    // Line 0 points right (the transparent half), line L/2 left (the red half).
    const cv::Rect pointingRight(20, 0, polar.cols - 30, 20);
    const cv::Rect pointingLeft(20, lines / 2 - 10, polar.cols - 30, 20);
    const cv::Scalar right = cv::mean(polar(pointingRight));
    const cv::Scalar left = cv::mean(polar(pointingLeft));
    EXPECT_LT(right[0] + right[1] + right[2], 3.0) << right;
    EXPECT_GT(left[0], 250.0) << left;
    EXPECT_LT(left[1] + left[2], 3.0) << left;
}

TEST(Compose, RingTextLiesBetweenTheRadiiItIsGiven) {
    test::TempDir folder;
    const auto bin = folder / "ring.BIN";
    const auto run = compose({bin.string(), "--type", "4", "--mode", "common", "--seconds", "0.1", "--text",
                              "OPEN · 大促销 · OPEN · 大促销", "--ring", "--size", "40", "--outline", "2",
                              "--color", "ffff00"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::smatch radii;
    ASSERT_TRUE(std::regex_search(run.out, radii, std::regex("between radii ([0-9.]+) and ([0-9.]+)")))
        << run.out;
    const double inner = std::stod(radii[1]);
    const double outer = std::stod(radii[2]);
    EXPECT_LT(inner, outer - 30.0);

    const cv::Mat polar = fanFrame(bin, 4, 0);
    const int lines = polar.rows;
    int lit = 0;
    int nearTheTop = 0;
    int outside = 0;
    double lineSum = 0.0;
    for (int k = 0; k < lines; ++k) {
        for (int j = 0; j < polar.cols; ++j) {
            const auto& rgb = polar.at<cv::Vec3b>(k, j);
            if (rgb[0] + rgb[1] + rgb[2] < 60) {
                continue;
            }
            ++lit;
            // Pixel j of a line is j pixels from the centre; line 3L/4 points up.
            outside += (j < inner - 1.0 || j > outer + 1.0) ? 1 : 0;
            nearTheTop += std::abs(k - 3 * lines / 4) < lines / 3 ? 1 : 0;
            lineSum += k;
        }
    }
    EXPECT_GT(lit, 400);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(nearTheTop, lit) << "the text lies round the top";
    EXPECT_NEAR(lineSum / lit, 3.0 * lines / 4.0, lines / 60.0) << "the whole text, centred at the top";
}

TEST(Compose, ASlideshowShowsEachPictureInTurnAndBlendsThemMidFade) {
    test::TempDir folder;
    std::vector<std::string> slides;
    const cv::Scalar colours[] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}}; // red, green, blue
    for (int i = 0; i < 3; ++i) {
        slides.push_back(writePicture(folder / ("slide" + std::to_string(i) + ".png"),
                                      cv::Mat(40, 40, CV_8UC3, colours[i]))
                             .string());
    }
    const auto bin = folder / "slides.BIN";
    const auto run =
        compose({bin.string(), "--type", std::to_string(smallType), "--mode", "common", "--slideshow",
                 slides[0], slides[1], slides[2], "--each", "1", "--fade", "0.5", "--fill"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Common levels: 255 stays 255, a half (127 or 128) becomes 63 or 64.
    const struct Case {
        std::int64_t frame; // at frame / 12 seconds
        cv::Vec3d rgb;
    } cases[] = {
        {3, {255, 0, 0}},  // 0.25 s: the first slide
        {15, {0, 255, 0}}, // 1.25 s: the second
        {27, {0, 0, 255}}, // 2.25 s: the third
        {9, {64, 64, 0}},  // 0.75 s: half-way from the first into the second
        {33, {64, 0, 64}}, // 2.75 s: half-way from the last into the first, so the video loops
        {7, {176, 7, 0}},  // 0.58 s: a sixth of the way into the fade, red 212 and green 42
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("frame " + std::to_string(c.frame));
        const cv::Mat polar = fanFrame(bin, smallType, c.frame);
        const cv::Scalar mean = cv::mean(polar(cv::Rect(10, 0, polar.cols - 15, polar.rows)));
        for (int ch = 0; ch < 3; ++ch) {
            EXPECT_NEAR(mean[ch], c.rgb[ch], 3.0) << "channel " << ch;
        }
    }
    std::string error;
    EXPECT_EQ(BinFile::open(bin, smallType, error)->frameCount(), 36)
        << "three slides of a second by default";
}

TEST(Compose, ChineseTextIsDrawnWithTheInstalledFont) {
    test::TempDir folder;
    const struct Case {
        std::vector<std::string> font;
        std::string text;
    } cases[] = {
        {{"--font", "WenQuanYi Micro Hei"}, "大促销"},
        {{"--font", "文泉驿微米黑"}, "大促销"}, // the family's Chinese name
        {{}, "OPEN 大促销"},                    // the Chinese from a fallback font
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto bin = folder / "sale.BIN";
        std::vector<std::string> args{bin.string(), "--type", "4",    "--mode", "common", "--seconds",
                                      "0.1",        "--text", c.text, "--size", "44"};
        args.insert(args.end(), c.font.begin(), c.font.end());
        const auto run = compose(args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find("WenQuanYi Micro Hei"), std::string::npos) << run.out;
        const cv::Mat polar = fanFrame(bin, 4, 0);
        cv::Mat grey;
        cv::cvtColor(polar, grey, cv::COLOR_RGB2GRAY);
        EXPECT_GT(cv::countNonZero(grey > 128), 2000) << "the characters are drawn";
    }
}

TEST(Compose, SpecsThatCannotBeMadeAreRefusedBeforeAnythingIsWritten) {
    test::TempDir folder;
    const auto picture = writePicture(folder / "logo.png", barToTheRight()).string();
    test::writeFile(folder / "notes.txt", "not a picture");
    const auto notes = (folder / "notes.txt").string();
    const auto missing = (folder / "missing.png").string();
    const auto out = (folder / "out.BIN").string();
    const std::string longText(200, 'W');
    const struct Case {
        std::vector<std::string> args; // after OUT.BIN
        std::string reason;            // what the message says
    } cases[] = {
        {{"--type", "4", "--mode", "common", "--picture", missing}, "no such file"},
        {{"--type", "4", "--mode", "common", "--picture", notes}, "as a picture"},
        {{"--type", "4", "--mode", "common", "--slideshow", picture, missing}, "no such file"},
        {{"--type", "4", "--mode", "common", "--text", "OPEN", "--font", "No Such Family"},
         "no installed font"},
        {{"--type", "4", "--mode", "common", "--text", "OPEN", "--size", "300"}, "does not fit"},
        {{"--type", "4", "--mode", "common", "--text", "OPEN", "--at", "230,0"}, "does not fit"},
        {{"--type", "4", "--mode", "common", "--text", longText, "--ring"}, "longer than the ring"},
        {{"--type", "4", "--mode", "common", "--text", "\xF4\x8F\xBF\xBD"},
         "no installed font has the character"},
        {{"--type", "4", "--mode", "common", "--seconds", "0", "--picture", picture}, "--seconds"},
        {{"--type", "4", "--mode", "common", "--seconds", "-2", "--picture", picture}, "--seconds"},
        {{"--type", "4", "--mode", "common", "--seconds", "0.01", "--picture", picture}, "one frame"},
        {{"--type", "9", "--mode", "common", "--picture", picture}, "--type"},
        {{"--type", "4", "--mode", "vivid", "--picture", picture}, "--mode"},
        {{"--type", "4", "--mode", "common"}, "at least one"},
        {{"--type", "4", "--mode", "common", "--spin", "1", "--picture", picture}, "after --picture"},
        {{"--type", "4", "--mode", "common", "--picture", picture, "--ring"}, "does not go with --picture"},
        {{"--type", "4", "--mode", "common", "--text", "A", "--ring", "--at", "0,0"}, "given twice"},
        {{"--type", "4", "--mode", "common", "--slideshow", picture, "--each", "1", "--fade", "2"}, "--fade"},
        {{"--type", "4", "--mode", "common", "--picture", picture, "--pulse", "5,1"}, "SCALE"},
        {{"--type", "4", "--mode", "common", "--picture", picture, "--pulse", "1.5,0"}, "PERIOD"},
        {{"--type", "4", "--mode", "common", "--text", "A", "--scroll", "0"}, "--scroll"},
        {{"--type", "4", "--mode", "common", "--text", "A", "--color", "red"}, "--color"},
        {{"--type", "4", "--mode", "common", "--picture", picture, "--audio", missing}, "no such file"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{out};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const auto run = compose(args);
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        EXPECT_EQ(folder.names(), (std::set<std::string>{"logo.png", "notes.txt"}));
    }
    // Not a .BIN name, or one the fan cannot store.
    for (const auto& name : {"out.mp4", "a..BIN"}) {
        const auto run =
            compose({(folder / name).string(), "--type", "4", "--mode", "common", "--picture", picture});
        EXPECT_EQ(run.status, 2) << name;
        EXPECT_EQ(folder.names(), (std::set<std::string>{"logo.png", "notes.txt"}));
    }
}

TEST(Compose, TheFileHoldsTwelveFramesASecondOfTheTypesFrameSize) {
    test::TempDir folder;
    const auto picture = writePicture(folder / "logo.png", barToTheRight()).string();
    const struct Case {
        std::uint8_t type;
        std::vector<std::string> seconds;
        std::uintmax_t frames;
    } cases[] = {
        {0, {"--seconds", "1"}, 12},
        {4, {"--seconds", "2.5"}, 30},
        {6, {}, 120},                   // 10 s by default
        {10, {"--seconds", "0.05"}, 1}, // the nearest whole frame
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        const auto bin = folder / "length.BIN";
        std::vector<std::string> args{bin.string(), "--type",   std::to_string(c.type),
                                      "--mode",     "colorful", "--picture",
                                      picture,      "--spin",   "0.5"};
        args.insert(args.end(), c.seconds.begin(), c.seconds.end());
        const auto run = compose(args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(fs::file_size(bin),
                  c.frames * static_cast<std::uintmax_t>(geometryForType(c.type)->frameBytes));
    }
}

bool ffmpeg(const std::vector<std::string>& args) {
    std::vector<std::string> argv{"ffmpeg", "-v", "error", "-nostdin", "-y"};
    argv.insert(argv.end(), args.begin(), args.end());
    PosixProcessRunner runner;
    std::string error;
    const auto child = runner.start(argv, error);
    const auto status = child ? child->waitFor(2min) : std::nullopt;
    return status && status->succeeded();
}

// The length of a sound file in seconds, as ffprobe reads it.
double soundSeconds(const fs::path& path) {
    const auto report = path.string() + ".txt";
    std::vector<std::string> argv{
        "ffprobe",           "-v", "error", "-show_entries", "format=duration", "-of",
        "default=nw=1:nk=1", "-o", report,  path.string()};
    PosixProcessRunner runner;
    std::string error;
    const auto child = runner.start(argv, error);
    const auto status = child ? child->waitFor(2min) : std::nullopt;
    const std::string text = status && status->succeeded() ? test::readFileText(report) : "";
    fs::remove(report);
    return text.empty() ? -1.0 : std::stod(text);
}

TEST(Compose, TheSoundIsCutOrPaddedToTheVideosLength) {
    test::TempDir folder;
    const auto picture = writePicture(folder / "logo.png", barToTheRight()).string();
    const struct Case {
        double soundSeconds;
        std::string videoSeconds;
    } cases[] = {{1.0, "2"}, {4.0, "1.5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.videoSeconds);
        const auto wav = folder / "tone.wav";
        ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i",
                            "sine=frequency=440:duration=" + std::to_string(c.soundSeconds), wav.string()}));
        const auto bin = folder / "tone.BIN";
        const auto run =
            compose({bin.string(), "--type", std::to_string(smallType), "--mode", "common", "--seconds",
                     c.videoSeconds, "--audio", wav.string(), "--picture", picture});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NEAR(soundSeconds(folder / "tone.mp3"), std::stod(c.videoSeconds), 0.1);
    }
}

TEST(Compose, AFailedComposeLeavesTheEarlierFilesAsTheyWere) {
    test::TempDir folder;
    const auto picture = writePicture(folder / "logo.png", barToTheRight()).string();
    test::writeFile(folder / "notes.txt", "no sound in here");
    const auto bin = folder / "show.BIN";
    test::writeFile(bin, "the earlier video");
    test::writeFile(folder / "show.mp3", "the earlier sound");
    const struct Case {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"--picture", (folder / "missing.png").string()}, 2},                   // refused
        {{"--picture", picture, "--audio", (folder / "notes.txt").string()}, 1}, // ffmpeg finds no sound
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{bin.string(), "--type", std::to_string(smallType), "--mode", "common",
                                      "--seconds",  "1"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto run = compose(args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(test::readFileText(bin), "the earlier video");
        EXPECT_EQ(test::readFileText(folder / "show.mp3"), "the earlier sound");
        EXPECT_EQ(folder.names(), (std::set<std::string>{"logo.png", "notes.txt", "show.BIN", "show.mp3"}))
            << "no temporary is left";
    }
    // Without --audio the new pictures get no sound, and the earlier one is moved out of the upload's way.
    const auto run = compose({bin.string(), "--type", std::to_string(smallType), "--mode", "common",
                              "--seconds", "1", "--picture", picture});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(fs::file_size(bin), 12u * static_cast<std::uintmax_t>(geometryForType(smallType)->frameBytes));
    EXPECT_FALSE(fs::exists(folder / "show.mp3"));
    EXPECT_EQ(test::readFileText(folder / "show.mp3.bak"), "the earlier sound");
}

TEST(Compose, AStopSignalEndsFfmpegAndKeepsTheEarlierFiles) {
    const struct Case {
        int signal;
        int status;
    } cases[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        test::TempDir folder;
        writePicture(folder / "logo.png", barToTheRight());
        test::writeFile(folder / "tone.wav", "a sound");
        test::writeFile(folder / "show.BIN", "the earlier video");
        test::writeFile(folder / "show.mp3", "the earlier sound");
        // An ffmpeg that never ends and says who it is: the frames are done long before it.
        fs::create_directories(folder / "bin");
        test::writeFile(folder / "bin" / "ffmpeg",
                        "#!/bin/sh\necho $$ > '" + (folder / "ffmpeg.pid").string() + "'\nexec sleep 600\n");
        fs::permissions(folder / "bin" / "ffmpeg", fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        test::CliProcessOptions options;
        options.workingFolder = folder.path();
        options.outputFolder = folder.path();
        options.pathVariable = (folder / "bin").string() + ":" + (path != nullptr ? path : "/usr/bin:/bin");
        test::CliProcess cli({"compose", "show.BIN", "--type", std::to_string(smallType), "--mode", "common",
                              "--seconds", "1", "--audio", "tone.wav", "--picture", "logo.png"},
                             options);
        ASSERT_TRUE(cli.started());
        ASSERT_TRUE(test::waitUntil(
            [&] { return fs::exists(folder / "ffmpeg.pid") && fs::file_size(folder / "ffmpeg.pid") > 0; },
            60s));
        cli.signal(c.signal);
        const auto run = cli.finish();
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find("cancelled"), std::string::npos) << run.err;
        EXPECT_EQ(test::readFileText(folder / "show.BIN"), "the earlier video");
        EXPECT_EQ(test::readFileText(folder / "show.mp3"), "the earlier sound");
        EXPECT_EQ(folder.names(), (std::set<std::string>{"bin", "logo.png", "tone.wav", "show.BIN",
                                                         "show.mp3", "cli.out", "cli.err", "ffmpeg.pid"}))
            << "no temporary is left";
        EXPECT_NE(::kill(std::stoi(test::readFileText(folder / "ffmpeg.pid")), 0), 0)
            << "ffmpeg is still running";
    }
}

} // namespace
} // namespace talveros
