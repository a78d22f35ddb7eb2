#include "host/wifi_dialog_model.h"

namespace talveros {

void WifiDialogModel::currentPasswordChanged(std::string_view typed) {
    passwordOk_ = typed == currentPassword_;
}

void WifiDialogModel::newNameChanged(std::string_view name) {
    newName_ = name;
    nameOk_ = lengthOk(newName_);
}

void WifiDialogModel::newPasswordChanged(std::string_view password, std::string_view confirmation) {
    newPassword_ = password;
    newPasswordOk_ = lengthOk(newPassword_);
    confirmationChanged(password, confirmation);
}

void WifiDialogModel::confirmationChanged(std::string_view password, std::string_view confirmation) {
    newPassword_ = password;
    confirmPassword_ = confirmation;
    confirmOk_ = newPassword_ == confirmPassword_;
}

std::optional<std::string_view> WifiDialogModel::apply() {
    accepted_ = passwordOk_ && nameOk_ && newPasswordOk_ && confirmOk_;
    if (accepted_) {
        return std::nullopt;
    }
    if (!passwordOk_) {
        return wifi_text::passwordMistake;
    }
    if (!nameOk_) {
        return wifi_text::nameLengthError;
    }
    if (!newPasswordOk_) {
        return wifi_text::passwordLengthError;
    }
    return wifi_text::confirmationError;
}

} // namespace talveros
