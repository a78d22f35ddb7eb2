#pragma once
// The texts of the window and its dialogs that no core module holds: the about box, the system-menu
// entry that opens it, the dialogs' captions and the title of message boxes. UTF-8.
#include "host/host_texts.h"

#include "protocol/translatable.h"

#include <string_view>

namespace talveros::ui_text {

inline constexpr std::string_view messageTitle = TALVEROS_TEXT("talveros", "TALVEROS");

// The system-menu entry of the main window ("About TALVEROS"; & marks the access key).
inline constexpr std::string_view aboutMenuEntry = TALVEROS_TEXT("talveros", "关于 TALVEROS(&A)...");
inline constexpr std::string_view aboutCaption = TALVEROS_TEXT("talveros", "关于 TALVEROS"); // About TALVEROS
inline constexpr std::string_view aboutVersion =
    TALVEROS_TEXT("talveros", "TALVEROS，版本 1.0");                           // TALVEROS, version 1.0
inline constexpr std::string_view aboutOk = TALVEROS_TEXT("talveros", "确定"); // OK

// The connect button's caption, which says whether the fan is connected.
inline constexpr std::string_view captionConnected = TALVEROS_TEXT("talveros", "Connected");
inline constexpr std::string_view captionUnconnected = TALVEROS_TEXT("talveros", "Unconnected");

// What a connected fan's empty list shows.
inline constexpr std::string_view emptyListHint = TALVEROS_TEXT(
    "talveros", "No video on the fan yet.\n\nDecode a video with the decode button, drop .BIN files "
                "here to upload them, or drop pictures to make a video of them.");

// The question before "Format Disk" is sent, and its two buttons (the CLI asks it too).
inline constexpr std::string_view formatQuestion = text::formatQuestion;
inline constexpr std::string_view formatConfirm = text::formatConfirm;
inline constexpr std::string_view questionCancel = text::questionCancel;

inline constexpr std::string_view deviceTypeTitle =
    TALVEROS_TEXT("talveros", "Please select the device type");
inline constexpr std::string_view deviceTypesLabel =
    TALVEROS_TEXT("talveros", "Device types："); // full-width colon

inline constexpr std::string_view wifiTitle = TALVEROS_TEXT("talveros", "Revise WIFI information");
inline constexpr std::string_view wifiPasswordLabel = TALVEROS_TEXT("talveros", "Input password:");
inline constexpr std::string_view wifiNameLabel = TALVEROS_TEXT("talveros", "Inupt new name:");
inline constexpr std::string_view wifiNewPasswordLabel =
    TALVEROS_TEXT("talveros", "New password："); // full-width colon
inline constexpr std::string_view wifiConfirmLabel =
    TALVEROS_TEXT("talveros", "Confirm password："); // full-width colon
inline constexpr std::string_view wifiApply = TALVEROS_TEXT("talveros", "Apply");
inline constexpr std::string_view wifiCancel = TALVEROS_TEXT("talveros", "Cancle");
// The check box that shows the three password edits in the clear while it is ticked.
inline constexpr std::string_view wifiShowPasswords = TALVEROS_TEXT("talveros", "Show");

// The mode buttons of the decode options dialog.
inline constexpr std::string_view modeColorful = TALVEROS_TEXT("talveros", "Colorful");
inline constexpr std::string_view modeCommon = TALVEROS_TEXT("talveros", "Common");
inline constexpr std::string_view modeHighlight = TALVEROS_TEXT("talveros", "Highlight");

} // namespace talveros::ui_text
