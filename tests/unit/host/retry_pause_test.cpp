#include "host/retry_pause.h"

#include "test_clock.h"

#include <gtest/gtest.h>

namespace talveros {
namespace {

using namespace std::chrono_literals;

TEST(RetryPause, GrowsFromHalfASecondToTenWithJitter) {
    const std::chrono::milliseconds nominal[] = {500ms, 1000ms, 2000ms, 4000ms, 8000ms, 10000ms, 10000ms};
    bool varied = false;
    test::TestClock clock;
    for (unsigned seed = 1; seed <= 50; ++seed) {
        RetryPause pause(clock, seed);
        for (std::size_t i = 0; i < std::size(nominal); ++i) {
            const auto drawn = pause.next();
            EXPECT_GE(drawn, std::max(nominal[i] * 8 / 10, RetryPause::first)) << seed << " " << i;
            EXPECT_LE(drawn, std::min(nominal[i] * 12 / 10, RetryPause::longest)) << seed << " " << i;
            varied = varied || (i == 2 && drawn != nominal[i]);
        }
    }
    EXPECT_TRUE(varied);
}

TEST(RetryPause, StartsAgainOnlyAfterALinkThatLasted) {
    struct Case {
        std::chrono::milliseconds up;
        bool reported;
        bool startsAgain;
    };
    const Case cases[] = {
        {6s, true, true},   // a fan that reported for a while
        {6s, false, false}, // a fan that took the connection and said nothing
        {1s, true, false},  // a fan that reports once and drops the link
    };
    for (const auto& c : cases) {
        test::TestClock clock;
        RetryPause pause(clock, 7);
        for (int i = 0; i < 4; ++i) {
            pause.next();
        }
        pause.linkBegan();
        clock.advance(c.up);
        pause.linkEnded(c.reported);
        EXPECT_EQ(pause.next() <= 600ms, c.startsAgain) << c.up.count() << " " << c.reported;
    }
}

} // namespace
} // namespace talveros
