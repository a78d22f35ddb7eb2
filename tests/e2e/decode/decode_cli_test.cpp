#include "cli/cli_app.h"
#include "decode/decode_texts.h"
#include "decode/device_geometry.h"
#include "decode_job_test_support.h"

#include "cli_capture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace talveros {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using Run = test::CliRun;
using test::runCliInProcess;

fs::path cliProgram() {
    const char* bin = std::getenv("TALVEROS_BIN_DIR");
    return fs::path(bin ? bin : ".") / "talveros-cli";
}

// talveros-cli as a program of its own, in `folder`, with stdout and stderr kept in files there.
class CliProcess {
public:
    CliProcess(const test::TempFolder& folder, const std::vector<std::string>& args,
               std::optional<std::string> path = std::nullopt)
        : out_(folder / "cli.out"), err_(folder / "cli.err") {
        std::vector<std::string> argv{cliProgram().string()};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> cargs;
        for (auto& a : argv) {
            cargs.push_back(a.data());
        }
        cargs.push_back(nullptr);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            if (!path || std::string_view(*e).substr(0, 5) != "PATH=") {
                env.emplace_back(*e);
            }
        }
        if (path) {
            env.push_back("PATH=" + *path);
        }
        std::vector<char*> cenv;
        for (auto& e : env) {
            cenv.push_back(e.data());
        }
        cenv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, folder.path().c_str());
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int failed = posix_spawn(&pid_, cargs[0], &actions, nullptr, cargs.data(), cenv.data());
        posix_spawn_file_actions_destroy(&actions);
        if (failed != 0) {
            pid_ = -1;
        }
    }
    ~CliProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            wait();
        }
    }
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    bool started() const { return pid_ > 0; }
    void interrupt() const { ::kill(pid_, SIGINT); }
    Run wait() {
        Run run;
        int raw = 0;
        if (pid_ > 0 && ::waitpid(pid_, &raw, 0) == pid_) {
            run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        }
        pid_ = -1;
        const auto out = test::fileBytes(out_), err = test::fileBytes(err_);
        run.out.assign(out.begin(), out.end());
        run.err.assign(err.begin(), err.end());
        return run;
    }

private:
    fs::path out_, err_;
    pid_t pid_ = -1;
};

std::string names(const test::TempFolder& folder) {
    std::string all;
    for (const auto& name : folder.names()) {
        all += name + " | ";
    }
    return all;
}

TEST(CliDecode, RefusedOptionsAndUnreadableVideosGiveTheirExitCodes) {
    test::TempFolder folder;
    const auto video = (folder / "clip.avi").string();
    ASSERT_TRUE(test::writeMjpgVideo(video, 3, 12.0, {64, 48}, [](int i) {
        return test::movingPicture({64, 48}, i);
    }));
    test::writeBytes(folder / "notes.txt", "not a video");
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
        {{video, "--name", "show", "--type", "9", "--mode", "common"}, 2, "unknown device type"},
        {{video, "--name", "show", "--type", "0", "--mode", "sepia"}, 2, "--mode"},
        {{video, "--name", "show", "--type", "0", "--mode", "common", "--region", "10,10,0"}, 2, "--region"},
        {{(folder / "notes.txt").string(), "--name", "show", "--type", "0", "--mode", "common"},
         1,
         std::string(decode_text::openFailed)},
        {{video, "--name", "show", "--type", "0", "--mode", "common", "--output-dir",
          (folder / "gone").string()},
         1,
         std::string(decode_text::outputFailed)},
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
    test::TempFolder folder;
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
        const auto bin = test::fileBytes(folder / "still.BIN");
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
    test::TempFolder folder;
    const std::string odd = "a b;$(touch x)'`touch y`.mp4";
    ASSERT_TRUE(test::writeClipWithSound(folder / odd, 1.0, {64, 48}, 24));
    CliProcess cli(folder, {"decode", odd, "--name", "show", "--type", "6", "--mode", "colorful"});
    ASSERT_TRUE(cli.started());
    const auto run = cli.wait();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(folder.names(), (std::set<std::string>{odd, "cli.out", "cli.err", "show.BIN", "show.mp3"}))
        << names(folder);
    EXPECT_GT(fs::file_size(folder / "show.mp3"), 0u);
}

TEST(CliDecode, WithoutFfmpegOnThePathTheBinIsMadeWithAWarning) {
    test::TempFolder folder;
    const auto video = folder / "clip.avi";
    ASSERT_TRUE(test::writeMjpgVideo(video, 6, 24.0, {64, 48}, [](int i) {
        return test::movingPicture({64, 48}, i);
    }));
    fs::create_directory(folder / "empty");
    CliProcess cli(folder, {"decode", "clip.avi", "--name", "show", "--type", "0", "--mode", "common"},
                   (folder / "empty").string());
    const auto run = cli.wait();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find("warning"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "Finished.\n");
    EXPECT_EQ(folder.names(), (std::set<std::string>{"clip.avi", "cli.out", "cli.err", "empty", "show.BIN"}));
}

TEST(CliDecode, CtrlCStopsFfmpegRemovesTheTemporariesAndKeepsEarlierFiles) {
    test::TempFolder folder;
    const cv::Size size{320, 240};
    ASSERT_TRUE(test::writeMjpgVideo(folder / "clip.avi", 1500, 30.0, size,
                                     [&](int i) { return test::movingPicture(size, i); }));
    test::writeBytes(folder / "show.BIN", "earlier frames");
    test::writeBytes(folder / "show.mp3", "earlier sound");
    // An ffmpeg that never ends by itself and says who it is.
    fs::create_directory(folder / "bin");
    const auto fake = folder / "bin" / "ffmpeg";
    test::writeBytes(fake,
                     "#!/bin/sh\necho $$ > '" + (folder / "ffmpeg.pid").string() + "'\nexec sleep 600\n");
    fs::permissions(fake, fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    CliProcess cli(folder, {"decode", "clip.avi", "--name", "show", "--type", "4", "--mode", "colorful"},
                   (folder / "bin").string() + ":" + (path ? path : "/usr/bin:/bin"));
    ASSERT_TRUE(cli.started());

    // Interrupt once frames are being written and ffmpeg runs.
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    bool writing = false;
    while (!writing && std::chrono::steady_clock::now() < deadline) {
        for (const auto& entry : fs::directory_iterator(folder.path())) {
            const auto name = entry.path().filename().string();
            writing =
                writing || (name.starts_with(".show.BIN.part-") && entry.file_size() > 0 &&
                            fs::exists(folder / "ffmpeg.pid") && fs::file_size(folder / "ffmpeg.pid") > 0);
        }
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(writing) << names(folder);
    cli.interrupt();
    const auto run = cli.wait();
    EXPECT_EQ(run.status, 130) << run.err;
    EXPECT_NE(run.err.find(decode_text::cancelled), std::string::npos) << run.err;
    EXPECT_EQ(folder.names(), (std::set<std::string>{"bin", "clip.avi", "cli.out", "cli.err", "ffmpeg.pid",
                                                     "show.BIN", "show.mp3"}))
        << names(folder);
    EXPECT_EQ(test::fileBytes(folder / "show.BIN").size(), std::string("earlier frames").size());
    EXPECT_EQ(test::fileBytes(folder / "show.mp3").size(), std::string("earlier sound").size());
    const auto pidText = test::fileBytes(folder / "ffmpeg.pid");
    const pid_t ffmpegPid = std::stoi(std::string(pidText.begin(), pidText.end()));
    EXPECT_NE(::kill(ffmpegPid, 0), 0) << "ffmpeg is still running";
}

} // namespace
} // namespace talveros
