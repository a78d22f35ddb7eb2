#include "host/outgoing_frames.h"

#include "link_test_support.h"
#include "test_clock.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

namespace talveros {
namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds stallLimit{5000};

Bytes bytesOf(std::string_view text) {
    const ByteView bytes = asBytes(text);
    return Bytes(bytes.begin(), bytes.end());
}

// A fan that takes at most `take` bytes of each write, has room for one only every `roomEvery`-th
// wait (0: never, a fan that stopped reading), or fails the writes.
struct TrickleStream final : Stream {
    std::size_t take = std::numeric_limits<std::size_t>::max();
    int roomEvery = 1;
    bool fails = false;
    Bytes sent;
    int waits = 0;

    bool sendAll(ByteView bytes) override { return sendSome(bytes) == static_cast<long>(bytes.size()); }
    long receive(std::span<std::uint8_t>) override { return -1; }
    long receiveFor(std::span<std::uint8_t>, std::chrono::milliseconds) override { return -1; }
    void shutdown() override {}
    Readiness waitReady(bool, bool writing, std::chrono::milliseconds) override {
        const bool room = fails || (roomEvery > 0 && ++waits % roomEvery == 0);
        return {false, writing && room};
    }
    long sendSome(ByteView bytes) override {
        if (fails) {
            return -1;
        }
        const std::size_t n = std::min(take, bytes.size());
        sent.insert(sent.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        return static_cast<long>(n);
    }
};

struct Queue : ::testing::Test {
    // Pumps until nothing waits or a turn fails; false when it failed.
    bool pumpAll() {
        for (int turn = 0; turn < 10000 && frames.waiting(); ++turn) {
            if (frames.pump(stream, false, clock.now() + 50ms).failed) {
                return false;
            }
        }
        return !frames.waiting();
    }

    test::TestClock clock;
    std::ostringstream log;
    OutgoingFrames frames{clock, 4, stallLimit, WireLog(&log)};
    TrickleStream stream;
    const Bytes greeting = bytesOf("HELLO");
};

TEST_F(Queue, FramesGoOutWholeAndInOrderOverPartialWritesAndOnlyTheFramesAreLogged) {
    frames.open(greeting);
    ASSERT_TRUE(frames.push(bytesOf("one")));
    ASSERT_TRUE(frames.push(bytesOf("two")));
    stream.take = 2;
    ASSERT_TRUE(pumpAll());
    EXPECT_EQ(asText(stream.sent), "HELLOonetwo");
    EXPECT_TRUE(frames.waitUntilWritten(0ms));
    const std::string logged = log.str();
    EXPECT_EQ(logged.find("HELLO"), std::string::npos) << logged; // the connection logs its greeting
    EXPECT_NE(logged.find("one"), std::string::npos) << logged;
    EXPECT_NE(logged.find("two"), std::string::npos) << logged;
}

TEST_F(Queue, TakesUpToItsLimitWithTheGreetingAndNothingWhileClosed) {
    EXPECT_FALSE(frames.push(bytesOf("early"))); // no connection yet
    frames.open(greeting);
    for (int i = 1; i < 4; ++i) {
        EXPECT_TRUE(frames.push(bytesOf("f"))) << i;
    }
    EXPECT_FALSE(frames.push(bytesOf("full")));
    stream.take = 0;
    frames.close();
    EXPECT_FALSE(frames.waiting());
    EXPECT_FALSE(frames.push(bytesOf("late")));

    // The next connection starts with its greeting alone.
    frames.open(greeting);
    stream.take = std::numeric_limits<std::size_t>::max();
    ASSERT_TRUE(pumpAll());
    EXPECT_EQ(asText(stream.sent), "HELLO");
    EXPECT_TRUE(frames.waitUntilWritten(0ms));
}

TEST_F(Queue, AWriteThatFailsOrAFanThatTakesNothingForTheStallLimitFails) {
    struct Case {
        const char* what;
        int roomEvery;                  // the fan takes a byte every so many turns (0: never)
        bool fails;                     // the write fails
        std::chrono::milliseconds step; // the clock moves this much before each turn
        int turns;
        int failsAtTurn; // 0: never
    };
    const Case cases[] = {
        {"a write that fails", 1, true, 0ms, 3, 1},
        {"a fan that takes nothing", 0, false, 1000ms, 8, 6},
        // The limit counts from the last byte taken, not from the frame's first.
        {"a fan that takes a byte every 4 s", 4, false, 1000ms, 36, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        stream = TrickleStream{};
        stream.take = 1;
        stream.roomEvery = c.roomEvery;
        stream.fails = c.fails;
        frames.open(greeting);
        ASSERT_TRUE(frames.push(bytesOf("frame")));
        int failedAt = 0;
        for (int turn = 1; turn <= c.turns && failedAt == 0; ++turn) {
            clock.advance(c.step);
            if (frames.pump(stream, false, clock.now() + 50ms).failed) {
                failedAt = turn;
            }
        }
        EXPECT_EQ(failedAt, c.failsAtTurn);
        frames.close();
    }
}

} // namespace
} // namespace talveros
