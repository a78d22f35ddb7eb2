#include "host/status_line.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace talveros
