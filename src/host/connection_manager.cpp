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
    void setCaption(ControlId id, std::string_view text) override { manager_.ui_.setCaption(id, text); }
    void setStatusLine(std::string_view text) override { manager_.ui_.setStatusLine(text); }
    void deviceTypeChanged(std::uint8_t deviceType) override { manager_.ui_.deviceTypeChanged(deviceType); }

private:
    ConnectionManager& manager_;
};

ConnectionManager::ConnectionManager(HostState& state, HostUi& ui, WireLog wire, Connector connector)
    : state_(state), ui_(ui), wire_(wire), connector_(std::move(connector)),
      servingUi_(std::make_unique<ServingUi>(*this)) {}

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

void ConnectionManager::pause(std::stop_token stop, std::chrono::steady_clock::time_point until,
                              bool untilConnectWanted) {
    std::unique_lock lock(progressMutex_);
    progress_.wait_until(lock, stop, until,
                         [&] { return untilConnectWanted && state_.connectWanted.load(); });
}

void ConnectionManager::pauseBeforeAttempt(std::stop_token stop) {
    std::unique_lock lock(progressMutex_);
    progress_.wait_until(lock, stop, nextAttempt_, [&] { return retryNow_ || !state_.connectWanted; });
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
                ui_.setCaption(ControlId::connectButton, text::captionConnected);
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
                    stream_ = stream;
                    state_.connected = true;
                    madeIt = true;
                    // The greeting goes first; a failure to write it shows as a loss.
                    outgoing_.clear();
                    batch_.clear();
                    frontSent_ = 0;
                    const ByteView greeting = controlGreeting();
                    outgoing_.emplace_back(greeting.begin(), greeting.end());
                    pending_ = 1;
                    ++framesQueued_;
                }
            }
            if (madeIt) {
                wire_.log("sent greeting", controlGreeting());
                showConnected();
            } else {
                stream.reset();
                ui_.setCaption(ControlId::connectButton, text::captionUnconnected);
                nextAttempt_ = std::chrono::steady_clock::now() + retryPause_.next();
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
            showNotConnectedRow();
        }
        return;
    }
    using Clock = std::chrono::steady_clock;
    const auto began = Clock::now();
    const auto silenceLimit = std::max(state_.settings.silenceLimit, std::chrono::milliseconds(1));
    auto heard = began; // the fan's last byte
    auto wrote = began; // the last byte the fan took, while frames wait
    bool wasWriting = false;
    std::array<std::uint8_t, controlReceiveLimit> buffer;
    serving_ = stream.get();
    linkFailed_ = false;
    for (;;) {
        const bool writing = pending_ > 0;
        auto now = Clock::now();
        if (writing && !wasWriting) {
            wrote = now;
        }
        wasWriting = writing;
        auto until = heard + silenceLimit;
        if (writing) {
            until = std::min(until, wrote + sendStallLimit);
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - now);
        const auto ready = stream->waitReady(true, writing, std::max(left, std::chrono::milliseconds(1)));
        if (ready.writable) {
            const long taken = writeSome(*stream);
            if (taken < 0) {
                break;
            }
            if (taken > 0) {
                wrote = Clock::now();
            }
        }
        if (ready.readable) {
            const long n = stream->receive(buffer);
            if (n <= 0) {
                break;
            }
            heard = Clock::now();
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
        // Nothing to read: a fan that has said nothing for the limit is gone, and so is one that
        // has taken no byte of a waiting frame for the stall limit.
        now = Clock::now();
        if (now - heard >= silenceLimit || (wasWriting && now - wrote >= sendStallLimit)) {
            break;
        }
    }
    serving_ = nullptr;
    handleLoss(stop, began);
}

void ConnectionManager::whileServing(const std::function<void()>& call) {
    Stream* stream = serving_;
    if (stream == nullptr) {
        call();
        return;
    }
    using Clock = std::chrono::steady_clock;
    std::atomic<bool> done{false};
    std::jthread helper([&] {
        call();
        done = true;
        stream->wake();
    });
    auto wrote = Clock::now();
    bool wasWriting = false;
    while (!done) {
        const bool writing = !linkFailed_ && pending_ > 0;
        const auto now = Clock::now();
        if (writing && !wasWriting) {
            wrote = now;
        }
        wasWriting = writing;
        const auto ready = stream->waitReady(false, writing, std::chrono::milliseconds(50));
        if (ready.writable) {
            const long taken = writeSome(*stream);
            linkFailed_ = taken < 0;
            if (taken > 0) {
                wrote = Clock::now();
            }
        } else if (writing && Clock::now() - wrote >= sendStallLimit) {
            linkFailed_ = true; // dropped once the user has answered
        }
    }
}

bool ConnectionManager::flushQueued() {
    Stream* stream = serving_;
    if (stream == nullptr) {
        return true;
    }
    using Clock = std::chrono::steady_clock;
    auto wrote = Clock::now();
    while (!linkFailed_ && pending_ > 0) {
        const auto ready = stream->waitReady(false, true, std::chrono::milliseconds(50));
        if (ready.writable) {
            const long taken = writeSome(*stream);
            linkFailed_ = taken < 0;
            if (taken > 0) {
                wrote = Clock::now();
            }
        } else if (Clock::now() - wrote >= sendStallLimit) {
            linkFailed_ = true;
        }
    }
    return !linkFailed_;
}

long ConnectionManager::writeSome(Stream& stream) {
    if (batch_.empty()) {
        std::lock_guard lock(streamMutex_);
        batch_.swap(outgoing_);
    }
    if (batch_.empty()) {
        return 0;
    }
    const ByteView rest = ByteView(batch_.front()).subspan(frontSent_);
    const long n = stream.sendSome(rest);
    if (n <= 0) {
        return n;
    }
    frontSent_ += static_cast<std::size_t>(n);
    if (static_cast<std::size_t>(n) == rest.size()) {
        const ByteView greeting = controlGreeting();
        if (wire_.enabled() && !std::ranges::equal(batch_.front(), greeting)) {
            wire_.logControlFrame("sent", batch_.front());
        }
        batch_.pop_front();
        frontSent_ = 0;
        --pending_;
        ++framesWritten_;
        {
            std::lock_guard lock(progressMutex_); // so that waitUntilSent cannot miss the news
        }
        progress_.notify_all();
    }
    return n;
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
        if (!handleListReport(state_, *servingUi_, frame.data)) {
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

void ConnectionManager::handleLoss(std::stop_token stop, std::chrono::steady_clock::time_point began) {
    {
        std::lock_guard lock(streamMutex_);
        if (stream_) {
            stream_->shutdown();
        }
        stream_.reset(); // the last owner closes it, once
        state_.connected = false;
        framesDropped_ += outgoing_.size() + batch_.size();
        outgoing_.clear(); // frames for this connection; the next one starts afresh
        batch_.clear();
        pending_ = 0;
        frontSent_ = 0;
    }
    {
        std::lock_guard lock(progressMutex_);
        retryPause_.linkEnded(std::chrono::steady_clock::now() - began, reportsOnConnection_ > 0);
        reportsOnConnection_ = 0;
    }
    progress_.notify_all(); // waitUntilSent: what was queued on this connection is gone
    nextAttempt_ = std::chrono::steady_clock::now() + retryPause_.next();
    reader_.reset();
    state_.lastReport.clear();
    if (stop.stop_requested()) {
        return; // the program is ending, nobody is left to tell
    }
    ui_.setCaption(ControlId::connectButton, text::captionUnconnected);
    if (!state_.connectWanted) {
        // The user's Disconnect: its own box says so; nothing is tried until Connect.
        showDisconnected();
        report(LinkEvent::lost);
        return;
    }
    state_.setStatusLine(std::string(text::failedToGetConfig));
    ui_.setStatusLine(text::failedToGetConfig);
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
    ui_.setStatusLine(text::disconnectedStatus);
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
        ui_.setCaption(ControlId::connectButton, text::captionUnconnected);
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
    std::shared_ptr<Stream> stream;
    {
        std::lock_guard lock(streamMutex_);
        if (stream_ && state_.connected && pending_ < outgoingLimit) {
            outgoing_.push_back(std::move(*frame));
            ++pending_;
            ++framesQueued_;
            stream = stream_;
        }
    }
    if (!stream) {
        ui_.message(text::notConnected);
        return false;
    }
    stream->wake();
    return true;
}

bool ConnectionManager::waitUntilSent(std::chrono::milliseconds limit) {
    std::uint64_t target = 0;
    std::uint64_t dropped = 0;
    {
        std::lock_guard lock(streamMutex_);
        target = framesQueued_;
        dropped = framesDropped_;
    }
    bool lost = false;
    std::unique_lock lock(progressMutex_);
    const bool ended = progress_.wait_for(lock, limit, [&] {
        lost = framesDropped_ != dropped;
        return framesWritten_ + framesDropped_ >= target;
    });
    return ended && !lost;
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
