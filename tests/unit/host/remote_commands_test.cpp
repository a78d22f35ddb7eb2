#include "host/remote_commands.h"

#include <gtest/gtest.h>

#include <algorithm>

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

TEST(RemoteCommands, EveryNameHasItsOwnLetter) {
    std::string letters;
    for (const auto& command : remoteCommands()) {
        EXPECT_EQ(findRemoteCommand(command.name), &command);
        letters += command.letter;
    }
    std::sort(letters.begin(), letters.end());
    EXPECT_EQ(letters, "acdeghjklmpq");
    EXPECT_EQ(findRemoteCommand("wifi"), nullptr);
}

} // namespace
} // namespace talveros
