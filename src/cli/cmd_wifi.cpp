#include "cli/commands.h"
#include "cli/device_session.h"
#include "cli/options.h"
#include "protocol/text_codec.h"
#include "host/wifi_dialog_model.h"

#include <condition_variable>
#include <mutex>

namespace talveros::cli {
namespace {

// The option's text in the fan's code page. The error names the option, never its value.
std::string cp936Option(const ParsedOptions& options, const std::string& name) {
    const auto value = options.value(name);
    if (!value) {
        throw UsageError(name + " is required");
    }
    auto converted = utf8ToCp936(*value);
    if (!converted) {
        throw UsageError(name + " holds characters the fan cannot store");
    }
    return std::move(*converted);
}

} // namespace

const std::string_view wifiUsage = "wifi --password CURRENT --new-name NAME --new-password PW [--confirm PW]";

int runWifi(CliContext& context, const std::vector<std::string>& args) {
    const auto options = parseOptions(
        args, {{"--password", true}, {"--new-name", true}, {"--new-password", true}, {"--confirm", true}});
    if (!options.positionals().empty()) {
        throw UsageError("wifi takes only options");
    }
    const std::string typedPassword = cp936Option(options, "--password");
    const std::string newName = cp936Option(options, "--new-name");
    const std::string newPassword = cp936Option(options, "--new-password");
    const std::string confirmation =
        options.has("--confirm") ? cp936Option(options, "--confirm") : newPassword;

    // What the connection thread writes is declared before the session, which stops that thread.
    bool checkFailed = false;
    std::mutex mutex;
    std::condition_variable done;
    std::optional<LinkEvent> outcome;
    DeviceSession session(context);
    // The dialog, filled in the order a user would type.
    session.ui.setWifiEditor([&](std::string_view currentPassword) -> std::optional<WifiSettings> {
        WifiDialogModel dialog{std::string(currentPassword)};
        dialog.currentPasswordChanged(typedPassword);
        dialog.newNameChanged(newName);
        dialog.newPasswordChanged(newPassword, confirmation);
        dialog.confirmationChanged(newPassword, confirmation);
        if (const auto refusal = dialog.apply()) {
            session.ui.message(*refusal);
            checkFailed = true;
            return std::nullopt;
        }
        return dialog.settings();
    });
    session.connection.setObserver([&](LinkEvent event) {
        if (event == LinkEvent::wifiApplied || event == LinkEvent::wifiCancelled ||
            event == LinkEvent::wifiSendFailed) {
            std::lock_guard lock(mutex);
            outcome = event;
            done.notify_all();
        }
    });
    if (!session.connect() || !session.connection.sendControlFrame(Bytes{wifiPasswordLetter})) {
        return exit_code::unreachable;
    }
    std::unique_lock lock(mutex);
    if (!done.wait_for(lock, DeviceSession::waitLimit, [&] { return outcome.has_value(); })) {
        lock.unlock();
        session.ui.message("The fan did not answer the request for its Wi-Fi settings.");
        return exit_code::unreachable;
    }
    switch (*outcome) {
    case LinkEvent::wifiApplied:
        return exit_code::ok;
    case LinkEvent::wifiCancelled:
        return checkFailed ? exit_code::wifiCheck : exit_code::unreachable;
    default:
        return exit_code::unreachable;
    }
}

} // namespace talveros::cli
