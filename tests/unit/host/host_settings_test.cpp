#include "host/host_settings.h"

#include <gtest/gtest.h>

namespace talveros {
namespace {

// The fan reports every 0.5 s: a limit under a second would take a fan in good health for lost.
TEST(SilenceLimit, TakesFromOneSecondUpToADay) {
    struct Case {
        const char* text;
        std::optional<long long> milliseconds;
    };
    const Case cases[] = {
        {"10", 10000},
        {"1", 1000},
        {"1.5", 1500},
        {"86400", 86400000},
        {"0.5", std::nullopt},
        {"0.999", std::nullopt},
        {"0.0001", std::nullopt},
        {"0", std::nullopt},
        {"-1", std::nullopt},
        {"86401", std::nullopt},
        {"", std::nullopt},
        {"1e3", std::nullopt},
        {"10s", std::nullopt},
        {" 10", std::nullopt},
        {"1.2.3", std::nullopt},
        {".", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto limit = parseSilenceLimit(c.text);
        EXPECT_EQ(limit ? std::optional<long long>(limit->count()) : std::nullopt, c.milliseconds) << c.text;
    }
}

} // namespace
} // namespace talveros
