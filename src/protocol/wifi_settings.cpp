#include "protocol/wifi_settings.h"

#include <algorithm>

namespace talveros {

std::string wifiPasswordFromReport(ByteView data, std::string_view defaultPassword) {
    if (data.empty()) {
        return std::string(defaultPassword);
    }
    const auto limited = data.first(std::min(data.size(), maxWifiPasswordBytes));
    const auto end = std::find(limited.begin(), limited.end(), std::uint8_t{0});
    return {reinterpret_cast<const char*>(limited.data()), static_cast<std::size_t>(end - limited.begin())};
}

Bytes encodeWifiPasswordReportData(std::string_view password) {
    const auto bytes = asBytes(password.substr(0, maxWifiPasswordBytes));
    return {bytes.begin(), bytes.end()};
}

std::optional<Bytes> encodeWifiSettingsPayload(const WifiSettings& settings) {
    if (settings.name.size() > 255 ||
        2 + settings.name.size() + settings.password.size() > maxWifiSettingsPayload) {
        return std::nullopt;
    }
    Bytes payload{wifiSettingsLetter, static_cast<std::uint8_t>(settings.name.size())};
    payload.insert(payload.end(), settings.name.begin(), settings.name.end());
    payload.insert(payload.end(), settings.password.begin(), settings.password.end());
    return payload;
}

std::optional<WifiSettings> parseWifiSettingsData(ByteView data) {
    if (data.empty() || 1 + static_cast<std::size_t>(data[0]) > data.size()) {
        return std::nullopt;
    }
    const std::size_t n = data[0];
    return WifiSettings{asText(data.subspan(1, n)), asText(data.subspan(1 + n))};
}

} // namespace talveros
