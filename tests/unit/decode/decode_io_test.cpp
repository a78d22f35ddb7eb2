// The pieces of the decode job that touch the outside: which frames are kept, output files that
// replace earlier ones only when finished, and starting ffmpeg without a shell.
#include "decode/decode_job.h"
#include "decode/disk_flusher.h"
#include "decode/frame_rate_reduction.h"
#include "decode/frame_source.h"
#include "decode/kept_file.h"
#include "decode/pending_file.h"
#include "decode/process_runner.h"
#include "decode/processor_count.h"
#include "decode_job_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace talveros {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::vector<int> keptFrameNumbers(float fps, int frames) {
    FrameRateReduction reduction(fps);
    std::vector<int> kept;
    for (int frame = 1; frame <= frames; ++frame) {
        if (reduction.keepNext()) {
            kept.push_back(frame);
        }
    }
    return kept;
}

TEST(FrameRateReduction, KeepsTwelveFramesPerSecondOfSourceTime) {
    struct Case {
        float fps;
        std::vector<int> firstKept; // frame numbers counted from 1, over the first 20 frames
    };
    const Case cases[] = {
        {30.0f, {1, 3, 5, 8, 10, 13, 15, 18, 20}},
        {24.0f, {1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20}},
        {60.0f, {1, 5, 10, 15, 20}},
        {12.0f, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
        {5.0f, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
        {0.0f, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}}, // rate unknown
    };
    for (const auto& c : cases) {
        EXPECT_EQ(keptFrameNumbers(c.fps, 20), c.firstKept) << c.fps << " fps";
        EXPECT_EQ(FrameRateReduction::keptFrames(c.fps, 20), static_cast<std::int64_t>(c.firstKept.size()));
    }
    // Over a long run 30 fps keeps 4 frames in 10, 29.97 fps a hair more.
    EXPECT_EQ(FrameRateReduction::keptFrames(30.0f, 3000), 1201);
    EXPECT_GT(FrameRateReduction::keptFrames(29.97f, 3000), 1201);
}

TEST(MoveAside, RenamesToTheFirstFreeBackupNameAndReplacesNothing) {
    struct Case {
        std::vector<std::string> taken;
        std::string keptAs;
    };
    const Case cases[] = {
        {{}, "show.mp3.bak"},
        {{"show.mp3.bak"}, "show.mp3.bak2"},
        {{"show.mp3.bak", "show.mp3.bak2"}, "show.mp3.bak3"},
        {{"show.mp3.bak2"}, "show.mp3.bak"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keptAs);
        test::TempDir folder;
        test::writeFile(folder / "show.mp3", "earlier sound");
        for (const auto& name : c.taken) {
            test::writeFile(folder / name, "taken " + name);
        }
        std::string error;
        const auto kept = moveAside(folder / "show.mp3", error);
        ASSERT_TRUE(kept) << error;
        EXPECT_EQ(*kept, folder / c.keptAs);
        EXPECT_EQ(test::readFileText(*kept), "earlier sound");
        EXPECT_FALSE(fs::exists(folder / "show.mp3"));
        for (const auto& name : c.taken) {
            EXPECT_EQ(test::readFileText(folder / name), "taken " + name);
        }
    }
    test::TempDir empty;
    std::string error;
    EXPECT_FALSE(moveAside(empty / "show.mp3", error));
    EXPECT_NE(error.find("show.mp3"), std::string::npos) << error;
    EXPECT_TRUE(empty.names().empty());
}

TEST(VideoReader, DecodesWithFewerThreadsTheLargerItsFrames) {
    struct Case {
        cv::Size size;
        int processors;
        int threads;
    };
    const Case cases[] = {
        {{3840, 2160}, 15, 8}, {{1920, 1080}, 15, 10}, {{1920, 1080}, 4, 4}, {{7680, 4320}, 15, 2},
        {{640, 480}, 1, 1},    {{0, 0}, 6, 6},         {{1, 1}, 64, 10},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readerThreads(c.size, c.processors), c.threads) << c.size << " " << c.processors;
    }
}

// The threads of this process, from the kernel's list.
int threadsNow() {
    int count = 0;
    for ([[maybe_unused]] const auto& task : fs::directory_iterator("/proc/self/task")) {
        ++count;
    }
    return count;
}

TEST(VideoReader, AFourKVideoOpensWithNoMoreDecodingThreadsThanItsPicturesBudgetHolds) {
    test::TempDir folder;
    const auto clip = folder / "4k.mp4";
    PosixProcessRunner runner;
    std::string error;
    auto ffmpeg = runner.start({"ffmpeg", "-nostdin", "-y", "-f", "lavfi", "-i",
                                "testsrc=size=3840x2160:rate=30", "-frames:v", "2", "-c:v", "libx264",
                                "-preset", "ultrafast", "-pix_fmt", "yuv420p", clip.string()},
                               error);
    ASSERT_TRUE(ffmpeg) << error;
    const auto made = ffmpeg->waitFor(2min);
    ASSERT_TRUE(made && made->succeeded());

    const int before = threadsNow();
    VideoFileSource reader(clip);
    ASSERT_TRUE(reader.isOpened());
    EXPECT_LE(threadsNow() - before, readerThreads({3840, 2160}, allowedProcessors()));
    // Fewer decoding threads change no byte of the pictures.
    const auto uncapped = mediaLibrary()->newVideoReader();
    ASSERT_TRUE(uncapped->open(clip.string(), {}, error)) << error;
    for (int f = 0; f < 2; ++f) {
        cv::Mat frame, expected;
        ASSERT_TRUE(reader.read(frame));
        ASSERT_TRUE(uncapped->grab() && uncapped->retrieve(expected));
        EXPECT_EQ(frame.size(), cv::Size(3840, 2160));
        EXPECT_EQ(cv::countNonZero(frame.reshape(1) != expected.reshape(1)), 0) << "frame " << f;
    }
}

class PendingFileTest : public testing::Test {
protected:
    test::TempDir folder;
    fs::path final = folder / "show.BIN";
};

TEST_F(PendingFileTest, CommitReplacesTheEarlierFileAndLeavesNoTemporary) {
    test::writeFile(final, "earlier");
    std::string error;
    auto file = PendingFile::create(final, error);
    ASSERT_TRUE(file) << error;
    EXPECT_EQ(file->temporaryPath().parent_path(), folder.path());
    const std::uint8_t bytes[] = {1, 2, 3};
    ASSERT_TRUE(file->append(bytes));
    EXPECT_EQ(test::readFile(final), std::vector<std::uint8_t>({'e', 'a', 'r', 'l', 'i', 'e', 'r'}));
    ASSERT_TRUE(file->commit(error)) << error;
    EXPECT_EQ(test::readFile(final), std::vector<std::uint8_t>({1, 2, 3}));
    EXPECT_EQ(folder.names(), std::set<std::string>{"show.BIN"});
}

TEST_F(PendingFileTest, DiscardedOrAbandonedFilesLeaveTheEarlierFileAlone) {
    test::writeFile(final, "earlier");
    std::string error;
    {
        auto discarded = PendingFile::create(final, error);
        ASSERT_TRUE(discarded);
        discarded->discard();
        auto abandoned = PendingFile::create(final, error);
        ASSERT_TRUE(abandoned);
        const std::uint8_t bytes[] = {9};
        ASSERT_TRUE(abandoned->append(bytes));
        EXPECT_EQ(folder.names().size(), 2u);
    }
    EXPECT_EQ(folder.names(), std::set<std::string>{"show.BIN"});
    EXPECT_EQ(test::readFile(final).size(), 7u);
}

// A named pipe or a socket under the final name is no earlier output: it is refused, not replaced
// by a plain file, and nothing is made.
TEST_F(PendingFileTest, ANamedPipeOrSocketUnderTheNameIsRefusedNotReplaced) {
    ASSERT_EQ(::mkfifo(final.c_str(), 0600), 0);
    const auto socketPath = folder / "show.mp3";
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    for (const auto& [path, says] : {std::pair{final, "a named pipe"}, std::pair{socketPath, "a socket"}}) {
        std::string error;
        EXPECT_FALSE(PendingFile::create(path, error));
        EXPECT_NE(error.find(says), std::string::npos) << error;
    }
    ::close(sock);
    EXPECT_TRUE(fs::is_fifo(final));
    EXPECT_TRUE(fs::is_socket(socketPath));
    EXPECT_EQ(folder.names(), (std::set<std::string>{"show.BIN", "show.mp3"}));
}

TEST_F(PendingFileTest, AMissingFolderIsReportedAndNothingIsCreated) {
    std::string error;
    EXPECT_FALSE(PendingFile::create(folder / "missing" / "show.BIN", error));
    EXPECT_NE(error.find("show.BIN"), std::string::npos) << error;
    EXPECT_TRUE(folder.names().empty());
}

TEST_F(PendingFileTest, ALargeFileFlushedWhileItGrowsCommitsEveryByteOrLeavesNothing) {
    // 20 MiB in frame-sized pieces: the file is flushed while it grows, and again as a whole.
    std::vector<std::uint8_t> piece(783360);
    std::vector<std::uint8_t> expected;
    const auto writeAll = [&](PendingFile& file) {
        expected.clear();
        for (int n = 0; n < 27; ++n) {
            for (std::size_t i = 0; i < piece.size(); ++i) {
                piece[i] = static_cast<std::uint8_t>(i * 7 + static_cast<std::size_t>(n));
            }
            ASSERT_TRUE(file.append(piece));
            expected.insert(expected.end(), piece.begin(), piece.end());
        }
    };
    std::string error;
    for (const bool flushStartedEarly : {false, true}) {
        SCOPED_TRACE(flushStartedEarly);
        auto file = PendingFile::create(final, error);
        ASSERT_TRUE(file) << error;
        writeAll(*file);
        if (flushStartedEarly) {
            file->startFlush();
            EXPECT_FALSE(file->append(piece)) << "bytes after the flush began would go unflushed";
        }
        ASSERT_TRUE(file->commit(error)) << error;
        EXPECT_TRUE(test::readFile(final) == expected);
        EXPECT_EQ(folder.names(), std::set<std::string>{"show.BIN"});
    }
    for (const bool flushStarted : {false, true}) {
        SCOPED_TRACE(flushStarted);
        {
            auto abandoned = PendingFile::create(final, error);
            ASSERT_TRUE(abandoned);
            writeAll(*abandoned);
            if (flushStarted) {
                abandoned->startFlush();
            }
        }
        EXPECT_EQ(folder.names(), std::set<std::string>{"show.BIN"});
        EXPECT_TRUE(test::readFile(final) == expected);
    }
}

TEST(DiskFlusher, ReportsAFailedFlushWithOrWithoutEarlyFlushes) {
    // A pipe cannot be flushed: every flush of it fails with EINVAL.
    for (const std::uintmax_t step : {std::uintmax_t{0}, std::uintmax_t{1}}) {
        SCOPED_TRACE(step);
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        {
            DiskFlusher flusher(ends[1], step);
            flusher.wrote(1);
            flusher.wrote(2);
            EXPECT_EQ(flusher.wait(), EINVAL);
            EXPECT_EQ(flusher.wait(), EINVAL);
        }
        ::close(ends[0]);
        ::close(ends[1]);
    }
}

TEST(AudioCompanionCommand, IsTheFixedCommandWithAbsolutePathsTakenLiterally) {
    const fs::path input = "/videos/a b;$(touch x)'\\c.mp4";
    const auto command = audioCompanionCommand(input, "/out/show.mp3");
    EXPECT_EQ(command, (std::vector<std::string>{"ffmpeg", "-i", input.string(), "-f", "mp3", "-y", "-vn",
                                                 "/out/show.mp3"}));
    // A relative name that looks like an option or a protocol becomes an absolute path.
    const auto relative = audioCompanionCommand("-i.mp4", "concat:x.mp3");
    EXPECT_EQ(relative[2], (fs::current_path() / "-i.mp4").string());
    EXPECT_EQ(relative[7], (fs::current_path() / "concat:x.mp3").string());
}

TEST(PosixProcessRunner, PassesArgumentsWithoutAShellAndReportsHowTheChildEnded) {
    test::TempDir folder;
    const auto odd = folder / "a b;$(touch x)'.txt";
    PosixProcessRunner runner;
    std::string error;
    auto touch = runner.start({"touch", odd.string()}, error);
    ASSERT_TRUE(touch) << error;
    const auto touched = touch->waitFor(30s);
    ASSERT_TRUE(touched);
    EXPECT_TRUE(touched->succeeded());
    EXPECT_EQ(folder.names(), std::set<std::string>{odd.filename().string()});

    auto failing = runner.start({"sh", "-c", "exit 3"}, error);
    ASSERT_TRUE(failing) << error;
    const auto failed = failing->waitFor(30s);
    ASSERT_TRUE(failed);
    EXPECT_TRUE(failed->exited);
    EXPECT_EQ(failed->code, 3);

    EXPECT_FALSE(runner.start({"talveros-no-such-program"}, error));
    EXPECT_NE(error.find("talveros-no-such-program"), std::string::npos);
}

TEST(PosixProcessRunner, StopEndsARunningChildAndWhatItStartedPromptly) {
    test::TempDir folder;
    const auto helperPid = folder / "helper.pid";
    struct Case {
        std::string what;
        std::vector<std::string> argv;
        int endedBy;
    };
    const std::vector<Case> cases = {
        {"ends when asked", {"sleep", "60"}, SIGTERM},
        // Only SIGKILL ends it, after the grace time.
        {"ignores the request", {"sh", "-c", "trap '' TERM; exec sleep 60"}, SIGKILL},
        // The shell dies of SIGTERM; the sleep it started must not outlive it.
        {"started a helper",
         {"sh", "-c", "sleep 60 & echo $! > '" + helperPid.string() + "'; wait"},
         SIGTERM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PosixProcessRunner runner;
        std::string error;
        auto child = runner.start(c.argv, error);
        ASSERT_TRUE(child) << error;
        EXPECT_FALSE(child->waitFor(100ms));
        const auto before = std::chrono::steady_clock::now();
        child->stop();
        // A window closing gives its decode job 2 s in all.
        EXPECT_LT(std::chrono::steady_clock::now() - before, 1500ms);
        const auto status = child->waitFor(0ms);
        ASSERT_TRUE(status);
        EXPECT_FALSE(status->exited);
        EXPECT_EQ(status->code, c.endedBy);
    }
    const auto pidText = test::readFileText(helperPid);
    ASSERT_FALSE(pidText.empty());
    const pid_t helper = std::stoi(pidText);
    // Signalled with its group, so it ends within moments; until whoever adopted it reaps it, it may
    // remain as a zombie.
    const auto ended = [&] {
        const auto stat = test::readFileText("/proc/" + std::to_string(helper) + "/stat");
        const auto state = stat.find(") ");
        return state == std::string::npos || stat.compare(state + 2, 1, "Z") == 0;
    };
    bool gone = ended();
    for (int i = 0; i < 100 && !gone; ++i) {
        std::this_thread::sleep_for(10ms);
        gone = ended();
    }
    EXPECT_TRUE(gone) << "the helper " << helper << " outlived the stop";
}

} // namespace
} // namespace talveros
