#include "cli/cli_app.h"
#include "decode/decode_texts.h"
#include "decode/device_geometry.h"
#include "decode_job_test_support.h"

#include "cli_capture.h"
#include "e2e/cli_process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace talveros {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using Run = test::CliRun;
using test::runCliInProcess;

// talveros-cli as a program of its own, in `folder`, with stdout and stderr kept in files there.
test::CliProcessOptions inFolder(const test::TempDir& folder,
                                 std::optional<std::string> path = std::nullopt) {
    return {folder.path(), folder.path(), std::move(path)};
}

std::string names(const test::TempDir& folder) {
    std::string all;
    for (const auto& name : folder.names()) {
        all += name + " | ";
    }
    return all;
}

TEST(CliDecode, RefusedOptionsAndUnreadableVideosGiveTheirExitCodes) {
    test::TempDir folder;
    const auto video = (folder / "clip.avi").string();
    ASSERT_TRUE(test::writeMjpgVideo(video, 3, 12.0, {64, 48}, [](int i) {
        return test::movingPicture({64, 48}, i);
    }));
    test::writeFile(folder / "notes.txt", "not a video");
    const std::string longest(100, 'n');
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string says;
    };
    const std::vector<Case> cases = {
        {{video, "--name", longest, "--type", "0", "--mode", "common", "--no-audio"}, 0, "Finished."},
        {{video, "--name", longest + "n", "--type", "0", "--mode", "common"},
         2,
         std::string(decode_text::nameTooLong)},
        {{video, "--name", "", "--type", "0", "--mode", "common"}, 2, std::string(decode_text::nameMissing)},
        {{video, "--name", "sub/show", "--type", "0", "--mode", "common"},
         2,
         std::string(decode_text::nameHasSlash)},
        {{video, "--name", "sub\\show", "--type", "0", "--mode", "common"},
         2,
         std::string(decode_text::nameHasBackslash)},
        {{video, "--name", "..", "--type", "0", "--mode", "common"},
         2,
         std::string(decode_text::nameHasDots)},
        {{video, "--name", "show\xF0\x9F\x98\x80", "--type", "0", "--mode", "common"},
         2,
         std::string(decode_text::nameNotCp936)},
        {{video, "--name", "show", "--type", "9", "--mode", "common"}, 2, "unknown device type"},
        {{video, "--name", "show", "--type", "0", "--mode", "sepia"}, 2, "--mode"},
        {{video, "--name", "show", "--type", "0", "--mode", "common", "--region", "10,10,0"}, 2, "--region"},
        {{(folder / "notes.txt").string(), "--name", "show", "--type", "0", "--mode", "common"},
         1,
         std::string(decode_text::openFailed)},
        // The reason on a line of its own.
        {{video, "--name", "show", "--type", "0", "--mode", "common", "--output-dir",
          (folder / "gone").string()},
         1,
         std::string(decode_text::outputFailed) + "\n" + (folder / "gone").string() +
             ": No such file or directory"},
        {{video, "--name", "show", "--type", "0", "--mode", "common", "--output-dir",
          (folder / "notes.txt").string()},
         1,
         std::string(decode_text::outputFailed) + "\n" + (folder / "notes.txt").string() +
             ": Not a directory"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"decode"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto run = runCliInProcess(args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE((run.out + run.err).find(c.says), std::string::npos) << run.out << run.err;
    }
    EXPECT_EQ(folder.names(), (std::set<std::string>{"clip.avi", "notes.txt", longest + ".BIN"}));
}

TEST(CliDecode, AStillSourceTurnsByTheAdvanceFromFrameToFrame) {
    test::TempDir folder;
    const auto video = (folder / "still.avi").string();
    const cv::Size size{80, 60};
    const cv::Mat still = test::movingPicture(size, 0);
    ASSERT_TRUE(test::writeMjpgVideo(video, 4, 12.0, size, [&](int) { return still; }));
    for (const int type : {3, 4, 10}) {
        SCOPED_TRACE(type);
        const auto run = runCliInProcess({"decode", video, "--name", "still", "--type", std::to_string(type),
                                          "--mode", "highlight", "--no-audio"});
        ASSERT_EQ(run.status, 0) << run.err;
        const auto geometry = *geometryForType(static_cast<std::uint8_t>(type));
        const auto bin = test::readFile(folder / "still.BIN");
        const auto frameBytes = static_cast<std::size_t>(geometry.frameBytes);
        ASSERT_EQ(bin.size(), 4 * frameBytes);
        const auto advance = static_cast<std::size_t>(geometry.frameAdvance);
        for (std::size_t f = 0; f + 1 < 4; ++f) {
            // Slot s of frame f + 1 holds what slot s + A held in frame f.
            std::vector<std::uint8_t> turned(frameBytes);
            for (std::size_t b = 0; b < frameBytes; ++b) {
                turned[b] = bin[f * frameBytes + (b + advance) % frameBytes];
            }
            EXPECT_TRUE(std::equal(turned.begin(), turned.end(), bin.begin() + (f + 1) * frameBytes)) << f;
        }
    }
}

TEST(CliDecode, ShellCharactersInTheNameReachNoShell) {
    test::TempDir folder;
    const std::string odd = "a b;$(touch x)'`touch y`.mp4";
    ASSERT_TRUE(test::writeClipWithSound(folder / odd, 1.0, {64, 48}, 24));
    test::CliProcess cli({"decode", odd, "--name", "show", "--type", "6", "--mode", "colorful"},
                         inFolder(folder));
    ASSERT_TRUE(cli.started());
    const auto run = cli.finish();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(folder.names(), (std::set<std::string>{odd, "cli.out", "cli.err", "show.BIN", "show.mp3"}))
        << names(folder);
    EXPECT_GT(fs::file_size(folder / "show.mp3"), 0u);
}

TEST(CliDecode, WithoutFfmpegOnThePathTheBinIsMadeWithAWarning) {
    test::TempDir folder;
    const auto video = folder / "clip.avi";
    ASSERT_TRUE(test::writeMjpgVideo(video, 6, 24.0, {64, 48}, [](int i) {
        return test::movingPicture({64, 48}, i);
    }));
    ASSERT_TRUE(test::addSilentSound(video));
    fs::create_directory(folder / "empty");
    test::CliProcess cli({"decode", "clip.avi", "--name", "show", "--type", "0", "--mode", "common"},
                         inFolder(folder, (folder / "empty").string()));
    const auto run = cli.finish();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find("warning"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "Finished.\n");
    EXPECT_EQ(folder.names(), (std::set<std::string>{"clip.avi", "cli.out", "cli.err", "empty", "show.BIN"}));
}

TEST(CliDecode, WithoutItsMediaLibraryADecodeSaysSoAndMakesNothing) {
    test::TempDir folder;
    const auto video = folder / "clip.avi";
    ASSERT_TRUE(test::writeMjpgVideo(video, 6, 24.0, {64, 48}, [](int i) {
        return test::movingPicture({64, 48}, i);
    }));
    // The program alone in a folder of its own: no library beside it, and none is looked for elsewhere.
    const char* bin = std::getenv("TALVEROS_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    fs::create_directory(folder / "bin");
    fs::copy_file(fs::path(bin) / "talveros-cli", folder / "bin" / "talveros-cli");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string says;
    };
    const Case cases[] = {
        {{"decode", "clip.avi", "--name", "show", "--type", "0", "--mode", "common", "--no-audio"},
         1,
         std::string(decode_text::openFailed)},
        {{"encode-image", "clip.avi", "--type", "0", "--mode", "common", "-o", "show.BIN"}, 2, "clip.avi"},
    };
    for (const auto& c : cases) {
        test::CliProcessOptions options = inFolder(folder);
        options.binDir = folder / "bin";
        test::CliProcess cli(c.args, options);
        const auto run = cli.finish();
        EXPECT_EQ(run.status, c.status) << c.args[0] << ": " << run.err;
        EXPECT_NE(run.err.find(" reader cannot be loaded: " + (folder / "lib").string()), std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(folder.names(), (std::set<std::string>{"bin", "clip.avi", "cli.out", "cli.err"}))
            << names(folder);
    }
}

TEST(CliDecode, ANewBinWithoutSoundKeepsTheEarlierSoundUnderAnotherName) {
    test::TempDir folder;
    const auto video = folder / "clip.avi";
    ASSERT_TRUE(test::writeMjpgVideo(video, 6, 24.0, {64, 48}, [](int i) {
        return test::movingPicture({64, 48}, i);
    }));
    test::writeFile(folder / "show.BIN", "earlier frames");
    test::writeFile(folder / "show.mp3", "earlier sound");
    const auto run = runCliInProcess(
        {"decode", video.string(), "--name", "show", "--type", "0", "--mode", "common", "--no-audio"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Finished.\n");
    EXPECT_EQ(run.err,
              "note: show.mp3 was made with an earlier video: it is kept as show.mp3.bak, so that no "
              "upload sends it with the new show.BIN.\n");
    EXPECT_EQ(folder.names(), (std::set<std::string>{"clip.avi", "show.BIN", "show.mp3.bak"}));
    EXPECT_EQ(test::readFileText(folder / "show.mp3.bak"), "earlier sound");
}

TEST(CliDecode, CtrlCAndSigtermStopFfmpegRemoveTheTemporariesAndKeepEarlierFiles) {
    struct Case {
        int signal;
        bool ffmpegIgnoresSigterm; // then only SIGKILL ends it
        int status;
    };
    const Case cases[] = {{SIGINT, false, 130}, {SIGTERM, true, 143}};
    const cv::Size size{320, 240};
    test::TempDir clips;
    ASSERT_TRUE(test::writeMjpgVideo(clips / "clip.avi", 1500, 30.0, size,
                                     [&](int i) { return test::movingPicture(size, i); }));
    ASSERT_TRUE(test::addSilentSound(clips / "clip.avi"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        test::TempDir folder;
        fs::copy_file(clips / "clip.avi", folder / "clip.avi");
        test::writeFile(folder / "show.BIN", "earlier frames");
        test::writeFile(folder / "show.mp3", "earlier sound");
        // An ffmpeg that never ends by itself and says who it is.
        fs::create_directory(folder / "bin");
        const auto fake = folder / "bin" / "ffmpeg";
        test::writeFile(fake, "#!/bin/sh\n" + std::string(c.ffmpegIgnoresSigterm ? "trap '' TERM\n" : "") +
                                  "echo $$ > '" + (folder / "ffmpeg.pid").string() + "'\nexec sleep 600\n");
        fs::permissions(fake, fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        test::CliProcess cli(
            {"decode", "clip.avi", "--name", "show", "--type", "4", "--mode", "colorful"},
            inFolder(folder, (folder / "bin").string() + ":" + (path ? path : "/usr/bin:/bin")));
        ASSERT_TRUE(cli.started());

        // Interrupt once frames are being written and ffmpeg runs.
        const auto deadline = std::chrono::steady_clock::now() + 120s;
        bool writing = false;
        while (!writing && std::chrono::steady_clock::now() < deadline) {
            for (const auto& entry : fs::directory_iterator(folder.path())) {
                const auto name = entry.path().filename().string();
                writing = writing ||
                          (name.starts_with(".show.BIN.part-") && entry.file_size() > 0 &&
                           fs::exists(folder / "ffmpeg.pid") && fs::file_size(folder / "ffmpeg.pid") > 0);
            }
            std::this_thread::sleep_for(10ms);
        }
        ASSERT_TRUE(writing) << names(folder);
        const auto interrupted = std::chrono::steady_clock::now();
        cli.signal(c.signal);
        const auto run = cli.finish();
        // The window has 2 s to close, and this is most of what a decode job does then.
        EXPECT_LT(std::chrono::steady_clock::now() - interrupted, 2s);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(decode_text::cancelled), std::string::npos) << run.err;
        EXPECT_EQ(folder.names(), (std::set<std::string>{"bin", "clip.avi", "cli.out", "cli.err",
                                                         "ffmpeg.pid", "show.BIN", "show.mp3"}))
            << names(folder);
        EXPECT_EQ(test::readFile(folder / "show.BIN").size(), std::string("earlier frames").size());
        EXPECT_EQ(test::readFile(folder / "show.mp3").size(), std::string("earlier sound").size());
        const auto pidText = test::readFile(folder / "ffmpeg.pid");
        const pid_t ffmpegPid = std::stoi(std::string(pidText.begin(), pidText.end()));
        EXPECT_NE(::kill(ffmpegPid, 0), 0) << "ffmpeg is still running";
    }
}

} // namespace
} // namespace talveros
