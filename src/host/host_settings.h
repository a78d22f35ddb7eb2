#pragma once
// The host's settings: where the fan is, and the fan's factory Wi-Fi password. The defaults are the
// fan's own; front ends may override them (command-line options, TALVEROS_* environment variables).
#include <chrono>
#include <optional>
#include <string>

namespace talveros {

struct HostSettings {
    std::string deviceHost = "192.168.4.1";
    int controlPort = 20320;
    int uploadPort = 20320;
    // What an empty Wi-Fi password report stands for.
    std::string defaultWifiPassword = "864213579";
    // The fan reports again and again while the link lasts: a connection on which it has sent
    // nothing for this long counts as lost.
    std::chrono::milliseconds silenceLimit{10000};

    // The defaults, with TALVEROS_DEFAULT_WIFI_PASSWORD applied when it is set.
    static HostSettings fromEnvironment();
};

// A --silence-limit value: seconds, fractions allowed, at least 1 (the fan reports every 0.5 s, so a
// shorter limit would take a fan in good health for lost) and at most a day. nullopt for anything
// else.
std::optional<std::chrono::milliseconds> parseSilenceLimit(const std::string& seconds);
// What a front end says about a value parseSilenceLimit() refused, before the value in quotes.
inline constexpr const char* silenceLimitRefusal =
    "--silence-limit takes a number of seconds from 1 (the fan reports every 0.5 s) to 86400, not";

} // namespace talveros
