#pragma once
// The texts of the window and its dialogs that no core module holds: the about box, the system-menu
// entry that opens it, the dialogs' captions and the title of message boxes. UTF-8.
#include "host/host_texts.h"

#include <string_view>

namespace talveros::ui_text {

inline constexpr std::string_view messageTitle = "TALVEROS";

// The system-menu entry of the main window ("About TALVEROS"; & marks the access key).
inline constexpr std::string_view aboutMenuEntry = "关于 TALVEROS(&A)...";
inline constexpr std::string_view aboutCaption = "关于 TALVEROS";      // About TALVEROS
inline constexpr std::string_view aboutVersion = "TALVEROS，版本 1.0"; // TALVEROS, version 1.0
inline constexpr std::string_view aboutOk = "确定";                    // OK

// The connect button's caption, which says whether the fan is connected.
inline constexpr std::string_view captionConnected = "Connected";
inline constexpr std::string_view captionUnconnected = "Unconnected";

// What a connected fan's empty list shows.
inline constexpr std::string_view emptyListHint =
    "No video on the fan yet.\n\nDecode a video with the decode button, or drop .BIN files here to "
    "upload them.";

// The question before "Format Disk" is sent, and its two buttons (the CLI asks it too).
inline constexpr std::string_view formatQuestion = text::formatQuestion;
inline constexpr std::string_view formatConfirm = text::formatConfirm;
inline constexpr std::string_view questionCancel = text::questionCancel;

inline constexpr std::string_view deviceTypeTitle = "Please select the device type";
inline constexpr std::string_view deviceTypesLabel = "Device types\xEF\xBC\x9A"; // full-width colon

inline constexpr std::string_view wifiTitle = "Revise WIFI information";
inline constexpr std::string_view wifiPasswordLabel = "Input password:";
inline constexpr std::string_view wifiNameLabel = "Inupt new name:";
inline constexpr std::string_view wifiNewPasswordLabel = "New password\xEF\xBC\x9A"; // full-width colon
inline constexpr std::string_view wifiConfirmLabel = "Confirm password\xEF\xBC\x9A"; // full-width colon
inline constexpr std::string_view wifiApply = "Apply";
inline constexpr std::string_view wifiCancel = "Cancle";
// The check box that shows the three password edits in the clear while it is ticked.
inline constexpr std::string_view wifiShowPasswords = "Show";

// The mode buttons of the decode options dialog.
inline constexpr std::string_view modeColorful = "Colorful";
inline constexpr std::string_view modeCommon = "Common";
inline constexpr std::string_view modeHighlight = "Highlight";

} // namespace talveros::ui_text
