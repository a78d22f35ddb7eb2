#pragma once
// The DialogService of the real program: Qt message boxes with an OK button (and one more where an action
// is offered), the Wi-Fi settings dialog, non-native open-file dialogs and the decode options dialog, each
// opened window-modal with open() over the main window and answered through its finished signal. The dialogs'
// own refusals ("Password mistake!", ...) open the same way, so no box ever runs a nested event loop.
// A message box is dialog-typed (a close button, no minimise or maximise), at least as wide as its
// title, and stands on the newest box already open over the same window, which gives it the keyboard.
#include "ui/dialog_service.h"
#include "ui/message_sink.h"

namespace talveros {

// The narrowest a message box may be: its title whole in a window manager's title bar, with room
// for the bar's icon and close button.
int messageBoxMinimumWidth(const QWidget& box);

class WidgetDialogService final : public DialogService {
public:
    WidgetDialogService() : dialogMessages_(*this) {}

    void showMessage(QWidget* parent, const QString& text, std::function<void()> done) override;
    void withdrawMessage(QWidget* parent, const QString& text) override;
    void offerAction(QWidget* parent, const QString& text, const QString& action,
                     std::function<void(bool)> done) override;
    void offerHeldAction(QWidget* parent, const QString& text, const QString& action, bool shown,
                         std::function<void(bool)> done) override;
    void showHeldAction(QWidget* parent, const QString& text, bool shown) override;
    void offerActions(QWidget* parent, const QString& text, const QStringList& actions,
                      std::function<void(int)> done) override;
    void askToConfirmWithOptOut(QWidget* parent, const QString& text, const QString& confirm,
                                const QString& optOut, std::function<void(bool, bool)> done) override;
    void runWifiDialog(QWidget* parent, const std::string& currentPassword,
                       std::function<void(std::optional<WifiSettings>)> done) override;
    void chooseFiles(QWidget* parent, const FileQuestion& question,
                     std::function<void(std::optional<QStringList>)> done) override;
    void editDecodeOptions(QWidget* parent, const DecodeOptions& options,
                           std::function<void(DecodeOptions)> done) override;
    void askBetween(QWidget* parent, const QString& text, const QString& act, const QString& keep,
                    std::function<void(bool)> done) override;

private:
    // A dialog's refusal: shown over the dialog, which stays open; nothing waits for it.
    class DialogMessages final : public MessageSink {
    public:
        explicit DialogMessages(WidgetDialogService& dialogs) : dialogs_(dialogs) {}
        void message(QWidget* parent, const QString& text) override {
            dialogs_.showMessage(parent, text, {});
        }

    private:
        WidgetDialogService& dialogs_;
    };

    DialogMessages dialogMessages_;
};

} // namespace talveros
