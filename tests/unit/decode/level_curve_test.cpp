#include "decode/level_curve.h"

#include <gtest/gtest.h>

namespace talveros {
namespace {

TEST(LevelCurve, WorkedSamples) {
    struct Case {
        int v, colorful, common, highlight;
    };
    const Case cases[] = {{0, 0, 0, 0},        {16, 0, 1, 2},       {64, 4, 16, 32},     {128, 32, 64, 129},
                          {180, 89, 127, 254}, {181, 91, 128, 255}, {255, 255, 255, 255}};
    const auto colorful = levelCurve(ColourMode::Colorful);
    const auto common = levelCurve(ColourMode::Common);
    const auto highlight = levelCurve(ColourMode::Highlight);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(colorful[c.v], c.colorful);
        EXPECT_EQ(common[c.v], c.common);
        EXPECT_EQ(highlight[c.v], c.highlight);
    }
    EXPECT_EQ(colorful[39], 0);
    EXPECT_EQ(colorful[40], 1);
}

TEST(LevelCurve, NeverDecreasesAndFirstLightsWhereExpected) {
    const std::pair<ColourMode, int> modes[] = {
        {ColourMode::Colorful, 40}, {ColourMode::Common, 16}, {ColourMode::Highlight, 11}};
    for (const auto& [mode, firstLit] : modes) {
        SCOPED_TRACE(int(mode));
        const auto curve = levelCurve(mode);
        for (int v = 1; v < 256; ++v) {
            EXPECT_GE(curve[v], curve[v - 1]) << v;
        }
        EXPECT_EQ(curve[firstLit - 1], 0);
        EXPECT_GT(curve[firstLit], 0);
    }
}

TEST(LevelCurve, ParsesModeNames) {
    EXPECT_EQ(parseColourMode("colorful"), ColourMode::Colorful);
    EXPECT_EQ(parseColourMode("Common"), ColourMode::Common);
    EXPECT_EQ(parseColourMode("HIGHLIGHT"), ColourMode::Highlight);
    EXPECT_FALSE(parseColourMode("colourful"));
    EXPECT_FALSE(parseColourMode(""));
}

} // namespace
} // namespace talveros
