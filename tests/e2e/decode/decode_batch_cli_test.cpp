// talveros-cli decode with several inputs: each output byte for byte what a single decode of its
// input makes, refused and unreadable inputs skipped with the worst status, and a stop that leaves
// earlier files alone.
#include "decode_job_test_support.h"

#include "cli_capture.h"
#include "e2e/cli_process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

namespace talveros {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::runCliInProcess;

class CliDecodeBatch : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        clips = new test::TempDir;
        for (const char* name : {"one.avi", "two.avi", "three.avi"}) {
            ASSERT_TRUE(test::writeClipWithSound(clips->path() / name, 1.5, {96, 72}, 24)) << name;
        }
        fs::copy_file(clips->path() / "one.avi", clips->path() / "bad\xF0\x9F\x98\x80.avi");
        test::writeFile(clips->path() / "notes.avi", "not a video");
        // What a single decode of each clip makes, to hold the batch's outputs against.
        fs::create_directory(clips->path() / "single");
        for (const char* name : {"one", "two", "three"}) {
            const auto run = runCliInProcess(
                {"decode", (clips->path() / (std::string(name) + ".avi")).string(), "--name", name, "--type",
                 "4", "--mode", "highlight", "--output-dir", (clips->path() / "single").string()});
            ASSERT_EQ(run.status, 0) << run.err;
        }
    }
    static void TearDownTestSuite() {
        delete clips;
        clips = nullptr;
    }
    static std::string clip(const std::string& name) { return (clips->path() / name).string(); }

    static test::TempDir* clips;
};

test::TempDir* CliDecodeBatch::clips = nullptr;

TEST_F(CliDecodeBatch, EachOutputIsThatOfASingleDecodeAndTheWorstFileGivesTheStatus) {
    struct Case {
        std::vector<std::string> inputs;
        std::vector<std::string> extra; // more options
        int status;
        std::set<std::string> made;    // base names in the output folder
        std::vector<std::string> says; // in stdout + stderr
    };
    const std::vector<Case> cases = {
        {{"one.avi", "two.avi", "three.avi"},
         {"--jobs", "2"},
         0,
         {"one", "two", "three"},
         {"3 files: 3 made"}},
        {{"one.avi", "two.avi", "three.avi"}, {"--jobs", "1"}, 0, {"one", "two", "three"}, {"3 made"}},
        {{"one.avi", "bad\xF0\x9F\x98\x80.avi", "notes.avi"},
         {},
         2,
         {"one"},
         {"notes.avi: Failed to open the video!", "code page 936", "1 made, 1 failed, 1 refused"}},
        {{"notes.avi", "two.avi"}, {"--jobs", "4"}, 1, {"two"}, {"1 made, 1 failed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inputs.front() + " ... " + std::to_string(c.status));
        test::TempDir out;
        std::vector<std::string> args{"decode"};
        for (const auto& input : c.inputs) {
            args.push_back(clip(input));
        }
        args.insert(args.end(), {"--type", "4", "--mode", "highlight", "--output-dir", out.path().string()});
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const auto run = runCliInProcess(args);
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
        for (const auto& text : c.says) {
            EXPECT_NE((run.out + run.err).find(text), std::string::npos) << text << "\n"
                                                                         << run.out << run.err;
        }
        std::set<std::string> expected;
        for (const auto& name : c.made) {
            expected.insert({name + ".BIN", name + ".mp3"});
            for (const char* extension : {".BIN", ".mp3"}) {
                EXPECT_EQ(test::readFile(out / (name + extension)),
                          test::readFile(clips->path() / "single" / (name + extension)))
                    << name << extension;
            }
        }
        EXPECT_EQ(out.names(), expected);
    }
}

TEST_F(CliDecodeBatch, OptionsOfASingleInputAndAnOutputTwiceAreRefused) {
    test::TempDir out;
    fs::copy_file(clips->path() / "one.avi", out / "one.mkv");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string says;
    };
    const std::vector<Case> cases = {
        {{clip("one.avi"), clip("two.avi"), "--name", "show"}, 2, "--name and --region"},
        {{clip("one.avi"), clip("two.avi"), "--region", "10,10,5"}, 2, "--name and --region"},
        {{clip("one.avi"), clip("two.avi"), "--jobs", "0"}, 2, "--jobs"},
        // Both would make one.BIN in the output folder: the second is skipped, the first is made.
        {{clip("one.avi"), (out / "one.mkv").string(), "--output-dir", out.path().string()},
         2,
         "is that of " + clip("one.avi")},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"decode"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"--type", "4", "--mode", "highlight", "--no-audio"});
        const auto run = runCliInProcess(args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
    EXPECT_EQ(out.names(), (std::set<std::string>{"one.mkv", "one.BIN"}));
    EXPECT_EQ(test::readFile(out / "one.BIN"), test::readFile(clips->path() / "single" / "one.BIN"));
}

TEST(CliDecodeBatchStop, ASignalStopsEveryJobAndLeavesEarlierFiles) {
    test::TempDir folder;
    for (const char* name : {"a.avi", "b.avi", "c.avi"}) {
        ASSERT_TRUE(test::writeClipWithSound(folder / name, 30.0, {640, 480}, 30)) << name;
    }
    test::writeFile(folder / "a.BIN", "earlier");
    test::writeFile(folder / "a.mp3", "earlier sound");
    const auto before = folder.names();
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        test::CliProcess cli({"decode", "a.avi", "b.avi", "c.avi", "--type", "4", "--mode", "common",
                              "--jobs", "3", "--quiet"},
                             {folder.path(), std::nullopt});
        ASSERT_TRUE(cli.started());
        // The jobs are under way once their temporary files are there.
        const auto until = std::chrono::steady_clock::now() + 60s;
        while (folder.names().size() < before.size() + 3 && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(20ms);
        }
        cli.signal(signal);
        const auto run = cli.finish();
        EXPECT_EQ(run.status, 128 + signal) << run.err;
        EXPECT_EQ(folder.names(), before);
        EXPECT_EQ(test::readFileText(folder / "a.BIN"), "earlier");
        EXPECT_EQ(test::readFileText(folder / "a.mp3"), "earlier sound");
    }
}

} // namespace
} // namespace talveros
