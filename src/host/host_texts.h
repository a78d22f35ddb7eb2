#pragma once
// The texts the host shows to the user about the link, the list and the remote commands, exactly as
// the fan's users know them (their spelling included). Code and tests share them from here.
#include "protocol/translatable.h"

#include <string_view>

namespace talveros::text {

inline constexpr std::string_view notConnected =
    TALVEROS_TEXT("talveros", "Not connected to the device network,unable to operate!");
inline constexpr std::string_view lostConnection = TALVEROS_TEXT("talveros", "Lost connection!");
inline constexpr std::string_view connectedAlready = TALVEROS_TEXT("talveros", "Connected already!");
inline constexpr std::string_view unconnectedMessage = TALVEROS_TEXT("talveros", "Unconnected!");
// After Disconnect: nothing is tried until Connect is pressed (the box, the list's row, the status line).
inline constexpr std::string_view disconnected =
    TALVEROS_TEXT("talveros", "Disconnected. Press Connect to connect again.");
inline constexpr std::string_view disconnectedStatus = TALVEROS_TEXT("talveros", "Disconnected");

// The question before "Format Disk" is sent (it erases the card), and its two answers.
inline constexpr std::string_view formatQuestion = TALVEROS_TEXT(
    "talveros",
    "Format the fan's card?\n\nEvery file on it is erased: all videos and their sound. This cannot be "
    "undone.");
inline constexpr std::string_view formatConfirm = TALVEROS_TEXT("talveros", "Format");
inline constexpr std::string_view questionCancel = TALVEROS_TEXT("talveros", "Cancel");

// Status line while no list report has been shown.
inline constexpr std::string_view askingForConfig = TALVEROS_TEXT("talveros", "Asking for device config");
inline constexpr std::string_view failedToGetConfig = TALVEROS_TEXT("talveros", "Filed to get device config");

// Row 0 while there is no list: columns 2 and 3.
inline constexpr std::string_view rowNotConnectedNumber = TALVEROS_TEXT("talveros", "XX");
inline constexpr std::string_view rowNotConnectedText =
    TALVEROS_TEXT("talveros", "Trying to connect to the network of device...");
inline constexpr std::string_view rowWaitingNumber = TALVEROS_TEXT("talveros", "..");
inline constexpr std::string_view rowWaitingText =
    TALVEROS_TEXT("talveros", "Has been connected to the network of device,asking for video list...");

inline constexpr std::string_view deviceTypeSwitched =
    TALVEROS_TEXT("talveros", "The selected device type does not match the connected "
                              "device type and has been switched to the connected "
                              "device type.");
inline constexpr std::string_view wifiModified = TALVEROS_TEXT(
    "talveros", "The config of WIFI has been modified successfully. Please reconnect the device to WIFI");

// Picture play time.
inline constexpr std::string_view playTimeRange = TALVEROS_TEXT("talveros", "5-30(S)!");
inline constexpr std::string_view succeed = TALVEROS_TEXT("talveros", "Succeed.");

// List cells.
inline constexpr std::string_view playing = TALVEROS_TEXT("talveros", "Playing");
inline constexpr std::string_view play = TALVEROS_TEXT("talveros", "Play");
inline constexpr std::string_view remove = TALVEROS_TEXT("talveros", "Delete");

} // namespace talveros::text
