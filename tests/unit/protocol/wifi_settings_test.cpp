#include "protocol/wifi_settings.h"

#include <gtest/gtest.h>

namespace talveros {
namespace {

TEST(WifiPasswordReport, Parse) {
    struct Case {
        std::string data;
        std::string password;
    } cases[] = {
        {"", "864213579"},
        {"secret99", "secret99"},
        {std::string("abc\0def", 7), "abc"},
        {std::string(40, 'p'), std::string(32, 'p')},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wifiPasswordFromReport(asBytes(c.data), "864213579"), c.password);
    }
    EXPECT_EQ(wifiPasswordFromReport({}, "other-default"), "other-default");
}

TEST(WifiSettingsPayload, LayoutAndRoundTrip) {
    const auto payload = encodeWifiSettingsPayload({"FanNet01", "password"});
    ASSERT_TRUE(payload);
    EXPECT_EQ(asText(*payload), std::string("s\x08") + "FanNet01" + "password");
    const auto parsed = parseWifiSettingsData(ByteView(*payload).subspan(1));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->name, "FanNet01");
    EXPECT_EQ(parsed->password, "password");
}

TEST(WifiSettingsPayload, Limits) {
    EXPECT_TRUE(encodeWifiSettingsPayload({std::string(49, 'n'), std::string(49, 'p')}));
    EXPECT_FALSE(encodeWifiSettingsPayload({std::string(49, 'n'), std::string(50, 'p')}));
    EXPECT_FALSE(parseWifiSettingsData({}));
    const Bytes claimsTooMuch{20, 'a', 'b'};
    EXPECT_FALSE(parseWifiSettingsData(claimsTooMuch));
}

} // namespace
} // namespace talveros
