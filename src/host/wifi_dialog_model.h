#pragma once
// The checks of the Wi-Fi settings dialog, without the widgets: each edit's change sets a flag and a
// state label, and Apply only reads the flags and refuses with exactly one message. The dialog binds
// its four edits to this; the CLI feeds it the values from its options. Texts are CP936 bytes and
// lengths are counted in bytes.
#include "protocol/translatable.h"
#include "protocol/wifi_settings.h"

#include <optional>
#include <string>
#include <string_view>

namespace talveros {

namespace wifi_text {
inline constexpr std::string_view correct = TALVEROS_TEXT("talveros", "Correct");
inline constexpr std::string_view incorrect = TALVEROS_TEXT("talveros", "Incorrect");
inline constexpr std::string_view lengthHint = TALVEROS_TEXT("talveros", "8-16 characters");
inline constexpr std::string_view passwordMistake = TALVEROS_TEXT("talveros", "Password mistake!");
inline constexpr std::string_view nameLengthError = TALVEROS_TEXT("talveros", "Wi-Fi name length error!");
inline constexpr std::string_view passwordLengthError =
    TALVEROS_TEXT("talveros", "Wi-Fi password length error!");
inline constexpr std::string_view confirmationError =
    TALVEROS_TEXT("talveros", "Wi-Fi password confirmation error!");
} // namespace wifi_text

class WifiDialogModel {
public:
    static constexpr std::size_t minLength = 8;
    static constexpr std::size_t maxLength = 16;

    explicit WifiDialogModel(std::string currentPassword) : currentPassword_(std::move(currentPassword)) {}

    // The edit of the current password changed.
    void currentPasswordChanged(std::string_view typed);
    void newNameChanged(std::string_view name);
    // The new password changed; the confirmation is checked again against it (its text as it is).
    void newPasswordChanged(std::string_view password, std::string_view confirmation);
    void confirmationChanged(std::string_view password, std::string_view confirmation);

    // Apply: nullopt when accepted (the settings are then in settings()); otherwise the one message
    // to show, the first of: password, name length, password length, confirmation.
    std::optional<std::string_view> apply();

    bool accepted() const { return accepted_; }
    WifiSettings settings() const { return {newName_, newPassword_}; }

    std::string_view passwordLabel() const { return passwordOk_ ? wifi_text::correct : wifi_text::incorrect; }
    std::string_view nameLabel() const { return nameOk_ ? wifi_text::correct : wifi_text::lengthHint; }
    std::string_view newPasswordLabel() const {
        return newPasswordOk_ ? wifi_text::correct : wifi_text::lengthHint;
    }
    std::string_view confirmationLabel() const {
        return confirmOk_ ? wifi_text::correct : wifi_text::incorrect;
    }

private:
    static bool lengthOk(std::string_view text) {
        return text.size() >= minLength && text.size() <= maxLength;
    }

    std::string currentPassword_;
    std::string newName_;
    std::string newPassword_;
    std::string confirmPassword_;
    bool accepted_ = false;
    bool passwordOk_ = false;
    bool nameOk_ = false;
    bool newPasswordOk_ = false;
    bool confirmOk_ = false;
};

} // namespace talveros
