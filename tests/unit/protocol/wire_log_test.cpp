#include "protocol/wire_log.h"

#include "link_test_support.h"
#include "protocol/frame_codec.h"
#include "protocol/wifi_settings.h"

#include <gtest/gtest.h>

#include <sstream>

namespace talveros {
namespace {

TEST(WireLog, WifiPasswordsNeverReachTheDump) {
    const Bytes settings = *encodeControlFrame(*encodeWifiSettingsPayload({"fan-name", "hunter2pw"}));
    const Bytes report = *encodeControlFrame(test::concat({asBytes("r"), asBytes("oldsecret")}));
    const Bytes command = *encodeControlFrame(asBytes("a"));
    const std::string maskedSettings = asText(maskWifiSecrets(settings));
    EXPECT_NE(maskedSettings.find("fan-name*********D6B2E8A4C3F1"), std::string::npos);
    EXPECT_EQ(asText(maskWifiSecrets(report)).find("oldsecret"), std::string::npos);
    EXPECT_EQ(maskWifiSecrets(command), command);

    std::ostringstream out;
    WireLog(&out).logControlFrame("sent", settings);
    EXPECT_EQ(out.str().find("hunter"), std::string::npos);
    EXPECT_EQ(out.str().find("68 75 6e"), std::string::npos); // "hun" in hex
}

} // namespace
} // namespace talveros
