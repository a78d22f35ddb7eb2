// PortGate: an answer releases its waiter, closing releases every waiter now and later.
#include "session/port_gate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace talveros {
namespace {

using namespace std::chrono_literals;

TEST(PortGate, AnAnswerReleasesItsWaiterAndCloseReleasesEveryOther) {
    PortGate gate;
    std::atomic<bool> answered{false};
    auto answeredWait =
        std::async(std::launch::async, [&] { return gate.wait([&] { return answered.load(); }); });
    auto neverAnswered = std::async(std::launch::async, [&] { return gate.wait([] { return false; }); });

    answered = true;
    gate.notify();
    EXPECT_TRUE(answeredWait.get());
    EXPECT_EQ(neverAnswered.wait_for(50ms), std::future_status::timeout);

    gate.close();
    EXPECT_FALSE(neverAnswered.get()); // no answer
    EXPECT_TRUE(gate.closed());
    // A wait after close returns at once, answered or not.
    EXPECT_FALSE(gate.wait([] { return false; }));
    EXPECT_FALSE(gate.waitFor([] { return true; }, 10s));
}

TEST(PortGate, AWaitWithALimitEndsUnanswered) {
    PortGate gate;
    const auto began = std::chrono::steady_clock::now();
    EXPECT_FALSE(gate.waitFor([] { return false; }, 30ms));
    EXPECT_GE(std::chrono::steady_clock::now() - began, 30ms);
    EXPECT_TRUE(gate.waitFor([] { return true; }, 10s));
}

} // namespace
} // namespace talveros
