#pragma once
// The control connection to the fan: a worker thread that connects whenever a connection is wanted,
// quietly retries while the fan is absent (less and less often, see RetryPause), hands every frame
// the fan sends to the report handling, and cleans up and tells the user when the link drops or the
// fan falls silent. The same thread writes what the front ends send: they put whole frames on its
// queue and return at once. Also the Connect and Disconnect buttons' logic.
#include "host/clock.h"
#include "host/device_reports.h"
#include "host/host_state.h"
#include "host/host_ui.h"
#include "host/outgoing_frames.h"
#include "host/retry_pause.h"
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

    // A frame the fan has taken no byte of for this long ends the connection (a fan that stopped
    // reading); what is queued behind it is dropped with it.
    static constexpr std::chrono::milliseconds sendStallLimit{5000};
    // At most this many frames wait to be written; a send beyond it is refused as not connected.
    static constexpr std::size_t outgoingLimit = 256;

    // TCP to the host and port of the state's settings, with keep-alive probes.
    static Connector tcpConnector();

    // The silence limit, the stall limit and the pauses between attempts run on `clock`; the
    // limits callers give the waits below are real time.
    ConnectionManager(HostState& state, HostUi& ui, WireLog wire = WireLog(),
                      Connector connector = tcpConnector(), Clock& clock = steadyClock());
    ~ConnectionManager();
    ConnectionManager(const ConnectionManager&) = delete;
    ConnectionManager& operator=(const ConnectionManager&) = delete;

    // Set before start().
    void setObserver(Observer observer) { observer_ = std::move(observer); }
    // Who keeps the fan model: told of the model each list report names (device_reports.h).
    void setModelReported(ModelReported modelReported) { modelReported_ = std::move(modelReported); }

    // Shows the not-connected row on an empty list and starts the connection thread; stop() (or the
    // destructor) ends and joins it. Stopping while connected closes the connection without a "Lost
    // connection!" message. A HostUi call the thread is in (a message box, the Wi-Fi dialog) has to return
    // before stop() can join it.
    void start();
    void stop();

    void onConnectButton();
    void onDisconnectButton();

    // Puts one control frame on the connection's queue and returns at once; the connection thread
    // writes it whole, or drops the connection (the loss handling) when it cannot. Refused with the
    // not-connected message (false) when there is no connection or the queue is full.
    bool sendControlFrame(ByteView payload);
    // Waits (at most `limit`) until every frame queued so far has been handed to the system. False
    // when the connection they were queued on was lost first, or at the limit. For a program that
    // ends right after its command.
    bool waitUntilSent(std::chrono::milliseconds limit);

    // Wait (at most `limit`) until the connection is up, or until a list report has been handled on
    // the current connection (a rejected one does not count). True when it happened.
    bool waitForConnection(std::chrono::milliseconds limit);
    bool waitForListReport(std::chrono::milliseconds limit);

private:
    class ServingUi;

    // While the user is asked (or a frame is flushed) the thread looks this often whether the
    // helper has returned; the helper's return ends the wait at once as well.
    static constexpr std::chrono::milliseconds servingTurn{50};

    void connectionThreadMain(std::stop_token stop);
    std::unique_ptr<Stream> connectToDevice(const std::string& host, int port);
    void showConnected();
    // Row 0 while there is no connection: trying to connect, or (after Disconnect) waiting for Connect.
    void showNotConnectedRow();
    // After Disconnect: the status line and the row say that nothing is tried until Connect.
    void showDisconnected();
    void receiveReports(std::stop_token stop);
    void handleFrame(const ControlFrame& frame);
    void handleLoss(std::stop_token stop);
    // Runs `call` (one that waits for the user) on a helper thread while this thread goes on writing
    // the queue; reports wait until it has returned.
    void whileServing(const std::function<void()>& call);
    // Connection thread: writes every queued frame now (the stall limit applies); false when the
    // link failed on the way, so what follows a send (the Wi-Fi message) comes after its frame.
    bool flushQueued();
    // Waits until `until`, a stop request, or (when asked) a press of Connect.
    void pause(std::stop_token stop, Clock::time_point until, bool untilConnectWanted);
    // Waits out the pause before the next attempt; a press of Connect cuts it short.
    void pauseBeforeAttempt(std::stop_token stop);
    void report(LinkEvent event);

    HostState& state_;
    HostUi& ui_;
    WireLog wire_;
    Connector connector_;
    Clock& clock_;
    Observer observer_;
    ModelReported modelReported_;
    ControlFrameReader reader_; // connection thread only
    std::unique_ptr<ServingUi> servingUi_;
    Stream* serving_ = nullptr; // connection thread only: the stream receiveReports serves
    bool linkFailed_ = false;   // connection thread only: a write failed while the user was asked

    std::mutex streamMutex_; // guards stream_ and the moments `connected` changes with it
    std::shared_ptr<Stream> stream_;
    // Open while a connection is: the greeting goes first, and what is left at its end is dropped.
    OutgoingFrames outgoing_;

    // Connection thread only, but for the flag the Connect button sets.
    RetryPause retryPause_;
    Clock::time_point nextAttempt_{};
    bool retryNow_ = false; // guarded by progressMutex_
    // "Lost connection!" was shown and the fan has not reported since: further losses are not told
    // again, and the notice is taken back once the fan reports.
    std::atomic<bool> lossTold_{false};

    std::mutex progressMutex_;
    std::condition_variable_any progress_;
    std::uint64_t reportsOnConnection_ = 0;

    std::jthread thread_;
};

} // namespace talveros
