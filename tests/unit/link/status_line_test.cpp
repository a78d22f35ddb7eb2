#include "link/status_line.h"

#include <gtest/gtest.h>

#include <set>

namespace talveros {
namespace {

ListReport reportWith(std::uint8_t type, std::uint8_t audio, std::uint8_t sleeping, std::uint8_t brightness,
                      std::uint8_t loop, std::uint8_t paused) {
    ListReport r;
    r.deviceType = type;
    r.audioVersion = audio;
    r.sleeping = sleeping;
    r.brightness = brightness;
    r.loopMode = loop;
    r.paused = paused;
    return r;
}

TEST(StatusLine, Examples) {
    const std::string label = modelLabel(4);
    struct Case {
        ListReport report;
        std::string text;
    } cases[] = {
        {reportWith(4, 1, 0, 1, 0, 1), label + " Audio version " + "Brightness: medium " + "single loop " +
                                           "paused" + std::string(17, ' ')},
        {reportWith(4, 0, 0, 0, 1, 0),
         label + " " + "Brightness: high " + "list loop " + "playing" + std::string(18, ' ')},
        {reportWith(4, 0, 0, 7, 1, 0),
         label + " " + "Brightness: low " + "list loop " + "playing" + std::string(18, ' ')},
        {reportWith(4, 1, 1, 0, 1, 1), label + " Audio version " + " Sleeping" + std::string(64, ' ')},
        {reportWith(4, 0, 3, 2, 0, 0), label + " " + " Sleeping" + std::string(64, ' ')},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(statusLineText(c.report), c.text);
    }
}

TEST(ModelLabel, OnePerListedTypeAndOneForTheRest) {
    const std::string unlisted = modelLabel(9);
    EXPECT_EQ(modelLabel(11), unlisted);
    EXPECT_EQ(modelLabel(254), unlisted);
    EXPECT_EQ(modelLabel(255), unlisted);
    std::set<std::string> labels;
    for (int type : {0, 1, 2, 3, 4, 5, 6, 7, 8, 10}) {
        const std::string label = modelLabel(static_cast<std::uint8_t>(type));
        EXPECT_NE(label, unlisted) << type;
        labels.insert(label);
    }
    EXPECT_EQ(labels.size(), 10u); // types sharing a geometry are still different models
    EXPECT_NE(modelLabel(3).find("85cm"), std::string::npos);
    EXPECT_NE(modelLabel(3).find("33.5inch"), std::string::npos);
    EXPECT_NE(modelLabel(3).find("6 blades"), std::string::npos);
}

} // namespace
} // namespace talveros
