#include "host/host_settings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace talveros {

HostSettings HostSettings::fromEnvironment() {
    HostSettings settings;
    if (const char* password = std::getenv("TALVEROS_DEFAULT_WIFI_PASSWORD"); password != nullptr) {
        settings.defaultWifiPassword = password;
    }
    return settings;
}

std::optional<std::chrono::milliseconds> parseSilenceLimit(const std::string& seconds) {
    if (seconds.empty() || seconds.find_first_not_of("0123456789.") != std::string::npos) {
        return std::nullopt;
    }
    char* end = nullptr;
    const double value = std::strtod(seconds.c_str(), &end);
    if (end != seconds.c_str() + seconds.size() || !std::isfinite(value) || value < 1 || value > 86400) {
        return std::nullopt;
    }
    return std::chrono::milliseconds(std::max<long long>(1, std::llround(value * 1000)));
}

} // namespace talveros
