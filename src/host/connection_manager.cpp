#include "host/connection_manager.h"

#include "host/host_texts.h"
#include "protocol/frame_codec.h"
#include "protocol/list_report.h"
#include "protocol/tcp_stream.h"
#include "protocol/wifi_settings.h"

#include <algorithm>
#include <array>
#include <thread>

namespace talveros {

ConnectionManager::Connector ConnectionManager::tcpConnector() {
    return [](const std::string& host, int port, std::chrono::milliseconds limit) -> std::unique_ptr<Stream> {
        auto stream = TcpStream::connect(host, port, limit);
        if (stream) {
            // A fan that went away unseen (switched off, out of range) ends the connection here too.
            stream->setKeepAlive(std::chrono::seconds(5), std::chrono::seconds(2), 3);
        }
        return stream;
    };
}

// The report handling's side of HostUi: a call that waits for the user (a box, the Wi-Fi dialog) is
// made while the connection thread goes on writing what the buttons send; the rest go straight on.
class ConnectionManager::ServingUi final : public HostUi {
public:
    explicit ServingUi(ConnectionManager& manager) : manager_(manager) {}

    void message(std::string_view text) override {
        manager_.whileServing([&] { manager_.ui_.message(text); });
    }
    std::optional<WifiSettings> editWifi(std::string_view currentPassword) override {
        std::optional<WifiSettings> settings;
        manager_.whileServing([&] { settings = manager_.ui_.editWifi(currentPassword); });
        return settings;
    }
    void notice(std::string_view text) override { manager_.ui_.notice(text); }
    void withdrawNotice(std::string_view text) override { manager_.ui_.withdrawNotice(text); }

private:
    ConnectionManager& manager_;
};

ConnectionManager::ConnectionManager(HostState& state, HostUi& ui, WireLog wire, Connector connector,
                                     Clock& clock)
    : state_(state), ui_(ui), wire_(wire), connector_(std::move(connector)), clock_(clock),
      servingUi_(std::make_unique<ServingUi>(*this)), outgoing_(clock, outgoingLimit, sendStallLimit, wire),
      retryPause_(clock) {}

ConnectionManager::~ConnectionManager() {
    stop();
}

void ConnectionManager::start() {
    if (state_.videoList.rowCount() == 0) {
        // What the window shows before the first attempt.
        state_.videoList.showStatusRow(text::rowNotConnectedNumber, text::rowNotConnectedText);
    }
    if (!thread_.joinable()) {
        thread_ = std::jthread([this](std::stop_token stop) { connectionThreadMain(stop); });
    }
}

void ConnectionManager::stop() {
    if (!thread_.joinable()) {
        return;
    }
    thread_.request_stop();
    {
        std::lock_guard lock(streamMutex_);
        if (stream_) {
            stream_->shutdown();
        }
    }
    progress_.notify_all();
    thread_.join();
}

void ConnectionManager::report(LinkEvent event) {
    if (observer_) {
        observer_(event);
    }
}

void ConnectionManager::pause(std::stop_token stop, Clock::time_point until, bool untilConnectWanted) {
    std::unique_lock lock(progressMutex_);
    clock_.waitUntil(progress_, lock, stop, until,
                     [&] { return untilConnectWanted && state_.connectWanted.load(); });
}

void ConnectionManager::pauseBeforeAttempt(std::stop_token stop) {
    std::unique_lock lock(progressMutex_);
    clock_.waitUntil(progress_, lock, stop, nextAttempt_, [&] { return retryNow_ || !state_.connectWanted; });
    if (retryNow_) {
        retryPause_.reset();
        retryNow_ = false;
    }
}

std::unique_ptr<Stream> ConnectionManager::connectToDevice(const std::string& host, int port) {
    return connector_(host, port, connectWait);
}

void ConnectionManager::connectionThreadMain(std::stop_token stop) {
    while (!stop.stop_requested()) {
        if (state_.connectWanted) {
            if (state_.connected) {
                receiveReports(stop);
                continue;
            }
            pauseBeforeAttempt(stop);
            if (stop.stop_requested() || !state_.connectWanted) {
                continue;
            }
            std::shared_ptr<Stream> stream =
                connectToDevice(state_.settings.deviceHost, state_.settings.controlPort);
            bool madeIt = false;
            if (stream) {
                std::lock_guard lock(streamMutex_);
                // Disconnect or stop may have come while the attempt ran.
                if (state_.connectWanted && !stop.stop_requested()) {
                    // The greeting goes first; a failure to write it shows as a loss. The queue is
                    // open before a sender can see the connection.
                    outgoing_.open(controlGreeting());
                    stream_ = stream;
                    state_.connected = true;
                    madeIt = true;
                }
            }
            if (madeIt) {
                wire_.log("sent greeting", controlGreeting());
                showConnected();
            } else {
                stream.reset();
                nextAttempt_ = retryPause_.nextAttempt();
            }
        }
        receiveReports(stop);
        if (!state_.connectWanted && !state_.connected) {
            pause(stop, clock_.now() + idlePause, true);
        }
    }
}

void ConnectionManager::showConnected() {
    reader_.reset();
    state_.lastReport.clear();
    state_.setStatusLine(std::string(text::askingForConfig));
    state_.videoList.showStatusRow(text::rowWaitingNumber, text::rowWaitingText);
    report(LinkEvent::connected);
    {
        std::lock_guard lock(progressMutex_);
        reportsOnConnection_ = 0;
    }
    progress_.notify_all();
}

void ConnectionManager::receiveReports(std::stop_token stop) {
    // Decided by the connection itself, not the flag: a Disconnect that comes between the connect and
    // this point has cleared `connected` already, and its connection still needs the loss handling.
    std::shared_ptr<Stream> stream;
    {
        std::lock_guard lock(streamMutex_);
        stream = stream_;
    }
    if (!stream) {
        if (state_.videoList.rowCount() != 1) {
            showNotConnectedRow();
        }
        return;
    }
    retryPause_.linkBegan();
    const auto silenceLimit = std::max(state_.settings.silenceLimit, std::chrono::milliseconds(1));
    auto heard = clock_.now(); // the fan's last byte
    std::array<std::uint8_t, controlReceiveLimit> buffer;
    serving_ = stream.get();
    linkFailed_ = false;
    for (;;) {
        const auto turn = outgoing_.pump(*stream, true, heard + silenceLimit);
        if (turn.failed) {
            break; // a failed write, or a fan that has taken no byte of a waiting frame for the stall limit
        }
        if (turn.readable) {
            const long n = stream->receive(buffer);
            if (n <= 0) {
                break;
            }
            heard = clock_.now();
            // TCP may split a frame over reads or join several into one: reassemble, then handle each.
            reader_.feed(ByteView(buffer.data(), static_cast<std::size_t>(n)));
            while (auto frame = reader_.next()) {
                handleFrame(*frame);
            }
            if (linkFailed_) {
                break;
            }
            continue;
        }
        // Nothing to read: a fan that has said nothing for the limit is gone.
        if (clock_.now() - heard >= silenceLimit) {
            break;
        }
    }
    serving_ = nullptr;
    handleLoss(stop);
}

void ConnectionManager::whileServing(const std::function<void()>& call) {
    Stream* stream = serving_;
    if (stream == nullptr) {
        call();
        return;
    }
    std::atomic<bool> done{false};
    std::jthread helper([&] {
        call();
        done = true;
        stream->wake();
    });
    while (!done) {
        // Once the link has failed nothing more is written; it is dropped once the user has answered.
        if (outgoing_.pump(*stream, false, clock_.now() + servingTurn, !linkFailed_).failed) {
            linkFailed_ = true;
        }
    }
}

bool ConnectionManager::flushQueued() {
    Stream* stream = serving_;
    if (stream == nullptr) {
        return true;
    }
    while (!linkFailed_ && outgoing_.waiting()) {
        if (outgoing_.pump(*stream, false, clock_.now() + servingTurn).failed) {
            linkFailed_ = true;
        }
    }
    return !linkFailed_;
}

void ConnectionManager::handleFrame(const ControlFrame& frame) {
    if (wire_.enabled()) {
        Bytes payload{frame.typeLetter};
        payload.insert(payload.end(), frame.data.begin(), frame.data.end());
        if (const auto whole = encodeControlFrame(payload, maxReportPayload)) {
            wire_.logControlFrame("received", *whole);
        }
    }
    if (frame.typeLetter == listReportLetter) {
        if (!handleListReport(state_, *servingUi_, frame.data, modelReported_)) {
            return; // a rejected report is no report: nobody waiting for one may take it as one
        }
        // The fan is back: a "Lost connection!" still on screen goes by itself.
        if (lossTold_.exchange(false)) {
            ui_.withdrawNotice(text::lostConnection);
        }
        // Observers first, so whoever waits for the report finds what they took from it.
        report(LinkEvent::listReport);
        {
            std::lock_guard lock(progressMutex_);
            ++reportsOnConnection_;
        }
        progress_.notify_all();
    } else if (frame.typeLetter == wifiPasswordLetter) {
        const auto outcome = handleWifiPasswordReport(state_, *servingUi_, frame.data, [this](ByteView p) {
            return sendControlFrame(p) && flushQueued();
        });
        report(outcome == WifiExchange::applied     ? LinkEvent::wifiApplied
               : outcome == WifiExchange::cancelled ? LinkEvent::wifiCancelled
                                                    : LinkEvent::wifiSendFailed);
    }
}

void ConnectionManager::handleLoss(std::stop_token stop) {
    {
        std::lock_guard lock(streamMutex_);
        if (stream_) {
            stream_->shutdown();
        }
        stream_.reset(); // the last owner closes it, once
        state_.connected = false;
        outgoing_.close(); // frames for this connection; the next one starts afresh
    }
    {
        std::lock_guard lock(progressMutex_);
        retryPause_.linkEnded(reportsOnConnection_ > 0);
        reportsOnConnection_ = 0;
    }
    progress_.notify_all();
    nextAttempt_ = retryPause_.nextAttempt();
    reader_.reset();
    state_.lastReport.clear();
    if (stop.stop_requested()) {
        return; // the program is ending, nobody is left to tell
    }
    if (!state_.connectWanted) {
        // The user's Disconnect: its own box says so; nothing is tried until Connect.
        showDisconnected();
        report(LinkEvent::lost);
        return;
    }
    state_.setStatusLine(std::string(text::failedToGetConfig));
    showNotConnectedRow();
    report(LinkEvent::lost);
    // Told once: a fan that takes each connection and drops it again is one loss until it reports.
    // The thread does not wait for the box: it goes on trying, and the box goes once the fan is back.
    if (!lossTold_.exchange(true)) {
        ui_.notice(text::lostConnection);
    }
}

void ConnectionManager::showNotConnectedRow() {
    state_.videoList.showStatusRow(text::rowNotConnectedNumber,
                                   state_.connectWanted ? text::rowNotConnectedText : text::disconnected);
}

void ConnectionManager::showDisconnected() {
    state_.setStatusLine(std::string(text::disconnectedStatus));
    showNotConnectedRow();
}

void ConnectionManager::onConnectButton() {
    if (state_.connected) {
        ui_.message(text::connectedAlready);
    } else if (!state_.connectWanted) {
        // Trying again from now on: the row says so until the fan answers.
        state_.connectWanted = true;
        showNotConnectedRow();
    }
    lossTold_ = false; // a loss after this press is news again
    {
        std::lock_guard lock(progressMutex_);
        state_.connectWanted = true;
        // Pressed while the thread waits between attempts: try now, and from the first pause on.
        retryNow_ = !state_.connected;
    }
    progress_.notify_all();
}

void ConnectionManager::onDisconnectButton() {
    state_.connectWanted = false;
    bool wasConnected = false;
    {
        std::lock_guard lock(streamMutex_);
        wasConnected = state_.connected;
        if (wasConnected) {
            // Wakes the connection thread's read; that thread closes the connection.
            if (stream_) {
                stream_->shutdown();
            }
            state_.connected = false;
        }
    }
    if (wasConnected) {
        // The connection thread's loss handling shows the row and the status line.
        ui_.message(text::disconnected);
    } else {
        showDisconnected();
        ui_.message(text::unconnectedMessage);
    }
}

bool ConnectionManager::sendControlFrame(ByteView payload) {
    if (!state_.connected) {
        ui_.message(text::notConnected);
        return false;
    }
    auto frame = encodeControlFrame(payload);
    if (!frame) {
        return false;
    }
    // Refused when the connection ended meanwhile (its queue is closed) or too much waits.
    if (!outgoing_.push(std::move(*frame))) {
        ui_.message(text::notConnected);
        return false;
    }
    std::shared_ptr<Stream> stream;
    {
        std::lock_guard lock(streamMutex_);
        stream = stream_;
    }
    if (stream) {
        stream->wake();
    }
    return true;
}

bool ConnectionManager::waitUntilSent(std::chrono::milliseconds limit) {
    return outgoing_.waitUntilWritten(limit);
}

bool ConnectionManager::waitForConnection(std::chrono::milliseconds limit) {
    std::unique_lock lock(progressMutex_);
    return progress_.wait_for(lock, limit, [&] { return state_.connected.load(); });
}

bool ConnectionManager::waitForListReport(std::chrono::milliseconds limit) {
    std::unique_lock lock(progressMutex_);
    return progress_.wait_for(lock, limit, [&] { return state_.connected && reportsOnConnection_ > 0; });
}

} // namespace talveros
