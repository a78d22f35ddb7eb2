#include "ui/qt_host_ui.h"

#include "ui/fan_text.h"
#include "ui/ui_thread_call.h"

namespace talveros {

void showMessageAndWait(QObject& context, QPointer<QWidget> window, DialogService& dialogs,
                        const std::shared_ptr<PortGate>& gate, std::string_view text) {
    showMessageAndWait(context, std::move(window), dialogs, gate, translatedMessage(text));
}

void showMessageAndWait(QObject& context, QPointer<QWidget> window, DialogService& dialogs,
                        const std::shared_ptr<PortGate>& gate, const QString& shown) {
    if (onThreadOf(context)) {
        if (!gate->closed()) {
            dialogs.showMessage(window, shown, [] {});
        }
        return;
    }
    askAndWait<bool>(context, gate, [window, &dialogs, shown](std::function<void(bool)> answer) {
        dialogs.showMessage(window, shown, [answer] { answer(true); });
    });
}

QtHostUi::QtHostUi(QWidget& window, DialogService& dialogs, std::shared_ptr<PortGate> gate)
    : window_(&window), dialogs_(dialogs), gate_(std::move(gate)) {}

void QtHostUi::message(std::string_view text) {
    showMessageAndWait(*this, window_, dialogs_, gate_, text);
}

void QtHostUi::notice(std::string_view text) {
    post(*this, [this, shown = translatedMessage(text)] {
        if (!gate_->closed() && !(noticeFilter_ && noticeFilter_(shown))) {
            dialogs_.showMessage(window_, shown, [] {});
        }
    });
}

void QtHostUi::withdrawNotice(std::string_view text) {
    post(*this, [this, shown = translatedMessage(text)] {
        if (!gate_->closed()) {
            dialogs_.withdrawMessage(window_, shown);
        }
    });
}

std::optional<WifiSettings> QtHostUi::editWifi(std::string_view currentPassword) {
    if (onThreadOf(*this)) {
        return std::nullopt;
    }
    const std::string password(currentPassword);
    auto settings = askAndWait<std::optional<WifiSettings>>(
        *this, gate_, [this, password](std::function<void(std::optional<WifiSettings>)> answer) {
            dialogs_.runWifiDialog(window_, password, answer);
        });
    return settings ? std::move(*settings) : std::nullopt;
}

} // namespace talveros
