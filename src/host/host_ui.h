#pragma once
// What the host's workers need from whoever shows them: the main window, the CLI and test doubles
// implement it. The window carries each call to its UI thread; message() blocks the calling worker
// until the user has dismissed the box, exactly where the worker is meant to wait.
//
// Threads: every method is called from the connection thread, and message() also from the thread
// that pressed a button (onConnectButton, onDisconnectButton, sendControlFrame, applyPlayTime call it
// from the UI thread itself: an adapter runs such a call directly, since a blocking hand-over to its
// own thread would deadlock). message() and editWifi() block their caller; the others do not, and
// must not wait for the UI thread. Under a HostSession, blocking calls wait through its PortGate, so
// close() releases them.
#include "protocol/wifi_settings.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace talveros {

// The main window's controls, by the ids of its dialog template: the workers name the buttons whose
// captions they set by these, and the window is laid out and found by the same values.
enum class ControlId : int {
    statusLine = -1, // the only unnamed label of the window
    decodeButton = 1000,
    connectButton = 1001,
    uploadButton = 1014,
    disconnectButton = 1021,
    videoList = 1023,
    wifiButton = 1057,
    playTimeEdit = 1084,
    applyButton = 1085,
    playTimeGroup = 1087,
    playTimeLabel = 1089,
    // The command buttons, each sending one letter.
    listLoopButton = 1052,
    lastOneButton = 1008,
    nextOneButton = 1009,
    playPauseButton = 1051,
    singleLoopButton = 1079,
    cwAdjustButton = 1069,
    ccwAdjustButton = 1070,
    onOffButton = 1066,
    brightnessUpButton = 1054,
    brightnessDownButton = 1053,
    clearCacheButton = 1037,
    formatDiskButton = 1038,
};

class HostUi {
public:
    virtual ~HostUi() = default;

    // A modal message with an OK button; returns when it is dismissed.
    virtual void message(std::string_view text) = 0;

    // A message the caller does not wait for: it stays up until the user dismisses it or
    // withdrawNotice() takes it back. A front end whose message() never blocks may leave both as
    // they are; this one shows it with message().
    virtual void notice(std::string_view text) { message(text); }
    // Closes the open notices with this text, as if dismissed; nothing when none is open.
    virtual void withdrawNotice(std::string_view text) { static_cast<void>(text); }

    // Runs the Wi-Fi settings dialog for a fan whose current password is `currentPassword` (CP936
    // bytes). The new name and password when the user applied valid settings, nullopt when cancelled.
    virtual std::optional<WifiSettings> editWifi(std::string_view currentPassword) = 0;

    virtual void setCaption(ControlId id, std::string_view text) = 0;

    // The one-line device state above the list.
    virtual void setStatusLine(std::string_view text) = 0;

    // The fan reported another device type than the one in force. Called before the mismatch message
    // is shown; under a HostSession the session puts the new model in force itself and tells its
    // observers (deviceChanged), so a front end needs nothing here.
    virtual void deviceTypeChanged(std::uint8_t deviceType) = 0;
};

} // namespace talveros
