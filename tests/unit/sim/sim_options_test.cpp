#include "protocol/text_codec.h"
#include "sim/sim_options.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

namespace talveros::sim {
namespace {

TEST(SimOptions, DefaultsAndEveryOption) {
    const SimOptions defaults = parseSimOptions({});
    EXPECT_EQ(defaults.listen, "127.0.0.1");
    EXPECT_EQ(defaults.port, 20320);
    EXPECT_FALSE(defaults.card);
    EXPECT_EQ(defaults.reportInterval.count(), 500);
    EXPECT_TRUE(defaults.wifiPassword.empty());
    EXPECT_FALSE(defaults.wifiName.empty());
    EXPECT_EQ(defaults.maxConnections, 64u);
    EXPECT_EQ(defaults.greetingLimit.count(), 10'000);

    const SimOptions o = parseSimOptions({"--listen",
                                          "127.0.0.2",
                                          "--port=0",
                                          "--card",
                                          "/tmp/c",
                                          "--type",
                                          "10",
                                          "--audio",
                                          "--report-interval",
                                          "50",
                                          "--wifi-name",
                                          "风扇",
                                          "--wifi-password=pw",
                                          "--fault",
                                          "split",
                                          "--fault",
                                          "drop-upload-after=12",
                                          "--fault",
                                          "stall-upload-after=7",
                                          "--fault",
                                          "slow-upload=4000000",
                                          "--fault",
                                          "refuse-name=b.BIN",
                                          "--fault",
                                          "refuse-name=视频.BIN",
                                          "--fault",
                                          "add-before-delete=aaa",
                                          "--fault",
                                          "deaf",
                                          "--max-connections",
                                          "3",
                                          "--greeting-timeout=250"});
    EXPECT_EQ(o.listen, "127.0.0.2");
    EXPECT_EQ(o.port, 0);
    EXPECT_EQ(*o.card, "/tmp/c");
    EXPECT_EQ(o.deviceType, 10);
    EXPECT_TRUE(o.audio);
    EXPECT_EQ(o.reportInterval.count(), 50);
    EXPECT_EQ(o.wifiName, *utf8ToCp936("风扇")) << "texts go on the wire in CP936";
    EXPECT_EQ(o.wifiPassword, "pw");
    EXPECT_TRUE(o.faults.split);
    EXPECT_EQ(o.faults.dropUploadAfter, 12u);
    EXPECT_EQ(o.faults.stallUploadAfter, 7u);
    EXPECT_EQ(o.faults.uploadRate, 4000000u);
    EXPECT_EQ(o.faults.refusedNames, (std::vector<std::string>{"b.BIN", "视频.BIN"}));
    EXPECT_EQ(o.faults.addBeforeDelete, "aaa");
    EXPECT_TRUE(o.faults.deaf);
    EXPECT_EQ(o.maxConnections, 3u);
    EXPECT_EQ(o.greetingLimit.count(), 250);
    EXPECT_TRUE(parseSimOptions({"--help"}).help);
    EXPECT_TRUE(parseSimOptions({"--version"}).version);
    EXPECT_FALSE(defaults.version);
}

TEST(SimOptions, WifiPasswordFromAFileIsItsFirstLine) {
    talveros::test::TempDir dir;
    const struct {
        std::string content;
        std::string password;
    } cases[] = {
        {"secret99\n", "secret99"},
        {"secret99\r\nsecond line\n", "secret99"},
        {"no line end", "no line end"},
        {"", ""},
        {"\n", ""},
        {"密码12345\n", *utf8ToCp936("密码12345")},
    };
    for (const auto& c : cases) {
        talveros::test::writeFile(dir / "password", c.content);
        EXPECT_EQ(parseSimOptions({"--wifi-password-file", (dir / "password").string()}).wifiPassword,
                  c.password)
            << c.content;
    }
    talveros::test::writeFile(dir / "long", std::string(33, 'p'));
    const std::vector<std::vector<std::string>> refused = {
        {"--wifi-password-file", (dir / "missing").string()},
        {"--wifi-password-file", (dir / "long").string()},
        {"--wifi-password-file", dir.path().string()},
        {"--wifi-password", "a", "--wifi-password-file", (dir / "password").string()},
        {"--wifi-password-file", (dir / "password").string(), "--wifi-password", "a"},
    };
    for (const auto& args : refused) {
        EXPECT_THROW(parseSimOptions(args), SimUsageError) << args[0] << " " << args[1];
    }
}

TEST(SimOptions, RefusesWhatItCannotServe) {
    const std::vector<std::vector<std::string>> cases = {
        {"--port", "65536"},
        {"--port", "-1"},
        {"--port"},
        {"--type", "256"},
        {"--report-interval", "0"},
        {"--listen", "localhost"},
        {"--fault", "explode"},
        {"--fault", "drop-upload-after="},
        {"--fault", "drop-upload-after=x"},
        {"--fault", "stall-upload-after=-1"},
        {"--fault", "slow-upload=0"},
        {"--fault", "refuse-name="},
        {"--fault", "add-before-delete="},
        {"--fault", "add-before-delete=../out"},
        {"--wifi-password", std::string(33, 'p')},
        {"--wifi-name", ""},
        {"--wifi-name", "\xF0\x9F\x98\x80"},
        {"--audio=1"},
        {"--version=1"},
        {"--card", ""},
        {"--max-connections", "0"},
        {"--greeting-timeout", "0"},
        {"--fault", "deaf=1"},
        {"extra"},
    };
    for (const auto& args : cases) {
        EXPECT_THROW(parseSimOptions(args), SimUsageError)
            << args[0] << " " << (args.size() > 1 ? args[1] : "");
    }
}

} // namespace
} // namespace talveros::sim
