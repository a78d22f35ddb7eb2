// The connection life cycle against the emulator on 127.0.0.1, with the host's own TCP code.
#include "e2e/sim_process.h"
#include "host/connection_manager.h"
#include "host/host_texts.h"
#include "link_fakes.h"

#include <gtest/gtest.h>

#include <fstream>

namespace talveros {
namespace {

using namespace std::chrono_literals;
using test::RecordingUi;
using test::SimProcess;
using test::waitUntil;

class LinkE2e : public ::testing::Test {
protected:
    LinkE2e() {
        std::filesystem::create_directory(card());
        for (const char* name : {"alpha", "beta", "gamma"}) {
            std::ofstream(card() / (std::string(name) + ".BIN")) << "frames";
        }
    }
    std::filesystem::path card() const { return dir.path() / "card"; }
    std::vector<std::string> simArgs(std::vector<std::string> more = {}) const {
        std::vector<std::string> args{"--card", card().string(), "--report-interval", "50"};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
    static HostSettings at(const SimProcess& sim) {
        HostSettings settings;
        settings.deviceHost = sim.host();
        settings.controlPort = sim.port();
        return settings;
    }
    static std::vector<std::string> names(const HostState& state) {
        std::vector<std::string> out;
        for (const auto& row : state.videoList.snapshot().rows) {
            out.push_back(row.cells[column::name]);
        }
        return out;
    }
    const std::vector<std::string> cardNames{"alpha", "beta", "gamma"};

    test::TempDir dir;
    RecordingUi ui;
};

TEST_F(LinkE2e, TheListArrivesWhateverTheWireDoesToTheFrames) {
    for (const char* fault : {"", "split", "coalesce", "garbage"}) {
        SCOPED_TRACE(fault);
        SimProcess sim(
            simArgs(*fault ? std::vector<std::string>{"--fault", fault} : std::vector<std::string>{}));
        HostState state(at(sim));
        ConnectionManager connection(state, ui);
        connection.start();
        ASSERT_TRUE(connection.waitForListReport(20s));
        // Several reports later the list is still exactly the card (no frame lost or misread).
        ASSERT_TRUE(waitUntil([&] { return names(state) == cardNames; }));
        EXPECT_EQ(state.videoList.cellText(0, column::state), text::playing);
        EXPECT_NE(state.statusLine().find("Brightness: high"), std::string::npos);
    }
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(LinkE2e, ASilentFanLeavesTheHostAskingForItsConfig) {
    SimProcess sim(simArgs({"--fault", "silent"}));
    HostState state(at(sim));
    ConnectionManager connection(state, ui);
    connection.start();
    ASSERT_TRUE(connection.waitForConnection(20s));
    EXPECT_FALSE(connection.waitForListReport(1s));
    EXPECT_EQ(state.statusLine(), text::askingForConfig);
    EXPECT_EQ(state.videoList.cellText(0, column::number), text::rowWaitingNumber);
}

TEST_F(LinkE2e, LosingTheFanResetsTheWindowAndTheHostReconnectsWhenItIsBack) {
    auto sim = std::make_unique<SimProcess>(simArgs());
    const int port = sim->port();
    HostState state(at(*sim));
    ConnectionManager connection(state, ui);
    connection.start();
    ASSERT_TRUE(connection.waitForListReport(20s));

    // The box stays up until the checks are done: the thread must not try again before it is closed
    // (a fan still closing down would otherwise take the next attempt).
    auto box = ui.hold(text::lostConnection);
    sim->stop();
    ASSERT_TRUE(ui.waitForMessage(text::lostConnection));
    EXPECT_FALSE(state.connected);
    EXPECT_EQ(state.statusLine(), text::failedToGetConfig);
    EXPECT_EQ(state.videoList.cellText(0, column::number), text::rowNotConnectedNumber);
    box->release();

    sim = std::make_unique<SimProcess>(simArgs({"--port", std::to_string(port)}));
    ASSERT_TRUE(connection.waitForListReport(20s));
    EXPECT_TRUE(waitUntil([&] { return names(state) == cardNames; }));
}

TEST_F(LinkE2e, DisconnectTellsOnceAndStaysIdleUntilConnect) {
    SimProcess sim(simArgs());
    HostState state(at(sim));
    ConnectionManager connection(state, ui);
    connection.start();
    ASSERT_TRUE(connection.waitForListReport(20s));

    connection.onDisconnectButton();
    ASSERT_TRUE(ui.waitForMessage(text::disconnected));
    EXPECT_FALSE(connection.waitForConnection(300ms)); // no attempt while not wanted
    EXPECT_FALSE(state.connected);
    EXPECT_EQ(state.videoList.cellText(0, column::name), text::disconnected);
    EXPECT_EQ(ui.messages().size(), 1u); // no loss told

    connection.onConnectButton();
    ASSERT_TRUE(connection.waitForListReport(20s));
    EXPECT_TRUE(connection.sendControlFrame(asBytes("c")));
    EXPECT_TRUE(waitUntil([&] { return state.videoList.cellText(1, column::state) == text::playing; }));
    EXPECT_EQ(ui.messages().size(), 1u);
}

} // namespace
} // namespace talveros
