// Ctrl-C, SIGTERM and SIGHUP reach talveros-cli's commands, in every build at hand: the dev build's
// programs and the release build's (build/release/bin, or the TALVEROS_RELEASE_BIN_DIR CMake setting),
// where the optimiser reuses stack memory that a debug build leaves alone.
#include "decode/decode_texts.h"
#include "decode_job_test_support.h"
#include "upload/upload_texts.h"

#include "e2e/build_bin_dir.h"
#include "e2e/cli_process.h"
#include "e2e/sim_process.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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

// Every command that talks to the fan, held in the middle of its work, and each stop signal: none
// may die of it. Each ends with its documented status, or 128 + the signal's number.
enum class Fan {
    none,    // nothing listens: the command keeps trying to connect for 5 s
    silent,  // takes the control connection and never reports: the command waits for a report
    listing, // reports a card holding alpha.BIN
};
struct StopCase {
    const char* name;
    std::vector<std::string> args;
    Fan fan;
    const char* ready; // what the emulator's log shows once the command waits (empty: signals taken)
    int onSigint, onSigterm, onSighup;
};
const StopCase stopCases[] = {
    {"status", {"status"}, Fan::silent, "control connection", 130, 143, 129},
    {"watch", {"watch"}, Fan::listing, "control connection", 0, 0, 0},
    {"send", {"send", "on-off"}, Fan::none, "", 130, 143, 129},
    {"play", {"play", "1"}, Fan::silent, "control connection", 130, 143, 129},
    {"delete", {"delete", "1"}, Fan::silent, "control connection", 130, 143, 129},
    {"picture_time", {"picture-time", "10"}, Fan::none, "", 130, 143, 129},
    {"wifi",
     {"wifi", "--new-name", "home", "--password", "old", "--new-password", "12345678"},
     Fan::none,
     "",
     130,
     143,
     129},
    {"upload", {"upload", "big.BIN", "--quiet"}, Fan::listing, "upload big.BIN: receiving", 253, 143, 129},
    {"sync", {"sync", "folder"}, Fan::silent, "control connection", 130, 143, 129},
};

void PrintTo(const StopCase& c, std::ostream* out) {
    *out << c.name;
}

// Whether the process holds SIGINT, SIGTERM and SIGHUP blocked (taken by a thread of its own).
bool takesStopSignals(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("SigBlk:")) {
            const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
            const auto bit = [](int signal) { return 1ULL << (signal - 1); };
            const unsigned long long wanted = bit(SIGINT) | bit(SIGTERM) | bit(SIGHUP);
            return (mask & wanted) == wanted;
        }
    }
    return false;
}

// A loopback port nothing listens on (just freed).
int closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

class CliStopSignals : public ::testing::TestWithParam<std::tuple<std::string, StopCase>> {};

TEST_P(CliStopSignals, EndsOnEveryStopSignalWithoutDyingOfIt) {
    const std::string& build = std::get<0>(GetParam());
    const StopCase& c = std::get<1>(GetParam());
    const auto bin = binDirOf(build);
    if (!bin) {
        GTEST_SKIP() << "no " << build << " build of talveros-cli beside this one (make release)";
    }
    test::TempDir dir;
    const fs::path card = dir / "card";
    fs::create_directories(card);
    fs::create_directories(dir / "folder");
    std::ofstream(card / "alpha.BIN") << "frames";
    std::ofstream(dir / "folder" / "alpha.BIN") << "frames";
    std::ofstream(dir / "big.BIN").close();
    fs::resize_file(dir / "big.BIN", std::uintmax_t(2) << 30); // sparse: long to send
    for (const auto& [signal, expected] :
         {std::pair{SIGINT, c.onSigint}, std::pair{SIGTERM, c.onSigterm}, std::pair{SIGHUP, c.onSighup}}) {
        SCOPED_TRACE(signal);
        std::unique_ptr<SimProcess> sim;
        if (c.fan != Fan::none) {
            std::vector<std::string> args = {"--card", card.string(), "--report-interval", "50"};
            if (c.fan == Fan::silent) {
                args.insert(args.end(), {"--fault", "silent"});
            }
            sim = std::make_unique<SimProcess>(args);
        }
        CliProcess command(sim ? sim->port() : closedPort(), c.args,
                           {.workingFolder = dir.path(), .binDir = *bin});
        ASSERT_TRUE(waitUntil([&] {
            return *c.ready == '\0' ? takesStopSignals(command.pid())
                                    : sim->stderrText().find(c.ready) != std::string::npos;
        })) << command.err();
        command.signal(signal);
        const auto result = command.finish(endsWithin);
        EXPECT_FALSE(result.signalled) << *bin << "\n" << result.err;
        EXPECT_EQ(result.status, expected) << *bin << "\n" << result.err;
        if (sim && c.args[0] == "upload") { // the fan keeps nothing of the file under way
            EXPECT_TRUE(waitUntil(
                [&] { return sim->stderrText().find("upload big.BIN: interrupted") != std::string::npos; }));
            EXPECT_FALSE(fs::exists(card / "big.BIN"));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, CliStopSignals,
                         ::testing::Combine(::testing::Values("this_build", "release"),
                                            ::testing::ValuesIn(stopCases)),
                         [](const auto& info) {
                             return std::string(std::get<1>(info.param).name) + "_" + std::get<0>(info.param);
                         });

} // namespace
} // namespace talveros
