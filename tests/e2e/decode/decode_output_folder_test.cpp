// talveros-cli decode when its output folder is moved during the job or cannot take the file: the
// job ends cleanly wherever the folder went, and a refused write says why.
#include "decode/decode_texts.h"
#include "decode_job_test_support.h"

#include "cli_capture.h"
#include "e2e/cli_process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace talveros {
namespace {

namespace fs = std::filesystem;

bool hasTemporary(const fs::path& folder) {
    for (const auto& name : test::sortedNames(folder)) {
        if (name.find(".part-") != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(CliDecodeOutputFolder, AFolderMovedDuringTheJobKeepsNoTemporary) {
    test::TempDir dir;
    const cv::Size size{160, 120};
    ASSERT_TRUE(test::writeMjpgVideo(dir / "clip.avi", 48, 24.0, size,
                                     [&](int i) { return test::movingPicture(size, i); }));
    fs::create_directory(dir / "out");
    // An ffmpeg that never ends: the job waits for its sound until it is cancelled.
    fs::create_directory(dir / "tools");
    test::writeFile(dir / "tools" / "ffmpeg", "#!/bin/sh\nexec sleep 600\n");
    fs::permissions(dir / "tools" / "ffmpeg", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    test::CliProcess decode(
        {"decode", "clip.avi", "--name", "show", "--type", "0", "--mode", "common", "--output-dir", "out",
         "--quiet"},
        {.workingFolder = dir.path(),
         .pathVariable = (dir / "tools").string() + ":" + (path ? path : "/usr/bin:/bin")});
    ASSERT_TRUE(test::waitUntil([&] { return hasTemporary(dir / "out"); }));
    fs::rename(dir / "out", dir / "moved");
    decode.signal(SIGINT);
    const auto result = decode.finish(std::chrono::seconds(20));
    EXPECT_EQ(result.status, 130) << result.err;
    EXPECT_TRUE(test::sortedNames(dir / "moved").empty()) << test::sortedNames(dir / "moved").size();
}

TEST(CliDecodeOutputFolder, AWriteTheSystemRefusesSaysWhyAndKeepsTheEarlierFile) {
    test::TempDir dir;
    const cv::Size size{160, 120};
    ASSERT_TRUE(test::writeMjpgVideo(dir / "clip.avi", 24, 12.0, size,
                                     [&](int i) { return test::movingPicture(size, i); }));
    test::writeFile(dir / "show.BIN", "an earlier video");
    // A file size limit of 1 MiB stops the .BIN after two frames of type 0, as a full disk would
    // (the system says "File too large" where a full disk says "No space left on device").
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    limited.rlim_cur = 1 << 20;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const auto run = test::runCliInProcess({"decode", (dir / "clip.avi").string(), "--name", "show", "--type",
                                            "0", "--mode", "common", "--no-audio", "--quiet"});
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find(std::string(decode_text::writeFailed) + "File too large"), std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find(decode_text::outputFailed), std::string::npos) << run.err;
    EXPECT_EQ(dir.names(), (std::set<std::string>{"clip.avi", "show.BIN"}));
    EXPECT_EQ(test::readFileText(dir / "show.BIN"), "an earlier video");
}

} // namespace
} // namespace talveros
