// Ctrl-C and SIGTERM reach talveros-cli's long commands, in every build at hand: the dev build's
// programs and the release build's (build/release/bin, or the TALVEROS_RELEASE_BIN_DIR CMake setting),
// where the optimiser reuses stack memory that a debug build leaves alone.
#include "decode/decode_texts.h"
#include "decode_job_test_support.h"
#include "upload/upload_texts.h"

#include "e2e/build_bin_dir.h"
#include "e2e/cli_process.h"
#include "e2e/sim_process.h"

#include <gtest/gtest.h>

#include <csignal>

namespace talveros {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::CliProcess;
using test::SimProcess;
using test::waitUntil;

// Long enough for a command that takes the signal, short enough that one that misses it is seen
// (it is killed then: status 137).
constexpr auto endsWithin = 20s;

using test::binDirOf;

class CliSignals : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        const auto found = binDirOf(GetParam());
        if (!found) {
            GTEST_SKIP() << "no " << GetParam() << " build of talveros-cli beside this one (make release)";
        }
        bin = *found;
        fs::create_directory(card());
    }
    fs::path card() const { return dir.path() / "card"; }
    test::CliProcessOptions options() const { return {.binDir = bin}; }

    test::TempDir dir;
    fs::path bin;
};

TEST_P(CliSignals, WatchEndsOnCtrlCAndOnSigterm) {
    std::ofstream(card() / "alpha.BIN") << "frames";
    SimProcess sim({"--card", card().string(), "--report-interval", "50"});
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        CliProcess watch(sim.port(), {"watch"}, options());
        ASSERT_TRUE(waitUntil([&] { return watch.out().find("alpha") != std::string::npos; }))
            << watch.out() << watch.err();
        watch.signal(signal);
        const auto result = watch.finish(endsWithin);
        EXPECT_EQ(result.status, 0) << bin << "\n" << result.err;
    }
}

TEST_P(CliSignals, CtrlCCancelsAnUploadAfterItsCurrentChunk) {
    SimProcess sim({"--card", card().string()});
    const auto path = dir.path() / "big.BIN";
    std::ofstream(path).close();
    fs::resize_file(path, std::uintmax_t(2) << 30); // sparse: long to send, nothing to write locally
    CliProcess upload(sim.port(), {"upload", path.string(), "--quiet"}, options());
    ASSERT_TRUE(
        waitUntil([&] { return sim.stderrText().find("upload big.BIN: receiving") != std::string::npos; }));
    upload.signal(SIGINT);
    const auto result = upload.finish(endsWithin);
    EXPECT_EQ(result.status, 253) << bin << "\n" << result.err;
    EXPECT_NE(result.err.find("Cancle uploding!"), std::string::npos) << result.err;
    EXPECT_TRUE(
        waitUntil([&] { return sim.stderrText().find("upload big.BIN: interrupted") != std::string::npos; }));
    EXPECT_FALSE(fs::exists(card() / "big.BIN"));
}

TEST_P(CliSignals, CtrlCCancelsADecode) {
    const cv::Size size{160, 120};
    ASSERT_TRUE(test::writeMjpgVideo(dir / "clip.avi", 240, 24.0, size,
                                     [&](int i) { return test::movingPicture(size, i); }));
    // An ffmpeg that never ends: the job cannot finish before the signal, however fast the build.
    fs::create_directory(dir / "tools");
    const auto fake = dir / "tools" / "ffmpeg";
    test::writeFile(fake, "#!/bin/sh\nexec sleep 600\n");
    fs::permissions(fake, fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    auto run = options();
    run.workingFolder = dir.path();
    run.pathVariable = (dir / "tools").string() + ":" + (path != nullptr ? path : "/usr/bin:/bin");
    CliProcess decode({"decode", "clip.avi", "--name", "show", "--type", "4", "--mode", "common", "--quiet"},
                      run);
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            if (entry.path().filename().string().starts_with(".show.BIN.part-")) {
                return true;
            }
        }
        return false;
    }));
    decode.signal(SIGINT);
    const auto result = decode.finish(endsWithin);
    EXPECT_EQ(result.status, 130) << bin << "\n" << result.err;
    EXPECT_NE(result.err.find(decode_text::cancelled), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(dir / "show.BIN"));
}

INSTANTIATE_TEST_SUITE_P(Builds, CliSignals, ::testing::Values("this_build", "release"),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace talveros
