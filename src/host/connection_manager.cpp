#include "host/connection_manager.h"

#include "host/host_texts.h"
#include "protocol/frame_codec.h"
#include "protocol/list_report.h"
#include "protocol/tcp_stream.h"
#include "protocol/wifi_settings.h"

#include <array>
#include <thread>

namespace talveros {

ConnectionManager::Connector ConnectionManager::tcpConnector() {
    return [](const std::string& host, int port, std::chrono::milliseconds limit) -> std::unique_ptr<Stream> {
        auto stream = TcpStream::connect(host, port, limit);
        if (stream) {
            stream->setSendStallLimit(std::chrono::seconds(5));
        }
        return stream;
    };
}

ConnectionManager::ConnectionManager(HostState& state, HostUi& ui, WireLog wire, Connector connector)
    : state_(state), ui_(ui), wire_(wire), connector_(std::move(connector)) {}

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
    thread_.join();
}

void ConnectionManager::report(LinkEvent event) {
    if (observer_) {
        observer_(event);
    }
}

void ConnectionManager::pause(std::stop_token stop, std::chrono::steady_clock::time_point until,
                              bool untilConnectWanted) {
    std::unique_lock lock(progressMutex_);
    progress_.wait_until(lock, stop, until,
                         [&] { return untilConnectWanted && state_.connectWanted.load(); });
}

std::unique_ptr<Stream> ConnectionManager::connectToDevice(const std::string& host, int port) {
    auto stream = connector_(host, port, connectWait);
    if (stream) {
        // A failed greeting is not fatal here: a dead link shows up as a failed read.
        wire_.log("sent greeting", controlGreeting());
        stream->sendAll(controlGreeting());
    }
    return stream;
}

void ConnectionManager::connectionThreadMain(std::stop_token stop) {
    connectionThreadId_ = std::this_thread::get_id();
    while (!stop.stop_requested()) {
        if (state_.connectWanted) {
            if (state_.connected) {
                ui_.setCaption(ControlId::connectButton, text::captionConnected);
                receiveReports(stop);
                continue;
            }
            const auto began = std::chrono::steady_clock::now();
            std::shared_ptr<Stream> stream =
                connectToDevice(state_.settings.deviceHost, state_.settings.controlPort);
            bool madeIt = false;
            if (stream) {
                std::lock_guard lock(streamMutex_);
                // Disconnect or stop may have come while the attempt ran.
                if (state_.connectWanted && !stop.stop_requested()) {
                    stream_ = stream;
                    state_.connected = true;
                    madeIt = true;
                }
            }
            if (madeIt) {
                showConnected();
            } else {
                stream.reset();
                ui_.setCaption(ControlId::connectButton, text::captionUnconnected);
                // A refused connection fails at once; keep the pace of one attempt per connect wait.
                pause(stop, began + connectWait, false);
            }
        }
        receiveReports(stop);
        if (!state_.connectWanted && !state_.connected) {
            pause(stop, std::chrono::steady_clock::now() + idlePause, true);
        }
    }
}

void ConnectionManager::showConnected() {
    reader_.reset();
    state_.lastReport.clear();
    state_.setStatusLine(std::string(text::askingForConfig));
    ui_.setStatusLine(text::askingForConfig);
    state_.videoList.showStatusRow(text::rowWaitingNumber, text::rowWaitingText);
    ui_.setCaption(ControlId::connectButton, text::captionConnected);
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
            state_.videoList.showStatusRow(text::rowNotConnectedNumber, text::rowNotConnectedText);
        }
        return;
    }
    std::array<std::uint8_t, controlReceiveLimit> buffer;
    for (;;) {
        const long n = stream->receive(buffer);
        if (n <= 0) {
            break;
        }
        // TCP may split a frame over reads or join several into one: reassemble, then handle each.
        reader_.feed(ByteView(buffer.data(), static_cast<std::size_t>(n)));
        while (auto frame = reader_.next()) {
            handleFrame(*frame);
        }
    }
    handleLoss(stop);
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
        if (!handleListReport(state_, ui_, frame.data)) {
            return; // a rejected report is no report: nobody waiting for one may take it as one
        }
        // Observers first, so whoever waits for the report finds what they took from it.
        report(LinkEvent::listReport);
        {
            std::lock_guard lock(progressMutex_);
            ++reportsOnConnection_;
        }
        progress_.notify_all();
    } else if (frame.typeLetter == wifiPasswordLetter) {
        const auto outcome = handleWifiPasswordReport(state_, ui_, frame.data,
                                                      [this](ByteView p) { return sendControlFrame(p); });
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
    }
    {
        std::lock_guard lock(progressMutex_);
        reportsOnConnection_ = 0;
    }
    reader_.reset();
    state_.lastReport.clear();
    if (stop.stop_requested()) {
        return; // the program is ending, nobody is left to tell
    }
    ui_.setCaption(ControlId::connectButton, text::captionUnconnected);
    state_.setStatusLine(std::string(text::failedToGetConfig));
    ui_.setStatusLine(text::failedToGetConfig);
    state_.videoList.showStatusRow(text::rowNotConnectedNumber, text::rowNotConnectedText);
    report(LinkEvent::lost);
    // The thread waits here until the user has seen it; only then is the next attempt made.
    ui_.message(text::lostConnection);
}

void ConnectionManager::onConnectButton() {
    if (state_.connected) {
        ui_.message(text::connectedAlready);
    }
    {
        std::lock_guard lock(progressMutex_);
        state_.connectWanted = true;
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
        ui_.setCaption(ControlId::connectButton, text::captionUnconnected);
        ui_.message(text::lostConnection);
    } else {
        ui_.message(text::unconnectedMessage);
    }
}

bool ConnectionManager::sendControlFrame(ByteView payload) {
    if (!state_.connected) {
        ui_.message(text::notConnected);
        return false;
    }
    const auto frame = encodeControlFrame(payload);
    if (!frame) {
        return false;
    }
    std::shared_ptr<Stream> stream;
    {
        std::lock_guard lock(streamMutex_);
        stream = stream_;
    }
    bool sent = false;
    if (stream) {
        if (std::this_thread::get_id() == connectionThreadId_.load()) {
            std::lock_guard lock(sendMutex_);
            wire_.logControlFrame("sent", *frame);
            sent = stream->sendAll(*frame);
        } else {
            // The lock and the send share the limit: the connection thread may be mid-send itself.
            const auto deadline = std::chrono::steady_clock::now() + callerSendLimit;
            std::unique_lock lock(sendMutex_, std::defer_lock);
            if (lock.try_lock_until(deadline)) {
                wire_.logControlFrame("sent", *frame);
                const auto left =
                    std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
                sent = left.count() > 0 && stream->sendAllWithin(*frame, left);
            }
        }
    }
    if (!sent) {
        ui_.message(text::notConnected);
    }
    return sent;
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
