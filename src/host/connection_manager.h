#pragma once
// The control connection to the fan: a worker thread that connects whenever a connection is wanted,
// quietly retries while the fan is absent, hands every frame the fan sends to the report handling,
// and cleans up and tells the user when the link drops. Also the Connect and Disconnect buttons'
// logic and the one way every front end sends a control frame.
#include "host/device_reports.h"
#include "host/host_state.h"
#include "host/host_ui.h"
#include "protocol/control_frame_reader.h"
#include "protocol/stream.h"
#include "protocol/wire_log.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

namespace talveros {

// What happened on the connection thread, for front ends that follow the link (the CLI's status and
// watch). Reported on the connection thread after the state has been updated.
enum class LinkEvent { connected, listReport, wifiApplied, wifiCancelled, wifiSendFailed, lost };

class ConnectionManager {
public:
    using Connector = std::function<std::unique_ptr<Stream>(const std::string& host, int port,
                                                            std::chrono::milliseconds limit)>;
    using Observer = std::function<void(LinkEvent)>;

    static constexpr std::chrono::milliseconds connectWait{100};
    // While no connection is wanted the thread looks at the flags this often instead of spinning.
    static constexpr std::chrono::milliseconds idlePause{50};

    // TCP to the host and port of the state's settings. A send that makes no progress for 5 s fails,
    // so a fan that stops reading cannot freeze the caller.
    static Connector tcpConnector();

    ConnectionManager(HostState& state, HostUi& ui, WireLog wire = WireLog(),
                      Connector connector = tcpConnector());
    ~ConnectionManager();
    ConnectionManager(const ConnectionManager&) = delete;
    ConnectionManager& operator=(const ConnectionManager&) = delete;

    // Set before start().
    void setObserver(Observer observer) { observer_ = std::move(observer); }

    // Shows the not-connected row on an empty list and starts the connection thread; stop() (or the
    // destructor) ends and joins it. Stopping while connected closes the connection without a "Lost
    // connection!" message. A HostUi call the thread is in (a message box, the Wi-Fi dialog) has to return
    // before stop() can join it.
    void start();
    void stop();

    void onConnectButton();
    void onDisconnectButton();

    // Sends one control frame whole. Refused with the not-connected message when there is no
    // connection; a send that fails shows the same message. True when every byte went out. From any
    // thread but the connection thread (a button's send) it gives up after callerSendLimit, so a fan
    // that stopped reading cannot hold the window; the connection thread's own sends keep the
    // stream's limit.
    bool sendControlFrame(ByteView payload);
    static constexpr std::chrono::milliseconds callerSendLimit{250};

    // Wait (at most `limit`) until the connection is up, or until a list report has been handled on
    // the current connection (a rejected one does not count). True when it happened.
    bool waitForConnection(std::chrono::milliseconds limit);
    bool waitForListReport(std::chrono::milliseconds limit);

private:
    void connectionThreadMain(std::stop_token stop);
    std::unique_ptr<Stream> connectToDevice(const std::string& host, int port);
    void showConnected();
    void receiveReports(std::stop_token stop);
    void handleFrame(const ControlFrame& frame);
    void handleLoss(std::stop_token stop);
    // Waits until `until`, a stop request, or (when asked) a press of Connect.
    void pause(std::stop_token stop, std::chrono::steady_clock::time_point until, bool untilConnectWanted);
    void report(LinkEvent event);

    HostState& state_;
    HostUi& ui_;
    WireLog wire_;
    Connector connector_;
    Observer observer_;
    ControlFrameReader reader_; // connection thread only

    std::mutex streamMutex_; // guards stream_ and the moments `connected` changes with it
    std::shared_ptr<Stream> stream_;
    std::timed_mutex sendMutex_; // one frame at a time on the wire

    std::mutex progressMutex_;
    std::condition_variable_any progress_;
    std::uint64_t reportsOnConnection_ = 0;

    std::atomic<std::thread::id> connectionThreadId_{};
    std::jthread thread_;
};

} // namespace talveros
