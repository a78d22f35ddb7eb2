#pragma once
// What the host's workers need from whoever shows them: the main window, the CLI and test doubles
// implement it. The window carries each call to its UI thread; message() blocks the calling worker
// until the user has dismissed the box, exactly where the worker is meant to wait. What changed (the
// link, the list, the status line, the fan model) a front end learns from HostSession's observers.
//
// Threads: message() and editWifi() come from the connection thread's serving helper, the thread that
// waits for the user while the connection thread goes on writing what the buttons send; message()
// also from the thread that pressed a button (onConnectButton, onDisconnectButton, sendControlFrame,
// applyPlayTime call it from the UI thread itself: an adapter runs such a call directly, since a
// blocking hand-over to its own thread would deadlock). notice() and withdrawNotice() come from the
// connection thread and do not wait. message() and editWifi() block their caller; under a HostSession
// they wait through its PortGate, so close() releases them.
#include "protocol/wifi_settings.h"

#include <optional>
#include <string_view>

namespace talveros {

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
};

} // namespace talveros
