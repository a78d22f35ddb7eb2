#pragma once
// The Wi-Fi settings dialog: the fan's current password typed again, a new network name and a new
// password twice. Each edit's change runs its check (WifiDialogModel) and sets the state label
// beside it; "Apply" closes the dialog only when every check holds, else it shows the one refusal.
#include "host/wifi_dialog_model.h"
#include "ui/message_sink.h"

#include <QDialog>

#include <optional>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace talveros {

class WifiSettingsDialog : public QDialog {
    Q_OBJECT

public:
    // `currentPassword`: the password the fan reported, CP936 bytes.
    explicit WifiSettingsDialog(std::string currentPassword, MessageSink& messages,
                                QWidget* parent = nullptr);

    // True once the dialog was closed through a successful "Apply" (QDialog::accepted is a signal).
    bool applied() const { return model_.accepted(); }
    // The new name and password (CP936 bytes) after a successful "Apply", nullopt otherwise.
    std::optional<WifiSettings> wifiSettings() const;

private:
    void currentPasswordChanged();
    void newNameChanged();
    void newPasswordChanged();
    void confirmationChanged();
    void apply();
    void showPasswords(bool shown);

    WifiDialogModel model_;
    MessageSink& messages_;
    QLineEdit* currentPasswordEdit_;
    QLineEdit* newNameEdit_;
    QLineEdit* newPasswordEdit_;
    QLineEdit* confirmationEdit_;
    QLabel* passwordState_;
    QLabel* nameState_;
    QLabel* newPasswordState_;
    QLabel* confirmationState_;
    QCheckBox* showPasswords_;
};

} // namespace talveros
