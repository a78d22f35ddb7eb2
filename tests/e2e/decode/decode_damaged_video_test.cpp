// talveros-cli decode on damaged videos, as a program of its own with the real ffmpeg: a video that
// opens but gives no frame fails and leaves every earlier file as it was; one that ends early
// finishes and says how far it got. FFmpeg's own complaints stay off the terminal.
#include "decode/decode_texts.h"
#include "decode_job_test_support.h"

#include "e2e/cli_process.h"

#include <gtest/gtest.h>

#include <map>

namespace talveros {
namespace {

namespace fs = std::filesystem;

// Every file of the folder with its contents.
std::map<std::string, std::vector<std::uint8_t>> contents(const fs::path& folder) {
    std::map<std::string, std::vector<std::uint8_t>> all;
    for (const auto& entry : fs::directory_iterator(folder)) {
        all[entry.path().filename().string()] = test::readFile(entry.path());
    }
    return all;
}

// A 2 s H.264 clip at 24 frames a second with its index (moov) first, cut to `keep(size, mdat)`
// bytes, where `mdat` is the offset of the media data's box.
bool writeCutMp4(const fs::path& path, const std::function<std::size_t(std::size_t, std::size_t)>& keep) {
    PosixProcessRunner runner;
    std::string error;
    const auto whole = path.string() + ".whole.mp4";
    auto child = runner.start({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                               "testsrc=size=160x120:rate=24:duration=2", "-c:v", "libx264", "-movflags",
                               "+faststart", whole},
                              error);
    const auto status = child ? child->waitFor(std::chrono::minutes(2)) : std::nullopt;
    if (!status || !status->succeeded()) {
        return false;
    }
    const auto bytes = test::readFile(whole);
    fs::remove(whole);
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const auto mdat = text.find("mdat");
    if (mdat == std::string_view::npos) {
        return false;
    }
    test::writeFile(path, std::span(bytes).first(std::min(bytes.size(), keep(bytes.size(), mdat))));
    return true;
}

TEST(CliDecodeDamaged, AVideoWithoutAFrameFailsAndKeepsEveryEarlierFile) {
    struct Case {
        std::string name;
        std::function<bool(const fs::path&)> make;
    };
    const std::vector<Case> cases = {
        {"header.y4m",
         [](const fs::path& path) {
             test::writeFile(path, "YUV4MPEG2 W64 H48 F12:1 Ip A1:1 C420jpeg\n");
             return true;
         }},
        {"cut.mp4", [](const fs::path& path) {
             return writeCutMp4(path, [](std::size_t, std::size_t mdat) { return mdat + 4 + 100; });
         }}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir folder;
        ASSERT_TRUE(c.make(folder / c.name));
        test::writeFile(folder / "show.BIN", "frames of an earlier video");
        test::writeFile(folder / "show.mp3", "its sound");
        test::writeFile(folder / "show.mp3.bak", "an older sound");
        const auto before = contents(folder.path());

        const auto run = test::CliProcess({"decode", c.name, "--name", "show", "--type", "0", "--mode",
                                           "common", "--quiet"},
                                          {.workingFolder = folder.path(), .outputFolder = folder.path()})
                             .finish();
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(std::string(decode_text::decodeFailed) + "\nno frame could be read"),
                  std::string::npos)
            << run.err;
        for (const auto* ffmpegSays : {"Invalid NAL unit size", "partial file", "[h264", "[mov"}) {
            EXPECT_EQ(run.err.find(ffmpegSays), std::string::npos) << run.err;
        }
        auto after = contents(folder.path());
        after.erase("cli.out");
        after.erase("cli.err");
        EXPECT_EQ(after, before); // no temporary left, nothing renamed, nothing changed
    }
}

TEST(CliDecodeDamaged, AVideoThatEndsEarlyFinishesAndSaysHowFarItGot) {
    test::TempDir folder;
    // 48 frames announced; well over half of them cut away.
    ASSERT_TRUE(
        writeCutMp4(folder / "half.mp4", [](std::size_t size, std::size_t) { return size * 6 / 10; }));
    const auto run = test::CliProcess({"decode", "half.mp4", "--name", "half", "--type", "0", "--mode",
                                       "common", "--no-audio", "--quiet"},
                                      {.workingFolder = folder.path(), .outputFolder = folder.path()})
                         .finish();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, std::string(decode_text::finished) + "\n");
    EXPECT_NE(run.err.find("warning: The video ended early: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(" of the 48 frames its file announces could be read."), std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("partial file"), std::string::npos) << run.err;
    EXPECT_GT(fs::file_size(folder / "half.BIN"), 0u);
}

} // namespace
} // namespace talveros
