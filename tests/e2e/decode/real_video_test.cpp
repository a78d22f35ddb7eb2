// talveros-cli decode on clips made as phones and cameras make them, through the real ffmpeg: a
// display rotation, uneven timestamps, colour matrices, non-square pixels, transparency, a sound that
// starts late, inputs that are no ordinary video, and interlaced pictures. Every check is on what the
// fan shows: the .BIN's frames unpacked and drawn as inspect draws them, and the .mp3 decoded back to
// sound by ffmpeg.
#include "decode/bin_file.h"
#include "decode/decode_texts.h"
#include "decode/process_runner.h"

#include "e2e/cli_process.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace talveros {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::uint8_t smallType = 6;    // 80 pixels a line, 768 lines, the same slot order every frame
constexpr std::uint8_t detailedType = 4; // 256 pixels a line: for edges and extents

// Runs ffmpeg or ffprobe with `args` (an argument vector, no shell); true when it ended well.
bool runTool(const std::string& tool, const std::vector<std::string>& args) {
    std::vector<std::string> argv{tool, "-v", "error"};
    if (tool == "ffmpeg") {
        argv.insert(argv.end(), {"-nostdin", "-y"});
    }
    argv.insert(argv.end(), args.begin(), args.end());
    PosixProcessRunner runner;
    std::string error;
    const auto child = runner.start(argv, error);
    const auto status = child ? child->waitFor(2min) : std::nullopt;
    return status && status->succeeded();
}

bool ffmpeg(const std::vector<std::string>& args) {
    return runTool("ffmpeg", args);
}

// What ffprobe says of `path` with `args`, one value a line ("" when it fails).
std::string probe(const fs::path& path, std::vector<std::string> args) {
    const auto report = path.string() + ".probe";
    args.insert(args.end(), {"-of", "default=nw=1:nk=1", "-o", report, path.string()});
    std::string text = runTool("ffprobe", args) ? test::readFileText(report) : "";
    fs::remove(report);
    while (!text.empty() && (text.back() == '\n' || text.back() == ',')) {
        text.pop_back();
    }
    return text;
}

// The presentation times of the video's frames, in seconds, as ffprobe reads them.
std::vector<double> frameTimes(const fs::path& path) {
    std::istringstream lines(
        probe(path, {"-select_streams", "v:0", "-show_entries", "frame=best_effort_timestamp_time"}));
    std::vector<double> times;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty()) {
            times.push_back(std::strtod(line.c_str(), nullptr));
        }
    }
    return times;
}

// A picture as a PNG file, for ffmpeg and encode-image to read.
fs::path writePng(const fs::path& path, const cv::Mat& picture) {
    return cv::imwrite(path.string(), picture) ? path : fs::path();
}

// A clip of `frames` frames of a still picture at 12 frames a second, with `filters` on the way and
// `codec` the encoder's options.
bool encodePicture(const fs::path& png, const fs::path& clip, int frames, const std::string& filters,
                   const std::vector<std::string>& codec) {
    std::vector<std::string> args{"-loop", "1",          "-framerate", "12",
                                  "-i",    png.string(), "-frames:v",  std::to_string(frames)};
    if (!filters.empty()) {
        args.insert(args.end(), {"-vf", filters});
    }
    args.insert(args.end(), codec.begin(), codec.end());
    args.push_back(clip.string());
    return ffmpeg(args);
}

const std::vector<std::string> h264 = {"-c:v", "libx264", "-crf", "10"};

// talveros-cli decode of `input` in `folder` to show.BIN (and show.mp3) there, colour mode common.
test::CliResult decode(const fs::path& folder, const std::string& input, std::uint8_t type,
                       const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args{"decode", input,    "--name", "show", "--type", std::to_string(type),
                                  "--mode", "common", "--quiet"};
    args.insert(args.end(), extra.begin(), extra.end());
    return test::CliProcess(args, {.workingFolder = folder}).finish();
}

std::int64_t frameCount(const fs::path& bin, std::uint8_t type) {
    std::string error;
    const auto file = BinFile::open(bin, type, error);
    return file && file->wholeFrames() ? file->frameCount() : -1;
}

// Frame `index` of a .BIN as the fan lights it: one row of red-green-blue per line, pixel 0 at the hub.
cv::Mat polarFrame(const fs::path& bin, std::uint8_t type, std::int64_t index) {
    std::string error;
    const auto file = BinFile::open(bin, type, error);
    const auto polar = file ? file->readPolarFrame(index, error) : std::nullopt;
    return polar ? *polar : cv::Mat();
}

// Frame `index` of a .BIN drawn as inspect draws it: the round picture, blue-green-red, upright as the
// source was sampled.
cv::Mat fanPicture(const fs::path& bin, std::uint8_t type, std::int64_t index = 0) {
    const cv::Mat polar = polarFrame(bin, type, index);
    return polar.empty() ? cv::Mat() : BinFile::renderRound(polar);
}

// The mean blue-green-red of the square of side 2 * half + 1 around `centre`.
cv::Scalar patch(const cv::Mat& picture, cv::Point centre, int half = 3) {
    return cv::mean(picture(cv::Rect(centre.x - half, centre.y - half, 2 * half + 1, 2 * half + 1)));
}

// What colour a patch shows: "red", "green" or "blue" when one channel is well above the others,
// "grey" for a lit patch of equal channels, "black" for an unlit one.
std::string colourName(const cv::Scalar& bgr) {
    const double b = bgr[0], g = bgr[1], r = bgr[2];
    const double top = std::max({r, g, b});
    const double bottom = std::min({r, g, b});
    if (top < 24) {
        return "black";
    }
    if (r > 2 * g && r > 2 * b) {
        return "red";
    }
    if (g > 2 * r && g > 2 * b) {
        return "green";
    }
    if (b > 2 * r && b > 2 * g) {
        return "blue";
    }
    return top - bottom < 0.25 * top ? "grey" : "mixed";
}

// The sound of a file (an .mp3, a clip) as ffmpeg decodes it: mono, 16 bits, 8000 samples a second.
constexpr int pcmRate = 8000;
std::vector<std::int16_t> decodeSound(const fs::path& file) {
    const auto pcm = file.string() + ".pcm";
    if (!ffmpeg({"-i", file.string(), "-f", "s16le", "-ac", "1", "-ar", std::to_string(pcmRate), pcm})) {
        return {};
    }
    const auto bytes = test::readFile(pcm);
    fs::remove(pcm);
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

double seconds(const std::vector<std::int16_t>& samples) {
    return double(samples.size()) / pcmRate;
}

// Display rotation: the phone stores landscape pictures and says in the container how to turn them.
// The fan must show them upright, the default circle and --region taken on the upright picture.
TEST(CliDecodeRealVideo, ADisplayRotationIsAppliedBeforeTheCircle) {
    struct Case {
        std::string rotate;        // the rotate metadata given to ffmpeg 5.1's mp4 muxer
        std::string matrix;        // the display matrix's rotation ffprobe reports for it
        std::string storedByPhone; // how the upright picture is turned to what the file stores
    };
    // ffmpeg 5.1 writes rotate=90 as a display matrix of +90 (turn the stored picture a quarter
    // counter-clockwise to show it) and rotate=270 as -90, what portrait phone clips carry.
    const Case cases[] = {
        {"90", "90", "transpose=clock"}, {"270", "-90", "transpose=cclock"}, {"180", "-180", "hflip,vflip"}};
    // Upright: 96 x 128 (portrait), red across the top, a green block at the left, grey elsewhere.
    cv::Mat upright(128, 96, CV_8UC3, cv::Scalar(128, 128, 128));
    cv::rectangle(upright, cv::Rect(0, 0, 96, 44), cv::Scalar(0, 0, 255), cv::FILLED);
    cv::rectangle(upright, cv::Rect(0, 50, 28, 28), cv::Scalar(0, 255, 0), cv::FILLED);
    for (const auto& c : cases) {
        SCOPED_TRACE("rotate=" + c.rotate);
        test::TempDir folder;
        const auto png = writePng(folder / "upright.png", upright);
        ASSERT_TRUE(encodePicture(png, folder / "stored.mp4", 6, c.storedByPhone + ",format=yuv420p", h264));
        ASSERT_TRUE(ffmpeg({"-i", (folder / "stored.mp4").string(), "-c", "copy", "-metadata:s:v:0",
                            "rotate=" + c.rotate, (folder / "phone.mp4").string()}));
        ASSERT_EQ(probe(folder / "phone.mp4",
                        {"-select_streams", "v:0", "-show_entries", "stream_side_data=rotation"}),
                  c.matrix);
        // The default circle of the upright picture is the one given here: as wide as the picture.
        for (const auto& region : {std::vector<std::string>{}, {"--region", "48,64,48"}}) {
            SCOPED_TRACE(region.empty() ? "default circle" : "--region 48,64,48");
            const auto run = decode(folder.path(), "phone.mp4", smallType, region);
            ASSERT_EQ(run.status, 0) << run.err;
            const cv::Mat fan = fanPicture(folder / "show.BIN", smallType);
            ASSERT_FALSE(fan.empty());
            const int centre = fan.cols / 2;
            const int off = fan.cols * 3 / 10; // 0.6 of the radius
            EXPECT_EQ(colourName(patch(fan, {centre, centre - off})), "red") << "top";
            EXPECT_EQ(colourName(patch(fan, {centre - off, centre})), "green") << "left";
            EXPECT_EQ(colourName(patch(fan, {centre + off, centre})), "grey") << "right";
            EXPECT_EQ(colourName(patch(fan, {centre, centre + off})), "grey") << "bottom";
        }
    }
}

// Rings around the centre of a 96 x 96 picture spell the frame's number in binary, bit b in the
// ring from radius 6b to 6b + 6 (white for 1); the fan shows a ring as one column of its lines.
constexpr int codeBits = 7;
std::string ringCode() {
    const std::string r = "hypot(X-47.5,Y-47.5)";
    return "geq=lum='if(lt(" + r + "," + std::to_string(6 * codeBits) + "),16+219*mod(floor(N/pow(2,floor(" +
           r + "/6))),2),16)':cb=128:cr=128";
}

// The number the rings of a fan frame spell (sampled at --region 48,48,48), nullopt when a ring is
// neither clearly lit nor clearly dark (two frames blended, or no rings at all).
std::optional<int> readRingCode(const cv::Mat& polar) {
    int code = 0;
    for (int bit = 0; bit < codeBits; ++bit) {
        const int column = static_cast<int>(std::lround((6.0 * bit + 3.0) / 48.0 * polar.cols));
        const cv::Scalar mean = cv::mean(polar.col(column));
        const double level = (mean[0] + mean[1] + mean[2]) / 3;
        if (level > 150) {
            code |= 1 << bit;
        } else if (level > 50) {
            return std::nullopt;
        }
    }
    return code;
}

// Variable frame rate: fan frame k shows the source frame that is on screen at k/12 s of the video's
// presentation time, whatever rate the file announces; the sound lasts as long as the picture.
TEST(CliDecodeRealVideo, FanFramesFollowThePresentationTimeOfUnevenFrames) {
    struct Case {
        std::string name;
        std::string times; // setpts: frame N's time in seconds, made from 30 frames a second
        int frames;
        double seconds; // the picture's length: its last frame's time and that frame's duration
    };
    const Case cases[] = {
        {"gap.mp4", "if(gte(N,30),N+30,N)/30", 60, 3.0},           // 1 s of 30, 1 s nothing, 1 s of 30
        {"slowing.mkv", "if(lt(N,60),N/30,2+(N-60)/10)", 80, 4.0}, // 2 s of 30, then 2 s of 10
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir folder;
        const auto clip = folder / c.name;
        // The picture ends by itself (trim), not by a frame limit on the output, which would cut the
        // sound short too.
        const std::vector<std::string> args = {
            "-f",
            "lavfi",
            "-i",
            "color=c=black:s=96x96:r=30,trim=end_frame=" + std::to_string(c.frames) + ",format=yuv420p," +
                ringCode() + ",setpts='(" + c.times + ")/TB'",
            "-f",
            "lavfi",
            "-i",
            "sine=frequency=440:duration=" + std::to_string(c.seconds),
            "-fps_mode",
            "vfr",
            "-c:v",
            "libx264",
            "-qp",
            "0",
            "-bf",
            "0",
            "-c:a",
            "aac",
            clip.string()};
        ASSERT_TRUE(ffmpeg(args));
        ASSERT_NEAR(seconds(decodeSound(clip)), c.seconds, 0.05) << "the clip's own sound";
        const auto times = frameTimes(clip);
        ASSERT_EQ(times.size(), static_cast<std::size_t>(c.frames));
        double shortest = 1e9, longest = 0;
        for (std::size_t i = 1; i < times.size(); ++i) {
            shortest = std::min(shortest, times[i] - times[i - 1]);
            longest = std::max(longest, times[i] - times[i - 1]);
        }
        ASSERT_GT(longest, 2.5 * shortest) << "the clip's frames are evenly spaced";

        const auto run = decode(folder.path(), c.name, smallType, {"--region", "48,48,48"});
        ASSERT_EQ(run.status, 0) << run.err;
        const auto bin = folder / "show.BIN";
        const std::int64_t count = frameCount(bin, smallType);
        EXPECT_NEAR(double(count) / 12, c.seconds, 1.0 / 12 + 1e-9) << count << " frames";
        std::string wrong;
        int wrongFrames = 0;
        for (std::int64_t k = 0; k < count; ++k) {
            // The source frame on screen at k/12 s: the last one that has begun by then.
            int onScreen = 0;
            while (onScreen + 1 < c.frames && times[onScreen + 1] - times[0] <= double(k) / 12 + 0.002) {
                ++onScreen;
            }
            const auto shown = readRingCode(polarFrame(bin, smallType, k));
            if (!shown || std::abs(*shown - onScreen) > 1) {
                if (++wrongFrames <= 8) {
                    wrong += "fan frame " + std::to_string(k) + " shows " +
                             (shown ? "source frame " + std::to_string(*shown) : std::string("no code")) +
                             " where source frame " + std::to_string(onScreen) + " is on screen; ";
                }
            }
        }
        EXPECT_EQ(wrongFrames, 0) << wrong;
        const auto sound = decodeSound(folder / "show.mp3");
        EXPECT_NEAR(seconds(sound), double(count) / 12, 0.1) << "the .mp3 against " << count << " frames";
    }
}

// Damaged timing never runs away: a clock that jumps ten hours mid-way (the container's duration
// made from the same timestamps) or a stream without timestamps gives the pictures one after
// another, not hours of a held picture.
TEST(CliDecodeRealVideo, DamagedTimingKeepsTheVideoItsLength) {
    struct Case {
        std::string name;
        std::string times; // setpts, in seconds
        std::vector<std::string> output;
    };
    const Case cases[] = {
        {"jump.mkv", "if(gte(N,45),N/30+36000,N/30)", {"-c:v", "libx264", "-qp", "0", "-bf", "0"}},
        {"untimed.h264", "N/30", {"-c:v", "libx264", "-qp", "0", "-bf", "0", "-f", "h264"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir folder;
        const auto clip = folder / c.name;
        std::vector<std::string> args = {"-f",
                                         "lavfi",
                                         "-i",
                                         "color=c=black:s=96x96:r=30,trim=end_frame=90,format=yuv420p," +
                                             ringCode() + ",setpts='(" + c.times + ")/TB'",
                                         "-fps_mode",
                                         "passthrough"};
        args.insert(args.end(), c.output.begin(), c.output.end());
        args.push_back(clip.string());
        ASSERT_TRUE(ffmpeg(args));

        const auto run = decode(folder.path(), c.name, smallType, {"--region", "48,48,48", "--no-audio"});
        ASSERT_EQ(run.status, 0) << run.err;
        const auto bin = folder / "show.BIN";
        const std::int64_t count = frameCount(bin, smallType);
        // Three seconds of pictures, with a second's slack.
        EXPECT_GE(count, 3 * 12 - 1);
        EXPECT_LE(count, 4 * 12);
        int previous = -1;
        for (std::int64_t k = 0; k < count; ++k) {
            const auto shown = readRingCode(polarFrame(bin, smallType, k));
            ASSERT_TRUE(shown) << "fan frame " << k;
            EXPECT_GT(*shown, previous) << "fan frame " << k << " repeats or goes back";
            previous = *shown;
        }
    }
}

// Colour bars (75 %) in the part of a W x H picture that the circle (W/2, H/2, H/2) covers.
cv::Mat colourBars(cv::Size size) {
    const cv::Scalar bars[] = {{191, 191, 191}, {0, 191, 191}, {191, 191, 0}, {0, 191, 0},
                               {191, 0, 191},   {0, 0, 191},   {191, 0, 0}};
    cv::Mat picture(size, CV_8UC3, cv::Scalar(0, 0, 0));
    const int left = size.width / 2 - size.height / 2;
    for (int i = 0; i < 7; ++i) {
        const int x0 = left + i * size.height / 7;
        const int x1 = left + (i + 1) * size.height / 7;
        cv::rectangle(picture, cv::Rect(x0, 0, x1 - x0, size.height), bars[i], cv::FILLED);
    }
    return picture;
}

// Colours: a video's pictures are turned into red-green-blue by the matrix its file names, else by
// the one its size implies (BT.709 for HD, BT.601 below), so each bar matches the same picture given
// to encode-image.
TEST(CliDecodeRealVideo, ColourBarsMatchTheSamePictureEncodedAsAPicture) {
    struct Case {
        std::string name;
        cv::Size size;
        std::string matrix;            // the one the pictures are encoded with
        std::vector<std::string> tags; // what the file says of it
        std::string probed;            // the colour space ffprobe reads from the file
    };
    const Case cases[] = {
        {"bt709-tagged.mp4",
         {320, 240},
         "bt709",
         {"-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709"},
         "bt709"},
        {"hd-untagged.mp4", {1280, 720}, "bt709", {}, "unknown"},
        {"sd-bt601-tagged.mp4",
         {720, 576},
         "bt601",
         {"-colorspace", "bt470bg", "-color_primaries", "bt470bg", "-color_trc", "smpte170m"},
         "bt470bg"},
        {"sd-untagged.mp4", {640, 480}, "bt601", {}, "unknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir folder;
        const auto png = writePng(folder / "bars.png", colourBars(c.size));
        std::vector<std::string> codec{"-c:v", "libx264", "-qp", "0"};
        codec.insert(codec.end(), c.tags.begin(), c.tags.end());
        ASSERT_TRUE(encodePicture(png, folder / c.name, 2,
                                  "scale=out_color_matrix=" + c.matrix + ":out_range=tv,format=yuv420p",
                                  codec));
        ASSERT_EQ(probe(folder / c.name, {"-select_streams", "v:0", "-show_entries", "stream=color_space"}),
                  c.probed);
        const std::string region = std::to_string(c.size.width / 2) + "," +
                                   std::to_string(c.size.height / 2) + "," +
                                   std::to_string(c.size.height / 2);
        const auto run = decode(folder.path(), c.name, smallType, {"--region", region, "--no-audio"});
        ASSERT_EQ(run.status, 0) << run.err;
        const auto still = test::CliProcess({"encode-image", "bars.png", "--type", std::to_string(smallType),
                                             "--mode", "common", "--region", region, "-o", "bars.BIN"},
                                            {.workingFolder = folder.path()})
                               .finish();
        ASSERT_EQ(still.status, 0) << still.err;
        const cv::Mat decoded = fanPicture(folder / "show.BIN", smallType);
        const cv::Mat expected = fanPicture(folder / "bars.BIN", smallType);
        ASSERT_FALSE(decoded.empty());
        ASSERT_FALSE(expected.empty());
        for (int bar = 0; bar < 7; ++bar) {
            const cv::Point centre{(2 * bar + 1) * decoded.cols / 14, decoded.rows / 2};
            const cv::Scalar got = patch(decoded, centre);
            const cv::Scalar want = patch(expected, centre);
            for (int channel = 0; channel < 3; ++channel) {
                EXPECT_NEAR(got[channel], want[channel], 8)
                    << "bar " << bar << ", channel "
                    << "BGR"[channel] << ": decoded " << got << ", picture " << want;
            }
        }
    }
}

// Non-square pixels: a 720 x 576 picture shown 16:9 (each pixel 64:45 as wide as tall) holds a
// square as the display shows it; the fan shows it square.
TEST(CliDecodeRealVideo, NonSquarePixelsAreShownAtTheirDisplayShape) {
    test::TempDir folder;
    // 288 display pixels each way: 288 rows, 288 * 45 / 64 = 202.5 stored columns.
    cv::Mat picture(576, 720, CV_8UC3, cv::Scalar(0, 0, 0));
    cv::rectangle(picture, cv::Rect(259, 144, 202, 288), cv::Scalar(255, 255, 255), cv::FILLED);
    const auto png = writePng(folder / "square.png", picture);
    ASSERT_TRUE(encodePicture(png, folder / "wide.mp4", 3, "setsar=64/45,format=yuv420p", h264));
    ASSERT_EQ(probe(folder / "wide.mp4", {"-select_streams", "v:0", "-show_entries",
                                          "stream=sample_aspect_ratio,display_aspect_ratio"}),
              "64:45\n16:9");
    const auto run = decode(folder.path(), "wide.mp4", detailedType, {"--no-audio"});
    ASSERT_EQ(run.status, 0) << run.err;
    const cv::Mat fan = fanPicture(folder / "show.BIN", detailedType);
    ASSERT_FALSE(fan.empty());
    cv::Mat grey, lit;
    cv::cvtColor(fan, grey, cv::COLOR_BGR2GRAY);
    cv::threshold(grey, lit, 128, 255, cv::THRESH_BINARY);
    const cv::Rect square = cv::boundingRect(lit);
    ASSERT_GT(square.height, fan.rows / 8) << "no square on the fan";
    EXPECT_NEAR(double(square.width) / square.height, 1.0, 0.03)
        << square.width << " x " << square.height << " pixels on the fan";
}

// Transparency: what is fully transparent is shown as nothing (LEDs off), whatever colour the
// transparent pixels carry.
TEST(CliDecodeRealVideo, FullyTransparentPartsLeaveTheLedsOff) {
    struct Case {
        std::string name;
        std::vector<std::string> codec;
        std::vector<std::string> probeEntries; // and what ffprobe must find, to show the alpha is there
        std::string probed;
    };
    const Case cases[] = {
        {"vp9-alpha.webm",
         {"-c:v", "libvpx-vp9", "-pix_fmt", "yuva420p", "-b:v", "0", "-crf", "20", "-deadline", "realtime"},
         {"-show_entries", "stream_tags=alpha_mode"},
         "1"},
        {"prores-4444.mov",
         {"-c:v", "prores_ks", "-profile:v", "4444", "-pix_fmt", "yuva444p10le"},
         {"-show_entries", "stream=pix_fmt"},
         "yuva444p12le"},
    };
    // 96 x 64: the left half opaque blue, the right half fully transparent red.
    cv::Mat picture(64, 96, CV_8UC4, cv::Scalar(0, 0, 255, 0));
    cv::rectangle(picture, cv::Rect(0, 0, 48, 64), cv::Scalar(255, 0, 0, 255), cv::FILLED);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir folder;
        const auto png = writePng(folder / "half.png", picture);
        ASSERT_TRUE(encodePicture(png, folder / c.name, 6, "", c.codec));
        std::vector<std::string> entries{"-select_streams", "v:0"};
        entries.insert(entries.end(), c.probeEntries.begin(), c.probeEntries.end());
        ASSERT_EQ(probe(folder / c.name, entries), c.probed);
        const auto run = decode(folder.path(), c.name, smallType, {"--no-audio"});
        ASSERT_EQ(run.status, 0) << run.err;
        const cv::Mat fan = fanPicture(folder / "show.BIN", smallType);
        ASSERT_FALSE(fan.empty());
        const int centre = fan.cols / 2;
        EXPECT_EQ(colourName(patch(fan, {centre - centre / 2, centre})), "blue");
        const cv::Scalar transparent = patch(fan, {centre + centre / 2, centre});
        for (int channel = 0; channel < 3; ++channel) {
            EXPECT_LE(transparent[channel], 8) << "the transparent half shows " << transparent;
        }
    }
}

// A sound that starts after the picture: the .mp3 starts with the picture, silent until the sound
// begins, and lasts as long as the picture.
TEST(CliDecodeRealVideo, ASoundThatStartsLateStartsAsLateInTheMp3) {
    for (const std::string name : {"late.mkv", "late.mp4"}) {
        SCOPED_TRACE(name);
        test::TempDir folder;
        const auto clip = folder / name;
        ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "testsrc=size=96x96:rate=12:duration=3", "-itsoffset", "1.5",
                            "-f", "lavfi", "-i", "sine=frequency=1000:duration=1.5", "-c:v", "libx264",
                            "-c:a", "aac", clip.string()}));
        const double soundStart = std::strtod(
            probe(clip, {"-select_streams", "a:0", "-show_entries", "stream=start_time"}).c_str(), nullptr);
        ASSERT_NEAR(soundStart, 1.5, 0.05);
        const auto run = decode(folder.path(), name, smallType);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::int64_t count = frameCount(folder / "show.BIN", smallType);
        EXPECT_EQ(count, 36);
        const auto sound = decodeSound(folder / "show.mp3");
        ASSERT_FALSE(sound.empty());
        const auto beep =
            std::find_if(sound.begin(), sound.end(), [](std::int16_t s) { return std::abs(s) > 1000; });
        ASSERT_NE(beep, sound.end()) << "no beep in the .mp3";
        EXPECT_NEAR(double(beep - sound.begin()) / pcmRate, 1.5, 0.05) << "the first beep";
        EXPECT_NEAR(seconds(sound), double(count) / 12, 0.1) << "the .mp3 against " << count << " frames";
    }
}

// A sound track longer than the picture is cut to the picture's length: the fan would play it on
// over the next video.
TEST(CliDecodeRealVideo, ASoundLongerThanThePictureIsCutToIt) {
    for (const std::string name : {"long-sound.mkv", "long-sound.mp4"}) {
        SCOPED_TRACE(name);
        test::TempDir folder;
        const auto clip = folder / name;
        ASSERT_TRUE(
            ffmpeg({"-f", "lavfi", "-i", "testsrc=size=96x96:rate=12:duration=3", "-f", "lavfi", "-i",
                    "sine=frequency=1000:duration=5", "-c:v", "libx264", "-c:a", "aac", clip.string()}));
        ASSERT_NEAR(seconds(decodeSound(clip)), 5.0, 0.1) << "the clip's own sound";
        const auto run = decode(folder.path(), name, smallType);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::int64_t count = frameCount(folder / "show.BIN", smallType);
        EXPECT_EQ(count, 36);
        EXPECT_NEAR(seconds(decodeSound(folder / "show.mp3")), double(count) / 12, 0.1);
    }
}

// A video cut short (a download that stopped half-way) ends early: its .mp3 is cut to the pictures
// too, not padded to the length the file announces.
TEST(CliDecodeRealVideo, TheSoundOfAVideoThatEndsEarlyEndsWithItsPictures) {
    test::TempDir folder;
    const auto whole = folder / "whole.mp4";
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=24:duration=6", "-f", "lavfi", "-i",
                        "sine=frequency=1000:duration=6", "-c:v", "libx264", "-c:a", "aac", "-movflags",
                        "+faststart", whole.string()}));
    const auto bytes = test::readFile(whole);
    test::writeFile(folder / "cut.mp4", std::string(bytes.begin(), bytes.begin() + bytes.size() / 2));
    const auto run = decode(folder.path(), "cut.mp4", smallType);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::int64_t count = frameCount(folder / "show.BIN", smallType);
    ASSERT_GT(count, 0);
    ASSERT_LT(count, 6 * 12 - 12) << "the video did not end early";
    EXPECT_NEAR(seconds(decodeSound(folder / "show.mp3")), double(count) / 12, 0.1);
}

// A file with sound and no picture is no video, and says so.
TEST(CliDecodeRealVideo, AFileOfSoundAloneIsRefusedWithItsReason) {
    test::TempDir folder;
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-c:a", "aac",
                        (folder / "tone.m4a").string()}));
    const auto run = decode(folder.path(), "tone.m4a", smallType);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(
        run.err.find(std::string(decode_text::openFailed) + "\nthe file holds no video picture (only sound)"),
        std::string::npos)
        << run.err;
    EXPECT_EQ(folder.names(), (std::set<std::string>{"tone.m4a"}));
}

// A video without sound is an ordinary case, not a failure of ffmpeg: a plain note, no .mp3.
TEST(CliDecodeRealVideo, AVideoWithoutSoundSaysSoPlainly) {
    test::TempDir folder;
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "testsrc=size=96x96:rate=12:duration=0.5", "-c:v", "libx264",
                        (folder / "silent.mp4").string()}));
    const auto run = decode(folder.path(), "silent.mp4", smallType);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, std::string(decode_text::finished) + "\n");
    EXPECT_NE(run.err.find("note: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("no sound"), std::string::npos) << run.err;
    for (const auto* internal : {"ffmpeg", "status", "warning"}) {
        EXPECT_EQ(run.err.find(internal), std::string::npos) << run.err;
    }
    EXPECT_EQ(folder.names(), (std::set<std::string>{"silent.mp4", "show.BIN"}));
}

// A FIFO would block whoever opens it until someone writes: it is refused before it is opened, with
// the reason, and no temporary is left.
TEST(CliDecodeRealVideo, AFifoIsRefusedAtOnce) {
    test::TempDir folder;
    const auto fifo = folder / "clip.mp4";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(folder / "out");
    auto run = test::CliProcess({"decode", "clip.mp4", "--name", "show", "--type", std::to_string(smallType),
                                 "--mode", "common", "--output-dir", "out", "--quiet"},
                                {.workingFolder = folder.path()})
                   .finish(10s);
    // Whatever still waits on the FIFO (an ffmpeg left behind) gets its end of file.
    const int unblock = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    if (unblock >= 0) {
        std::this_thread::sleep_for(300ms);
        ::close(unblock);
    }
    EXPECT_NE(run.status, 137) << "still waiting on the FIFO after 10 s";
    EXPECT_NE(run.status, 0) << run.err;
    std::string said = run.err;
    std::transform(said.begin(), said.end(), said.begin(), [](unsigned char ch) { return std::tolower(ch); });
    EXPECT_TRUE(said.find("fifo") != std::string::npos || said.find("named pipe") != std::string::npos)
        << run.err;
    EXPECT_TRUE(test::sortedNames(folder / "out").empty());
}

// Interlaced pictures: each frame holds two fields taken 1/50 s apart; shown as one picture, a moving
// edge is combed (every other row shifted). The fan shows the edge straight.
TEST(CliDecodeRealVideo, AnInterlacedClipIsShownWithoutCombing) {
    test::TempDir folder;
    // A white bar moving right 3 pixels a field, fields woven top field first into 25 frames a second.
    ASSERT_TRUE(
        ffmpeg({"-f", "lavfi", "-i",
                "color=c=black:s=96x96:r=50,format=yuv420p,geq=lum='if(lt(abs(X-(24+3*N)),12),235,16)'"
                ":cb=128:cr=128,tinterlace=mode=interleave_top,setfield=tff",
                "-frames:v", "12", "-flags", "+ildct+ilme", "-c:v", "libx264", "-qp", "0",
                (folder / "fields.mp4").string()}));
    ASSERT_EQ(probe(folder / "fields.mp4", {"-select_streams", "v:0", "-show_entries", "stream=field_order"}),
              "tt");
    const auto run =
        decode(folder.path(), "fields.mp4", detailedType, {"--region", "48,48,48", "--no-audio"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto bin = folder / "show.BIN";
    const std::int64_t count = frameCount(bin, detailedType);
    ASSERT_GT(count, 0);
    for (std::int64_t k = 0; k < count; ++k) {
        SCOPED_TRACE("fan frame " + std::to_string(k));
        cv::Mat grey;
        cv::cvtColor(fanPicture(bin, detailedType, k), grey, cv::COLOR_BGR2GRAY);
        // The bar's left edge in each row of the middle half of the disc.
        std::vector<int> edges;
        for (int y = grey.rows / 4; y < grey.rows * 3 / 4; ++y) {
            const auto* row = grey.ptr<std::uint8_t>(y);
            int x = 0;
            while (x < grey.cols && row[x] <= 128) {
                ++x;
            }
            edges.push_back(x);
        }
        int step = 0;
        for (std::size_t i = 1; i < edges.size(); ++i) {
            step = std::max(step, std::abs(edges[i] - edges[i - 1]));
        }
        EXPECT_LE(step, 3) << "adjacent rows put the moving edge up to " << step << " pixels apart";
    }
}

} // namespace
} // namespace talveros
