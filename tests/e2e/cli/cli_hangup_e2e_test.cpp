// A hang-up (the terminal that started the command closed), SIGTERM and Ctrl-C stop talveros-cli's
// commands that write files alike: the hidden temporaries removed, ffmpeg ended, 128 + the signal's
// number. In the dev build's programs and the release build's, as the other signal tests.
#include "decode_job_test_support.h"

#include "e2e/build_bin_dir.h"
#include "e2e/cli_process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

namespace talveros {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::CliProcess;
using test::waitUntil;

constexpr auto endsWithin = 20s;

std::string names(const fs::path& folder) {
    std::string all;
    for (const auto& name : test::sortedNames(folder)) {
        all += name + " | ";
    }
    return all;
}

using test::binDirOf;

class CliHangUp : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        const auto found = binDirOf(GetParam());
        if (!found) {
            GTEST_SKIP() << "no " << GetParam() << " build of talveros-cli beside this one (make release)";
        }
        bin = *found;
        // An ffmpeg that tells its process id and never ends (nor reads what it is sent): the
        // command cannot finish before the signal, however fast the build. Each one tells it in a
        // file of its own, put in place whole, as the jobs of a batch start theirs side by side.
        fs::create_directory(dir / "tools");
        const auto fake = dir / "tools" / "ffmpeg";
        const std::string pidFile = (dir / "ffmpeg-$$.pid").string();
        test::writeFile(fake, "#!/bin/sh\necho $$ > \"" + pidFile + ".new\" && mv \"" + pidFile +
                                  ".new\" \"" + pidFile + "\"\nexec sleep 600\n");
        fs::permissions(fake, fs::perms::owner_all);
    }

    test::CliProcessOptions options() const {
        const char* path = std::getenv("PATH");
        return {.workingFolder = dir.path(),
                .pathVariable = (dir / "tools").string() + ":" + (path != nullptr ? path : "/usr/bin:/bin"),
                .binDir = bin};
    }
    bool hasTemporary() const {
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            if (entry.path().filename().string().find(".part-") != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    // The fake ffmpegs' processes that have started.
    std::vector<pid_t> ffmpegPids() const {
        std::vector<pid_t> pids;
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("ffmpeg-") && name.ends_with(".pid")) {
                const std::string text = test::readFileText(entry.path());
                if (!text.empty()) {
                    pids.push_back(static_cast<pid_t>(std::stol(text)));
                }
            }
        }
        return pids;
    }
    // Signals the command once its temporary and its ffmpeg are there, and checks that it ends with
    // 128 + the signal, no temporary, no ffmpeg left running and no output under its final name.
    void stopAndCheck(CliProcess& command, int signal, const fs::path& output) {
        ASSERT_TRUE(waitUntil([&] { return hasTemporary() && !ffmpegPids().empty(); })) << names(dir.path());
        command.signal(signal);
        const auto result = command.finish(endsWithin);
        EXPECT_FALSE(result.signalled) << bin << "\n" << result.err;
        EXPECT_EQ(result.status, 128 + signal) << bin << "\n" << result.err;
        EXPECT_FALSE(hasTemporary()) << names(dir.path());
        EXPECT_FALSE(fs::exists(output));
        for (const pid_t ffmpeg : ffmpegPids()) {
            EXPECT_TRUE(waitUntil([&] { return ::kill(ffmpeg, 0) != 0; }))
                << "ffmpeg " << ffmpeg << " still runs";
        }
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            if (entry.path().filename().string().starts_with("ffmpeg-")) {
                fs::remove(entry.path());
            }
        }
    }

    test::TempDir dir;
    fs::path bin;
};

TEST_P(CliHangUp, DecodeStopsCleanlyOnEveryStopSignal) {
    const cv::Size size{160, 120};
    ASSERT_TRUE(test::writeMjpgVideo(dir / "clip.avi", 240, 24.0, size,
                                     [&](int i) { return test::movingPicture(size, i); }));
    ASSERT_TRUE(test::addSilentSound(dir / "clip.avi"));
    for (const int signal : {SIGHUP, SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        CliProcess decode(
            {"decode", "clip.avi", "--name", "show", "--type", "4", "--mode", "common", "--quiet"},
            options());
        stopAndCheck(decode, signal, dir / "show.BIN");
    }
}

TEST_P(CliHangUp, DecodeOfSeveralVideosStopsCleanlyOnEveryStopSignal) {
    const cv::Size size{160, 120};
    for (const char* video : {"one.avi", "two.avi"}) {
        ASSERT_TRUE(test::writeMjpgVideo(dir / video, 240, 24.0, size,
                                         [&](int i) { return test::movingPicture(size, i); }));
        ASSERT_TRUE(test::addSilentSound(dir / video));
    }
    for (const int signal : {SIGHUP, SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        CliProcess decode({"decode", "one.avi", "two.avi", "--type", "4", "--mode", "common", "--quiet"},
                          options());
        stopAndCheck(decode, signal, dir / "one.BIN");
        EXPECT_FALSE(fs::exists(dir / "two.BIN"));
    }
}

TEST_P(CliHangUp, PreviewStopsCleanlyOnEveryStopSignal) {
    // 24 black frames of type 0 (128 pixels a line, 1024 lines).
    const auto bin = dir / "show.BIN";
    std::ofstream(bin).close();
    fs::resize_file(bin, 24u * 3u * 128u * 1024u);
    for (const int signal : {SIGHUP, SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        CliProcess preview({"preview", "show.BIN", "--type", "0", "-o", "show.mp4", "--quiet"}, options());
        stopAndCheck(preview, signal, dir / "show.mp4");
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, CliHangUp, ::testing::Values("this_build", "release"),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace talveros
