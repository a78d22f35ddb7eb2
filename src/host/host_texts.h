#pragma once
// The texts the host shows to the user about the link, the list and the remote commands, exactly as
// the fan's users know them (their spelling included). Code and tests share them from here.
#include <string_view>

namespace talveros::text {

inline constexpr std::string_view notConnected = "Not connected to the device network,unable to operate!";
inline constexpr std::string_view lostConnection = "Lost connection!";
inline constexpr std::string_view connectedAlready = "Connected already!";
inline constexpr std::string_view unconnectedMessage = "Unconnected!";
// After Disconnect: nothing is tried until Connect is pressed (the box, the list's row, the status line).
inline constexpr std::string_view disconnected = "Disconnected. Press Connect to connect again.";
inline constexpr std::string_view disconnectedStatus = "Disconnected";

// The question before "Format Disk" is sent (it erases the card), and its two answers.
inline constexpr std::string_view formatQuestion =
    "Format the fan's card?\n\nEvery file on it is erased: all videos and their sound. This cannot be "
    "undone.";
inline constexpr std::string_view formatConfirm = "Format";
inline constexpr std::string_view questionCancel = "Cancel";

// Caption of the connect button.
inline constexpr std::string_view captionConnected = "Connected";
inline constexpr std::string_view captionUnconnected = "Unconnected";

// Status line while no list report has been shown.
inline constexpr std::string_view askingForConfig = "Asking for device config";
inline constexpr std::string_view failedToGetConfig = "Filed to get device config";

// Row 0 while there is no list: columns 2 and 3.
inline constexpr std::string_view rowNotConnectedNumber = "XX";
inline constexpr std::string_view rowNotConnectedText = "Trying to connect to the network of device...";
inline constexpr std::string_view rowWaitingNumber = "..";
inline constexpr std::string_view rowWaitingText =
    "Has been connected to the network of device,asking for video list...";

inline constexpr std::string_view deviceTypeSwitched =
    "The selected device type does not match the connected "
    "device type and has been switched to the connected "
    "device type.";
inline constexpr std::string_view wifiModified =
    "The config of WIFI has been modified successfully. Please reconnect the device to WIFI";

// Picture play time.
inline constexpr std::string_view playTimeRange = "5-30(S)!";
inline constexpr std::string_view succeed = "Succeed.";

// List cells.
inline constexpr std::string_view playing = "Playing";
inline constexpr std::string_view play = "Play";
inline constexpr std::string_view remove = "Delete";

} // namespace talveros::text
