#include "cli/commands.h"
#include "cli/fan_link.h"
#include "cli/options.h"
#include "cli/secret_prompt.h"
#include "cli/stop_signals.h"
#include "host/wifi_dialog_model.h"
#include "protocol/text_codec.h"

#include <condition_variable>
#include <iostream>
#include <mutex>

namespace talveros::cli {
namespace {

// A text in the fan's code page. The error names what it is, never its value.
std::string cp936Text(const std::string& text, std::string_view what) {
    auto converted = utf8ToCp936(text);
    if (!converted) {
        throw UsageError(std::string(what) + " holds characters the fan cannot store");
    }
    return std::move(*converted);
}

struct Passwords {
    std::string current;
    std::string fresh;
    std::string confirmation;
};

// The current and the new password from standard input: one a line.
Passwords passwordsFromStdin() {
    std::string lines[2];
    for (auto& line : lines) {
        if (!std::getline(std::cin, line)) {
            throw UsageError(
                "--passwords-from-stdin wants two lines on standard input: the current password, "
                "then the new one");
        }
        if (line.ends_with('\r')) {
            line.pop_back();
        }
    }
    return {lines[0], lines[1], lines[1]};
}

} // namespace

int runWifi(CliContext& context, const ParsedOptions& options) {
    if (!options.positionals().empty()) {
        throw UsageError("wifi takes only options");
    }
    const auto name = options.value("--new-name");
    if (!name) {
        throw UsageError("--new-name is required");
    }
    const std::string newName = cp936Text(*name, "--new-name");
    const bool fromStdin = options.has("--passwords-from-stdin");
    if (fromStdin &&
        (options.has("--password") || options.has("--new-password") || options.has("--confirm"))) {
        throw UsageError(
            "--passwords-from-stdin takes the place of --password, --new-password and --confirm");
    }
    if (options.has("--confirm") && !options.has("--new-password")) {
        throw UsageError("--confirm goes with --new-password");
    }

    Passwords typed;
    if (fromStdin) {
        typed = passwordsFromStdin();
    } else {
        const auto current = options.value("--password");
        const auto fresh = options.value("--new-password");
        std::unique_ptr<SecretPrompt> prompt;
        if (!current || !fresh) {
            prompt = SecretPrompt::open(context.stop != nullptr ? context.stop->wakeFd() : -1);
            if (!prompt) {
                throw UsageError("no terminal to ask for the passwords on; give them on standard input "
                                 "(--passwords-from-stdin)");
            }
        }
        // Asked in the order the dialog shows them; Ctrl-C or the end of the input at any prompt ends it.
        const auto ask = [&](std::string_view question) -> std::optional<std::string> {
            return prompt->ask(question);
        };
        std::optional<std::string> answer = current ? current : ask("Current Wi-Fi password: ");
        if (answer) {
            typed.current = *answer;
            answer = fresh ? fresh : ask("New Wi-Fi password: ");
        }
        if (answer) {
            typed.fresh = *answer;
            answer = fresh ? options.value("--confirm").value_or(*fresh) : ask("Confirm the new password: ");
        }
        if (!answer) {
            if (prompt->interrupted()) {
                return exit_code::interrupted;
            }
            throw UsageError("the input ended before every password was typed");
        }
        typed.confirmation = *answer;
    }
    const std::string typedPassword = cp936Text(typed.current, "the current password");
    const std::string newPassword = cp936Text(typed.fresh, "the new password");
    const std::string confirmation = cp936Text(typed.confirmation, "the confirmation");

    // What the connection thread writes is declared before the session, which stops that thread.
    bool checkFailed = false;
    std::mutex mutex;
    std::condition_variable done;
    std::optional<LinkEvent> outcome;
    DeviceCommand command(context);
    FanLink& link = command.link;
    // The dialog, filled in the order a user would type.
    link.ui.setWifiEditor([&](std::string_view currentPassword) -> std::optional<WifiSettings> {
        WifiDialogModel dialog{std::string(currentPassword)};
        dialog.currentPasswordChanged(typedPassword);
        dialog.newNameChanged(newName);
        dialog.newPasswordChanged(newPassword, confirmation);
        dialog.confirmationChanged(newPassword, confirmation);
        if (const auto refusal = dialog.apply()) {
            link.ui.message(*refusal);
            checkFailed = true;
            return std::nullopt;
        }
        return dialog.settings();
    });
    link.onLinkEvent([&](LinkEvent event) {
        if (event == LinkEvent::wifiApplied || event == LinkEvent::wifiCancelled ||
            event == LinkEvent::wifiSendFailed) {
            std::lock_guard lock(mutex);
            outcome = event;
            done.notify_all();
        }
    });
    return command.run(DeviceCommand::Wait::connection, [&](FanLink&) {
        if (!link.session.requestWifiSettings()) {
            return exit_code::unreachable;
        }
        std::unique_lock lock(mutex);
        // A slice at a time, so that a stop signal ends the wait (the command then exits 128 + it).
        const auto until = std::chrono::steady_clock::now() + FanLink::waitLimit;
        while (!outcome && !link.stopped() && std::chrono::steady_clock::now() < until) {
            done.wait_for(lock, std::chrono::milliseconds(50));
        }
        if (!outcome) {
            lock.unlock();
            if (!link.stopped()) {
                link.ui.message("The fan did not answer the request for its Wi-Fi settings.");
            }
            return exit_code::unreachable;
        }
        switch (*outcome) {
        case LinkEvent::wifiApplied:
            return exit_code::ok; // the settings' frame has gone once run() returns ok
        case LinkEvent::wifiCancelled:
            return checkFailed ? exit_code::wifiCheck : exit_code::unreachable;
        default:
            return exit_code::unreachable;
        }
    });
}

} // namespace talveros::cli
