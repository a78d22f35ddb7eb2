#include "cli/cli_host_ui.h"

#include "i18n/terminal_text.h"

#include <ostream>

namespace talveros::cli {

void CliHostUi::message(std::string_view text) {
    std::lock_guard lock(mutex_);
    err_ << i18n::translatedUtf8(text) << std::endl;
}

std::optional<WifiSettings> CliHostUi::editWifi(std::string_view currentPassword) {
    return wifiEditor_ ? wifiEditor_(currentPassword) : std::nullopt;
}

} // namespace talveros::cli
