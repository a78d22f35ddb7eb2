#include "host/host_settings.h"

#include <cstdlib>

namespace talveros {

HostSettings HostSettings::fromEnvironment() {
    HostSettings settings;
    if (const char* password = std::getenv("TALVEROS_DEFAULT_WIFI_PASSWORD"); password != nullptr) {
        settings.defaultWifiPassword = password;
    }
    return settings;
}

} // namespace talveros
