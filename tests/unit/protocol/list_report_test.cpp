#include "protocol/list_report.h"

#include <gtest/gtest.h>

namespace talveros {
namespace {

Bytes statusBlock(std::uint8_t playing, std::uint8_t type) {
    Bytes block(16, 0);
    block[0] = playing;
    block[1] = type;
    block[2] = 1;
    block[3] = 0;
    block[4] = 2;
    block[5] = 1;
    block[6] = 1;
    return block;
}

Bytes withStatus(Bytes names, std::uint8_t playing = 1, std::uint8_t type = 4) {
    const Bytes block = statusBlock(playing, type);
    names.insert(names.end(), block.begin(), block.end());
    return names;
}

TEST(ListReport, ParsesNamesAndStatus) {
    const auto report = parseListReport(withStatus({3, 'o', 'n', 'e', 0, 5, 't', 'w', 'o', 0, '!'}));
    ASSERT_TRUE(report);
    EXPECT_EQ(report->names, (std::vector<std::string>{"one", "", "two"}));
    EXPECT_EQ(report->playingIndex, 1);
    EXPECT_EQ(report->deviceType, 4);
    EXPECT_EQ(report->audioVersion, 1);
    EXPECT_EQ(report->sleeping, 0);
    EXPECT_EQ(report->brightness, 2);
    EXPECT_EQ(report->loopMode, 1);
    EXPECT_EQ(report->paused, 1);
}

TEST(ListReport, EncodeParseRoundTrip) {
    ListReport report;
    report.names = {"A", "\xb2\xe2\xca\xd4", std::string(99, 'n')};
    report.playingIndex = 2;
    report.deviceType = 10;
    report.sleeping = 1;
    const auto parsed = parseListReport(encodeListReportData(report));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->names, report.names);
    EXPECT_EQ(parsed->playingIndex, 2);
    EXPECT_EQ(parsed->deviceType, 10);
    EXPECT_EQ(parsed->sleeping, 1);
}

TEST(ListReport, MalformedInputsAreSafe) {
    struct Case {
        const char* what;
        Bytes data;
        std::optional<std::vector<std::string>> names; // nullopt: no report at all
    } cases[] = {
        {"empty", {}, std::nullopt},
        {"15 bytes", Bytes(15, 0), std::nullopt},
        {"no videos", withStatus({}), std::vector<std::string>{}},
        {"negative length ends the walk", withStatus({2, 'o', 'k', 0x80, 'x'}),
         std::vector<std::string>{"ok"}},
        {"record running into the status block", withStatus({2, 'o', 'k', 9, 'a', 'b'}),
         std::vector<std::string>{"ok"}},
        {"name longer than 99 bytes is cut", withStatus([] {
             Bytes b{120};
             b.insert(b.end(), 120, 'x');
             return b;
         }()),
         std::vector<std::string>{std::string(99, 'x')}},
    };
    for (const auto& c : cases) {
        const auto report = parseListReport(c.data);
        ASSERT_EQ(report.has_value(), c.names.has_value()) << c.what;
        if (report) {
            EXPECT_EQ(report->names, *c.names) << c.what;
        }
    }
}

TEST(ListReport, StatusBlockComesFromTheEnd) {
    // A record whose length lands exactly at the status block still counts.
    const auto report = parseListReport(withStatus({2, 'a', 'b'}, 7, 3));
    ASSERT_TRUE(report);
    EXPECT_EQ(report->names, std::vector<std::string>{"ab"});
    EXPECT_EQ(report->playingIndex, 7);
    EXPECT_EQ(report->deviceType, 3);
}

} // namespace
} // namespace talveros
