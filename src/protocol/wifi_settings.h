#pragma once
// The Wi-Fi exchange: the fan's password report ('r') and the settings payload ('s') sent to it.
#include "protocol/bytes.h"

#include <optional>
#include <string>

namespace talveros {

inline constexpr std::uint8_t wifiPasswordLetter = 'r';
inline constexpr std::uint8_t wifiSettingsLetter = 's';
inline constexpr std::size_t maxWifiPasswordBytes = 32;
inline constexpr std::size_t maxWifiSettingsPayload = 100;

// The password an 'r' report carries: at most 32 bytes, ending at a first zero byte. Empty data
// means the fan uses its default password, which is returned instead.
std::string wifiPasswordFromReport(ByteView data, std::string_view defaultPassword);

// The data of an 'r' report for `password` (the fan's side; empty means the default password).
Bytes encodeWifiPasswordReportData(std::string_view password);

struct WifiSettings {
    std::string name;
    std::string password;
};

// 's', N, name, password. Refused when the name is over 255 bytes or the payload over 100 bytes.
std::optional<Bytes> encodeWifiSettingsPayload(const WifiSettings& settings);

// The fan's side: `data` is the payload after the letter. Refused when N runs past the data.
std::optional<WifiSettings> parseWifiSettingsData(ByteView data);

} // namespace talveros
