#include "protocol/list_report.h"
#include "protocol/text_codec.h"
#include "protocol/wifi_settings.h"
#include "sim/control_session.h"
#include "sim_test_support.h"

#include <gtest/gtest.h>

namespace talveros::sim::test {
namespace {

Bytes frame(const Bytes& payload) {
    return *encodeControlFrame(payload);
}

// Every whole frame in what the fan answered, in order.
std::vector<ControlFrame> framesOf(const SessionOutput& out) {
    std::vector<ControlFrame> frames;
    for (const auto& bytes : out.frames) {
        auto parsed = validateControlFrame(bytes);
        EXPECT_TRUE(parsed) << "each answer is exactly one frame";
        if (parsed) {
            frames.push_back(std::move(*parsed));
        }
    }
    return frames;
}

ListReport reportOf(const ControlFrame& frame) {
    EXPECT_EQ(frame.typeLetter, listReportLetter);
    return parseListReport(frame.data).value_or(ListReport{});
}

TEST(ControlSession, GreetingInPiecesGetsOneReportAndCommandsBehindItAreRun) {
    Fan fan({}, {"a.BIN", "b.BIN"});
    FanConnection connection(*fan.device, 1, "test");
    const Bytes bytes = join({controlGreeting(), frame({'c'}), frame({'r'})});
    std::vector<ControlFrame> answers;
    for (const auto b : bytes) { // one byte at a time: TCP may cut anywhere
        for (auto& f : framesOf(connection.onBytes(ByteView(&b, 1)))) {
            answers.push_back(std::move(f));
        }
    }
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(reportOf(answers[0]).playingIndex, 0);
    EXPECT_EQ(answers[1].typeLetter, wifiPasswordLetter);
    EXPECT_EQ(connection.kind(), FanConnection::Kind::Control);
    EXPECT_EQ(reportOf(framesOf(connection.onReportTimer()).at(0)).playingIndex, 1);
}

TEST(ControlSession, StateFollowsCommandsAndStopsAtItsEnds) {
    struct Step {
        Bytes payload;
        int playing, brightness, sleeping, paused;
        std::size_t videos;
    };
    // Starts with three videos, row 0 playing, brightness high.
    const Step steps[] = {
        {{'m'}, 0, 0, 0, 0, 3},
        {{'l'}, 0, 1, 0, 0, 3},
        {{'l'}, 0, 2, 0, 0, 3},
        {{'l'}, 0, 2, 0, 0, 3},
        {{'d'}, 2, 2, 0, 0, 3},
        {{'B', 7}, 2, 2, 0, 0, 3},
        {{'B'}, 2, 2, 0, 0, 3},
        {{'A', 0}, 1, 2, 0, 0, 2},
        {{'e'}, 1, 2, 0, 1, 2},
        {{'B', 0}, 0, 2, 0, 0, 2},
        {{'A', 1}, 0, 2, 0, 0, 1},
        {{'a'}, 0, 2, 1, 0, 1},
        {{'j'}, noPlayingIndex, 2, 1, 0, 0},
        {{'c'}, noPlayingIndex, 2, 1, 0, 0},
        {{'d'}, noPlayingIndex, 2, 1, 0, 0},
        {{'Z'}, noPlayingIndex, 2, 1, 0, 0},
    };
    Fan fan({}, {"a.BIN", "b.BIN", "c.BIN"});
    ControlSession session(*fan.device, "[1]");
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(1, static_cast<char>(step.payload[0])) + " then " +
                     std::to_string(step.payload.size() > 1 ? step.payload[1] : -1));
        EXPECT_TRUE(session.onControlBytes(frame(step.payload)).frames.empty()) << "commands get no answer";
        const ListReport report = fan.device->report();
        EXPECT_EQ(report.playingIndex, step.playing);
        EXPECT_EQ(report.brightness, step.brightness);
        EXPECT_EQ(report.sleeping, step.sleeping);
        EXPECT_EQ(report.paused, step.paused);
        EXPECT_EQ(report.names.size(), step.videos);
    }
    EXPECT_EQ(fan.log.size(), std::size(steps)) << "one log line per command";
}

TEST(ControlSession, PictureTimeIsKeptOnlyFromFiveToThirtySeconds) {
    const std::pair<std::uint8_t, int> cases[] = {{5, 5}, {30, 30}, {4, 10}, {31, 10}, {0, 10}};
    for (const auto& [seconds, kept] : cases) {
        Fan fan;
        ControlSession(*fan.device, "[1]").onControlBytes(frame({'C', seconds}));
        EXPECT_EQ(fan.device->pictureSeconds(), kept) << int(seconds);
    }
}

TEST(ControlSession, WifiSettingsChangeThePasswordReportedNextAndMalformedOnesAreIgnored) {
    FanConfig config;
    config.wifiPassword = "old-pass";
    Fan fan(config);
    ControlSession session(*fan.device, "[1]");
    const auto password = [&] {
        const auto answers = framesOf(session.onControlBytes(frame({'r'})));
        return answers.size() == 1 ? asText(answers[0].data) : std::string("<no single answer>");
    };
    EXPECT_EQ(password(), "old-pass");
    session.onControlBytes(frame({'s', 9}));                                   // name runs past the data
    session.onControlBytes(frame({'s', 0, 'p'}));                              // empty name
    session.onControlBytes(frame(join({Bytes{'s', 1, 'n'}, Bytes(33, 'x')}))); // password over 32 bytes
    EXPECT_EQ(password(), "old-pass");
    session.onControlBytes(frame(*encodeWifiSettingsPayload({"NEWNAME1", "new-pass"})));
    EXPECT_EQ(password(), "new-pass");
    EXPECT_EQ(fan.device->wifiName(), "NEWNAME1");
    for (const auto& line : fan.log) {
        EXPECT_EQ(line.find("old-pass"), std::string::npos) << line;
        EXPECT_EQ(line.find("new-pass"), std::string::npos) << line;
    }
}

TEST(ControlSession, ReportHoldsAtMostAHundredVideosAndAlwaysFitsOneFrame) {
    Fan small;
    for (int i = 0; i < 150; ++i) {
        writeFile(small.folder / (std::to_string(1000 + i) + ".BIN"), "");
    }
    EXPECT_EQ(small.listed().size(), maxListedVideos);
    EXPECT_EQ(small.listed().front(), "1000");

    Fan large;
    for (int i = 0; i < 40; ++i) {
        writeFile(large.folder / (std::to_string(1000 + i) + std::string(90, 'n') + ".BIN"), "");
    }
    const std::size_t fitting = large.listed().size();
    EXPECT_LT(fitting, 40u);
    EXPECT_GT(fitting, 10u);
    EXPECT_TRUE(validateControlFrame(large.device->reportFrame()));
}

TEST(ControlSession, SilentFanAnswersNothingButStillObeys) {
    FanConfig config;
    config.faults.silent = true;
    Fan fan(config, {"a.BIN", "b.BIN"});
    FanConnection connection(*fan.device, 1, "test");
    EXPECT_TRUE(connection.onBytes(join({controlGreeting(), frame({'r'}), frame({'c'})})).frames.empty());
    EXPECT_TRUE(connection.onReportTimer().frames.empty());
    EXPECT_EQ(fan.device->report().playingIndex, 1);
}

TEST(ControlSession, DeafFanReportsButTakesNothingAfterTheGreeting) {
    FanConfig config;
    config.faults.deaf = true;
    Fan fan(config, {"a.BIN", "b.BIN"});
    FanConnection connection(*fan.device, 1, "test");
    const auto out = connection.onBytes(join({controlGreeting(), frame({'c'}), frame({'r'})}));
    ASSERT_EQ(framesOf(out).size(), 1u);
    EXPECT_EQ(reportOf(framesOf(out)[0]).playingIndex, 0) << "the 'next' behind the greeting was not run";
    EXPECT_TRUE(out.stopReading);
    EXPECT_FALSE(out.close);
    EXPECT_EQ(framesOf(connection.onReportTimer()).size(), 1u);
    EXPECT_EQ(fan.device->report().playingIndex, 0);
}

} // namespace
} // namespace talveros::sim::test
