#include "decode/frame_layout.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace talveros {
namespace {

// The layout read the other way round: plane k, read from its first byte and most significant bit
// first, lists bit 7 - k of the line's channel bytes from the last one to the first.
std::vector<std::uint8_t> referencePack(const std::vector<std::uint8_t>& channels) {
    const int count = static_cast<int>(channels.size());
    const int planeBytes = count / 8;
    std::vector<std::uint8_t> slot(channels.size(), 0);
    for (int plane = 0; plane < 8; ++plane) {
        for (int q = 0; q < count; ++q) {
            const int bit = (channels[count - 1 - q] >> (7 - plane)) & 1;
            slot[plane * planeBytes + q / 8] |= static_cast<std::uint8_t>(bit << (7 - q % 8));
        }
    }
    return slot;
}

std::vector<int> listedPixelsPerLine() {
    std::vector<int> values;
    for (const auto& info : listedDeviceTypes()) {
        values.push_back(info.pixelsPerLine);
    }
    return values;
}

TEST(PackLine, SingleByteCasesOnEveryKernel) {
    struct Case {
        const char* name;
        int setIndex; // -1: every channel byte
        std::uint8_t value;
        int expectIndex; // -1: every slot byte; -2: none
        std::uint8_t expectValue;
    };
    for (int p : {80, 136, 256}) {
        const int count = 3 * p, planeBytes = count / 8;
        const Case cases[] = {
            {"all 255", -1, 255, -1, 255},
            {"all 0", -1, 0, -2, 0},
            {"red of pixel 0 is 128", 0, 128, planeBytes - 1, 1},
            {"blue of the last pixel is 1", count - 1, 1, 7 * planeBytes, 128},
        };
        for (const auto kernel : availablePackKernels()) {
            for (const auto& c : cases) {
                SCOPED_TRACE(testing::Message() << c.name << ", P " << p << ", kernel " << int(kernel));
                std::vector<std::uint8_t> channels(count, c.setIndex == -1 ? c.value : 0);
                if (c.setIndex >= 0) {
                    channels[c.setIndex] = c.value;
                }
                std::vector<std::uint8_t> slot(count, 0xA5);
                packLine(channels.data(), planeBytes, slot.data(), kernel);
                for (int i = 0; i < count; ++i) {
                    const std::uint8_t expected =
                        c.expectIndex == -1 ? c.expectValue : (i == c.expectIndex ? c.expectValue : 0);
                    ASSERT_EQ(slot[i], expected) << "slot byte " << i;
                }
            }
        }
    }
}

TEST(PackLine, EveryKernelMatchesTheLayoutAndUnpacks) {
    std::mt19937 random(5);
    for (int p : listedPixelsPerLine()) {
        const int count = 3 * p;
        for (int trial = 0; trial < 20; ++trial) {
            std::vector<std::uint8_t> channels(count);
            for (auto& byte : channels) {
                byte = static_cast<std::uint8_t>(random());
            }
            const auto expected = referencePack(channels);
            for (const auto kernel : availablePackKernels()) {
                std::vector<std::uint8_t> slot(count);
                packLine(channels.data(), count / 8, slot.data(), kernel);
                ASSERT_EQ(slot, expected) << "P " << p << ", kernel " << int(kernel);
            }
            std::vector<std::uint8_t> back(count);
            unpackLine(expected.data(), count / 8, back.data());
            ASSERT_EQ(back, channels) << "P " << p;
        }
    }
}

TEST(PairInterleave, WorkedGroupsAndInverse) {
    struct Case {
        std::array<std::uint8_t, 4> in, out;
    };
    const Case cases[] = {
        {{240, 0, 0, 0}, {170, 0, 0, 0}},
        {{0, 0, 15, 0}, {0, 85, 0, 0}},
        {{0, 255, 0, 255}, {0, 0, 255, 255}},
        {{0x80, 0, 0x01, 0}, {0x80, 0x01, 0, 0}},
    };
    for (const auto& c : cases) {
        auto bytes = c.in;
        interleavePairs(bytes);
        EXPECT_EQ(bytes, c.out);
        deinterleavePairs(bytes);
        EXPECT_EQ(bytes, c.in);
    }
    std::mt19937 random(10);
    std::vector<std::uint8_t> frame(4096);
    for (auto& byte : frame) {
        byte = static_cast<std::uint8_t>(random());
    }
    auto copy = frame;
    interleavePairs(copy);
    EXPECT_NE(copy, frame);
    deinterleavePairs(copy);
    EXPECT_EQ(copy, frame);
}

TEST(LineSlot, FramesTurnByTheAdvance) {
    struct Case {
        std::uint8_t type;
        int line;
        std::int64_t frame;
        int slot;
    };
    const Case cases[] = {
        {0, 0, 0, 1023},
        {0, 1023, 0, 0},
        {0, 0, 1, 1023},
        {0, 512, 99, 511},
        {3, 0, 0, 1151},
        {3, 0, 1, 185},
        {3, 1, 1, 184},
        {4, 0, 2, 327},
        {4, 0, 1020, 1019},
        {10, 0, 1, 423},
        {10, 0, 1152LL * 1000000007LL, 1151},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "type " << int(c.type) << " line " << c.line << " frame " << c.frame);
        EXPECT_EQ(lineSlot(*geometryForType(c.type), c.line, c.frame), c.slot);
    }
}

TEST(CursorAtFrame, StartsEachFrameWhereTheLastTurnLeftIt) {
    const auto type3 = *geometryForType(3);
    EXPECT_EQ(cursorAtFrame(type3, 0, 0), 0);
    EXPECT_EQ(cursorAtFrame(type3, 0, 1), 124992);
    EXPECT_EQ(cursorAtFrame(type3, 0, 2), (1152 - 2 * 966 + 1152) * 672);
    EXPECT_EQ(cursorAtFrame(*geometryForType(0), 0, 12345), 0);
}

} // namespace
} // namespace talveros
