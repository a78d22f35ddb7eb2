// talveros-cli's device commands end to end: the real program against the emulator on 127.0.0.1.
#include "e2e/cli_process.h"
#include "e2e/sim_process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace talveros {
namespace {

using test::CliProcess;
using test::runCli;
using test::SimProcess;
using test::waitUntil;

const std::string notConnected = "Not connected to the device network,unable to operate!";

class CliE2e : public ::testing::Test {
protected:
    CliE2e() { std::filesystem::create_directory(card()); }
    std::filesystem::path card() const { return dir.path() / "card"; }
    void addVideos(std::initializer_list<const char*> names) const {
        for (const char* name : names) {
            std::ofstream(card() / (std::string(name) + ".BIN")) << "frames";
        }
    }
    std::vector<std::string> simArgs(std::vector<std::string> more = {}) const {
        std::vector<std::string> args{"--card", card().string()};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
    // The emulator logs every command it took; later connections then see its effect.
    static void awaitCommand(const SimProcess& sim, char letter) {
        ASSERT_TRUE(waitUntil([&] {
            return sim.stderrText().find(std::string("command '") + letter + "'") != std::string::npos;
        })) << sim.stderrText();
    }
    static std::string json(const SimProcess& sim) {
        const auto result = runCli(sim.port(), {"status", "--json"});
        EXPECT_EQ(result.status, 0) << result.err;
        return result.out;
    }

    test::TempDir dir;
};

TEST_F(CliE2e, StatusPrintsTheListAndStatusLineOfTheFirstReport) {
    addVideos({"alpha", "say \"hi\"", "\xE4\xB8\xAD\xE6\x96\x87"}); // the last is two Chinese characters
    SimProcess sim(simArgs({"--type", "3", "--audio"}));
    const std::string statusLine =
        "85cm(33.5inch) 6 blades Audio version Brightness: high list loop playing" + std::string(18, ' ');
    const auto plain = runCli(sim.port(), {"status"});
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.out, "85cm(33.5inch) 6 blades Audio version Brightness: high list loop playing\n"
                         "01 Playing  alpha\n"
                         "02          say \"hi\"\n"
                         "03          \xE4\xB8\xAD\xE6\x96\x87\n");
    EXPECT_EQ(json(sim), "{\"statusLine\": \"" + statusLine +
                             "\", \"deviceType\": 3, \"rows\": ["
                             "[\"\", \"Playing\", \"01\", \"alpha\", \"\", \"\"], "
                             "[\"\", \"    \", \"02\", \"say \\\"hi\\\"\", \"\", \"\"], "
                             "[\"\", \"    \", \"03\", \"\xE4\xB8\xAD\xE6\x96\x87\", \"\", \"\"]]}\n");
    EXPECT_EQ(plain.err, ""); // a CLI that has chosen no type takes the fan's without a message
}

TEST_F(CliE2e, StatusOfAnEmptyCardHasNoRows) {
    SimProcess sim(simArgs());
    EXPECT_NE(json(sim).find("\"rows\": []}"), std::string::npos);
}

TEST_F(CliE2e, SendChangesWhatTheNextReportShows) {
    const struct {
        const char* name;
        char letter;
        const char* shows;
    } cases[] = {
        {"next", 'c', "[\"\", \"Playing\", \"02\""},
        {"prev", 'd', "[\"\", \"Playing\", \"03\""},
        {"on-off", 'a', " Sleeping"},
        {"brightness-down", 'l', "Brightness: medium"},
        {"single-loop", 'g', "single loop"},
        {"play-pause", 'e', "paused"},
    };
    addVideos({"alpha", "beta", "gamma"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimProcess sim(simArgs());
        const auto sent = runCli(sim.port(), {"send", c.name});
        EXPECT_EQ(sent.status, 0) << sent.err;
        awaitCommand(sim, c.letter);
        EXPECT_NE(json(sim).find(c.shows), std::string::npos);
    }
}

TEST_F(CliE2e, PlayAndDeleteTakeTheNumberTheListShows) {
    addVideos({"alpha", "beta", "gamma"});
    SimProcess sim(simArgs());
    EXPECT_EQ(runCli(sim.port(), {"play", "3"}).status, 0);
    awaitCommand(sim, 'B');
    EXPECT_NE(json(sim).find("[\"\", \"Playing\", \"03\", \"gamma\""), std::string::npos);

    EXPECT_EQ(runCli(sim.port(), {"delete", "1"}).status, 0);
    awaitCommand(sim, 'A');
    EXPECT_TRUE(waitUntil([&] { return !std::filesystem::exists(card() / "alpha.BIN"); }));
    EXPECT_EQ(json(sim).find("alpha"), std::string::npos);

    const auto missing = runCli(sim.port(), {"play", "9"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("no video 9"), std::string::npos);
    const auto playing = runCli(sim.port(), {"delete", "2"}); // gamma, now row 2, is playing
    EXPECT_EQ(playing.status, 2);
}

TEST_F(CliE2e, PictureTimeFollowsTheApplyRules) {
    const struct {
        const char* seconds;
        int status;
        const char* message;
        const char* simLog; // what the emulator took, or nullptr when nothing may be sent
    } cases[] = {
        {"12", 0, "Succeed.", "picture time 12 s"},
        {"7s", 0, "Succeed.", "picture time 7 s"},
        {"45", 2, "5-30(S)!", nullptr},
        {"abc", 2, "5-30(S)!", nullptr},
        {"4", 2, "5-30(S)!", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        SimProcess sim(simArgs());
        const auto result = runCli(sim.port(), {"picture-time", c.seconds});
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.err, std::string(c.message) + "\n");
        if (c.simLog != nullptr) {
            EXPECT_TRUE(waitUntil([&] { return sim.stderrText().find(c.simLog) != std::string::npos; }));
        } else {
            EXPECT_EQ(sim.stderrText().find("command 'C'"), std::string::npos);
        }
    }
}

TEST_F(CliE2e, WifiAppliesTheDialogChecksAndNeverShowsAPassword) {
    SimProcess sim(simArgs({"--wifi-password", "current99"}));
    const std::string modified =
        "The config of WIFI has been modified successfully. Please reconnect the device to WIFI\n";
    const struct {
        std::vector<std::string> args;
        int status;
        std::string message;
    } steps[] = {
        {{"--password", "wrong-one", "--new-name", "newname1", "--new-password", "newpass12"},
         3,
         "Password mistake!\n"},
        {{"--password", "current99", "--new-name", "short", "--new-password", "newpass12"},
         3,
         "Wi-Fi name length error!\n"},
        {{"--password", "current99", "--new-name", "newname1", "--new-password", "pw"},
         3,
         "Wi-Fi password length error!\n"},
        {{"--password", "current99", "--new-name", "newname1", "--new-password", "newpass12", "--confirm",
          "newpass13"},
         3,
         "Wi-Fi password confirmation error!\n"},
        {{"--password", "current99", "--new-name", "newname1", "--new-password", "newpass12"}, 0, modified},
        // The fan now reports the new password.
        {{"--password", "current99", "--new-name", "newname1", "--new-password", "newpass34"},
         3,
         "Password mistake!\n"},
        {{"--password", "newpass12", "--new-name", "newname2", "--new-password", "newpass34", "--confirm",
          "newpass34"},
         0,
         modified},
    };
    for (const auto& step : steps) {
        std::vector<std::string> args{"--verbose", "wifi"};
        args.insert(args.end(), step.args.begin(), step.args.end());
        const auto result = runCli(sim.port(), args);
        EXPECT_EQ(result.status, step.status) << step.message;
        EXPECT_NE(result.err.find(step.message), std::string::npos) << result.err;
        for (const char* secret : {"current99", "newpass", "6e 65 77 70 61 73 73", "63 75 72 72 65 6e 74"}) {
            EXPECT_EQ(result.err.find(secret), std::string::npos) << secret;
            EXPECT_EQ(result.out.find(secret), std::string::npos) << secret;
        }
    }
    EXPECT_EQ(sim.stderrText().find("newpass"), std::string::npos);
}

TEST_F(CliE2e, AFanThatCannotBeReachedOrNeverReportsExitsOne) {
    const test::RefusingPort gone;
    const int port = gone.port();
    SimProcess silent(simArgs({"--fault", "silent"}));
    // All at once: each waits out its five seconds.
    CliProcess status(port, {"status"});
    CliProcess send(port, {"send", "next"});
    CliProcess wifi(port, {"wifi", "--password", "a", "--new-name", "b", "--new-password", "c"});
    CliProcess asking(silent.port(), {"status"});
    for (CliProcess* process : {&status, &send, &wifi}) {
        const auto result = process->finish();
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, notConnected + "\n");
    }
    const auto result = asking.finish();
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "Filed to get device config\n");
}

TEST_F(CliE2e, UsageErrorsExitTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {"send", "warp"}, {"send"},         {"play", "0"},     {"play", "x"},
        {"delete"},       {"picture-time"}, {"status", "now"}, {"wifi", "--password", "a"},
    };
    for (const auto& args : cases) {
        EXPECT_EQ(runCli(1, args).status, 2) << args[0];
    }
    const auto help = runCli(1, {"wifi", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--new-password"), std::string::npos);
}

TEST_F(CliE2e, WatchFollowsChangesAndLossesUntilCtrlC) {
    addVideos({"alpha", "beta"});
    auto sim = std::make_unique<SimProcess>(simArgs({"--report-interval", "50"}));
    const int port = sim->port();
    CliProcess watch(port, {"watch", "--json"});
    const auto shows = [&](const std::string& text) {
        return waitUntil([&] { return watch.out().find(text) != std::string::npos; });
    };
    ASSERT_TRUE(shows("[\"\", \"Playing\", \"01\", \"alpha\"")) << watch.out() << watch.err();

    EXPECT_EQ(runCli(port, {"send", "next"}).status, 0);
    EXPECT_TRUE(shows("[\"\", \"Playing\", \"02\", \"beta\""));

    sim->stop();
    EXPECT_TRUE(shows("Filed to get device config"));
    EXPECT_TRUE(waitUntil([&] { return watch.err().find("Lost connection!") != std::string::npos; }));

    const auto printed = watch.out().size();
    sim = std::make_unique<SimProcess>(simArgs({"--port", std::to_string(port)}));
    EXPECT_TRUE(waitUntil([&] { return watch.out().find("alpha", printed) != std::string::npos; }));

    watch.signal(SIGINT);
    const auto result = watch.finish();
    EXPECT_EQ(result.status, 0);
    // Every line is one whole JSON object.
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_TRUE(line.starts_with("{\"statusLine\": ") && line.ends_with("]}")) << line;
    }
}

} // namespace
} // namespace talveros

namespace talveros {
namespace {

// The fan is reached at the address and port the options name, and at no other.
TEST(CliGlobalOptions, HostAndPortNameTheFan) {
    test::TempDir dir;
    std::filesystem::create_directory(dir.path() / "card");
    SimProcess sim({"--card", (dir.path() / "card").string()});
    test::RefusingPort nobody;
    const auto status = [&](const std::string& host, int port) {
        return test::CliProcess({"--host", host, "--port", std::to_string(port), "status"}).finish().status;
    };
    EXPECT_EQ(status("127.0.0.1", sim.port()), 0);
    EXPECT_EQ(status("127.0.0.1", nobody.port()), 1);
    EXPECT_EQ(status("no-such-address", sim.port()), 1); // not parsed as an address: nothing is tried
}

} // namespace
} // namespace talveros
