#include "host/remote_commands.h"

#include <gtest/gtest.h>

namespace talveros {
namespace {

TEST(PlayTime, TextIsReadTheWayAtoiReadsIt) {
    const std::pair<const char*, int> cases[] = {
        {"12", 12}, {"7s", 7},   {"abc", 0},
        {"", 0},    {"  +9", 9}, {"-5", -5},
        {"4 5", 4}, {"45", 45},  {"99999999999999999999", 2147483647},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(leadingNumber(text), value) << text;
    }
}

TEST(PlayTime, OnlyFiveToThirtySecondsAreSent) {
    const std::pair<const char*, std::optional<Bytes>> cases[] = {
        {"12", Bytes{'C', 0x0C}}, {"30", Bytes{'C', 0x1E}}, {"5", Bytes{'C', 0x05}}, {"7s", Bytes{'C', 0x07}},
        {"4", std::nullopt},      {"31", std::nullopt},     {"", std::nullopt},      {"-5", std::nullopt},
    };
    for (const auto& [text, payload] : cases) {
        EXPECT_EQ(playTimePayload(text), payload) << text;
    }
    EXPECT_FALSE(playTimeTooLong("4"));
    EXPECT_TRUE(playTimeTooLong("45"));
}

TEST(RemoteCommands, EachNameSendsItsButtonsLetter) {
    // A swap here is no small matter: "Clear Cache" sending format's letter erases the card.
    const struct Case {
        const char* name;
        char letter;
        const char* caption;
    } cases[] = {
        {"on-off", 'a', "On/Off"},
        {"next", 'c', "Next one"},
        {"prev", 'd', "Last one"},
        {"play-pause", 'e', "Play/Pause"},
        {"single-loop", 'g', "Single loop"},
        {"list-loop", 'h', "List loop"},
        {"format", 'j', "Format Disk"},
        {"clear-cache", 'k', "Clear Cache"},
        {"brightness-down", 'l', "Brightness-"},
        {"brightness-up", 'm', "Brightness+"},
        {"cw", 'p', "CW adjust"},
        {"ccw", 'q', "CCW adjust"},
    };
    ASSERT_EQ(remoteCommands().size(), std::size(cases));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RemoteCommand* command = findRemoteCommand(c.name);
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->letter, c.letter);
        EXPECT_EQ(command->caption, c.caption);
    }
    EXPECT_EQ(findRemoteCommand("wifi"), nullptr);
}

} // namespace
} // namespace talveros
