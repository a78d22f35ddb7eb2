#pragma once
// The host's user interface on a terminal: messages go to stderr as single lines, in the user's
// language, and never block, and the Wi-Fi dialog is handed to whatever the running command set.
// Commands print the state themselves.
#include "host/host_ui.h"

#include <functional>
#include <iosfwd>
#include <mutex>

namespace talveros::cli {

class CliHostUi final : public HostUi {
public:
    using WifiEditor = std::function<std::optional<WifiSettings>(std::string_view currentPassword)>;

    explicit CliHostUi(std::ostream& err) : err_(err) {}

    // Set before the connection starts.
    void setWifiEditor(WifiEditor editor) { wifiEditor_ = std::move(editor); }

    void message(std::string_view text) override;
    // Without an editor the exchange is cancelled: nothing is sent.
    std::optional<WifiSettings> editWifi(std::string_view currentPassword) override;

private:
    std::ostream& err_;
    std::mutex mutex_; // messages come from several threads; keep each line whole
    WifiEditor wifiEditor_;
};

} // namespace talveros::cli
