#pragma once
// The host's user interface on a terminal: messages go to stderr as single lines and never block,
// captions and the status line are not shown as they change (commands print the state themselves),
// and the Wi-Fi dialog and the device-type switch are handed to whatever the running command set.
#include "host/host_ui.h"

#include <functional>
#include <iosfwd>
#include <mutex>

namespace talveros::cli {

class CliHostUi final : public HostUi {
public:
    using WifiEditor = std::function<std::optional<WifiSettings>(std::string_view currentPassword)>;
    using DeviceTypeHandler = std::function<void(std::uint8_t deviceType)>;

    explicit CliHostUi(std::ostream& err) : err_(err) {}

    // Set before the connection starts.
    void setWifiEditor(WifiEditor editor) { wifiEditor_ = std::move(editor); }
    void setDeviceTypeHandler(DeviceTypeHandler handler) { deviceTypeHandler_ = std::move(handler); }

    void message(std::string_view text) override;
    // Without an editor the exchange is cancelled: nothing is sent.
    std::optional<WifiSettings> editWifi(std::string_view currentPassword) override;
    void setCaption(ControlId, std::string_view) override {}
    void setStatusLine(std::string_view) override {}
    void deviceTypeChanged(std::uint8_t deviceType) override;

private:
    std::ostream& err_;
    std::mutex mutex_; // messages come from several threads; keep each line whole
    WifiEditor wifiEditor_;
    DeviceTypeHandler deviceTypeHandler_;
};

} // namespace talveros::cli
