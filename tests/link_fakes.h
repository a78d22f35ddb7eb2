#pragma once
// Test doubles for the host's link: a HostUi that records what it is asked to show, and a Stream fed
// from memory that can hand its bytes out one at a time and fail on a chosen call.
#include "host/host_ui.h"
#include "protocol/stream.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace talveros::test {

class RecordingUi : public HostUi {
public:
    void message(std::string_view text) override {
        std::unique_lock lock(mutex_);
        messages_.emplace_back(text);
        changed_.notify_all();
        if (held_ && *held_ == text) {
            // Like a message box the user has not dismissed yet: the caller waits here.
            changed_.wait(lock, [&] { return !held_ || *held_ != text; });
        }
    }
    // Messages with `text` block their caller, as a box on screen does, until the returned guard is
    // released or destroyed (so a failing test cannot leave a worker blocked).
    class Hold {
    public:
        explicit Hold(RecordingUi& ui) : ui_(&ui) {}
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        ~Hold() { release(); }
        void release() {
            if (ui_ != nullptr) {
                std::lock_guard lock(ui_->mutex_);
                ui_->held_.reset();
                ui_->changed_.notify_all();
                ui_ = nullptr;
            }
        }

    private:
        RecordingUi* ui_;
    };
    [[nodiscard]] std::unique_ptr<Hold> hold(std::string_view text) {
        std::lock_guard lock(mutex_);
        held_ = std::string(text);
        return std::make_unique<Hold>(*this);
    }
    std::optional<WifiSettings> editWifi(std::string_view currentPassword) override {
        std::lock_guard lock(mutex_);
        wifiPasswordsShown_.emplace_back(currentPassword);
        return wifiAnswer_;
    }
    void withdrawNotice(std::string_view text) override {
        std::lock_guard lock(mutex_);
        withdrawn_.emplace_back(text);
    }
    std::vector<std::string> withdrawn() const {
        std::lock_guard lock(mutex_);
        return withdrawn_;
    }

    void answerWifi(std::optional<WifiSettings> answer) {
        std::lock_guard lock(mutex_);
        wifiAnswer_ = std::move(answer);
    }
    std::vector<std::string> messages() const {
        std::lock_guard lock(mutex_);
        return messages_;
    }
    std::vector<std::string> wifiPasswordsShown() const {
        std::lock_guard lock(mutex_);
        return wifiPasswordsShown_;
    }
    // Waits (generously) until `text` has been shown `times` times in all.
    bool waitForMessage(std::string_view text, std::size_t times = 1,
                        std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] {
            return static_cast<std::size_t>(std::count(messages_.begin(), messages_.end(), text)) >= times;
        });
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> messages_;
    std::vector<std::string> withdrawn_; // notices taken back
    std::vector<std::string> wifiPasswordsShown_;
    std::optional<WifiSettings> wifiAnswer_;
    std::optional<std::string> held_;
};

// A stream whose incoming bytes the test pushes. receive() blocks until bytes arrive, the test
// closes the stream, or shutdown() is called.
class MemoryStream : public Stream {
public:
    struct Options {
        bool oneByteReads = false; // every receive hands out a single byte
        int failOnCall = 0;        // the N-th call of sendAll or receive fails (0: never)
        int failOnSend = 0;        // the N-th call of sendAll fails (0: never); reads do not count
        bool deaf = false;         // sendSome never finds room (a fan that stopped reading)
    };
    MemoryStream() = default;
    explicit MemoryStream(Options options) : options_(options) {}

    void push(ByteView bytes) {
        std::lock_guard lock(mutex_);
        incoming_.insert(incoming_.end(), bytes.begin(), bytes.end());
        changed_.notify_all();
    }
    // The peer closes: receive returns 0 once the bytes are read.
    void closeFromPeer() {
        std::lock_guard lock(mutex_);
        peerClosed_ = true;
        changed_.notify_all();
    }
    Bytes sent() const {
        std::lock_guard lock(mutex_);
        return sent_;
    }
    bool wasShutDown() const {
        std::lock_guard lock(mutex_);
        return shutDown_;
    }

    bool sendAll(ByteView bytes) override {
        std::lock_guard lock(mutex_);
        const bool sendFails = ++sends_ == options_.failOnSend;
        if (failsNow() || sendFails || shutDown_) {
            return false;
        }
        sent_.insert(sent_.end(), bytes.begin(), bytes.end());
        return true;
    }
    long receive(std::span<std::uint8_t> buffer) override {
        std::unique_lock lock(mutex_);
        if (failsNow()) {
            return -1;
        }
        changed_.wait(lock, [&] { return shutDown_ || peerClosed_ || !incoming_.empty(); });
        if (shutDown_) {
            return -1;
        }
        if (incoming_.empty()) {
            return 0;
        }
        const std::size_t n =
            std::min({buffer.size(), incoming_.size(), options_.oneByteReads ? 1 : buffer.size()});
        std::copy_n(incoming_.begin(), n, buffer.begin());
        incoming_.erase(incoming_.begin(), incoming_.begin() + static_cast<std::ptrdiff_t>(n));
        return static_cast<long>(n);
    }
    long receiveFor(std::span<std::uint8_t> buffer, std::chrono::milliseconds) override {
        return receive(buffer);
    }
    void shutdown() override {
        std::lock_guard lock(mutex_);
        shutDown_ = true;
        changed_.notify_all();
    }
    // Room to send is always there; a read is due once bytes are in, the peer closed, the stream was
    // shut down or the next read is the one that fails.
    Readiness waitReady(bool reading, bool writing, std::chrono::milliseconds limit) override {
        std::unique_lock lock(mutex_);
        const auto readable = [&] {
            return reading &&
                   (shutDown_ || peerClosed_ || !incoming_.empty() || calls_ + 1 == options_.failOnCall);
        };
        const bool writable = writing && !options_.deaf;
        if (!writable) {
            changed_.wait_for(lock, limit, [&] { return woken_ || readable(); });
        }
        woken_ = false;
        return {readable(), writable};
    }
    long sendSome(ByteView bytes) override {
        if (options_.deaf) {
            std::lock_guard lock(mutex_);
            return shutDown_ ? -1 : 0;
        }
        return sendAll(bytes) ? static_cast<long>(bytes.size()) : -1;
    }
    void wake() override {
        std::lock_guard lock(mutex_);
        woken_ = true;
        changed_.notify_all();
    }

private:
    bool failsNow() { return ++calls_ == options_.failOnCall; }

    Options options_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::uint8_t> incoming_;
    Bytes sent_;
    int calls_ = 0;
    int sends_ = 0;
    bool peerClosed_ = false;
    bool shutDown_ = false;
    bool woken_ = false;
};

// A stream that its owner (a connection manager, a session) holds while the test keeps a handle on
// the same MemoryStream.
struct SharedStream final : Stream {
    explicit SharedStream(std::shared_ptr<MemoryStream> s) : stream(std::move(s)) {}
    bool sendAll(ByteView bytes) override { return stream->sendAll(bytes); }
    long receive(std::span<std::uint8_t> b) override { return stream->receive(b); }
    long receiveFor(std::span<std::uint8_t> b, std::chrono::milliseconds l) override {
        return stream->receiveFor(b, l);
    }
    void shutdown() override { stream->shutdown(); }
    Readiness waitReady(bool reading, bool writing, std::chrono::milliseconds limit) override {
        return stream->waitReady(reading, writing, limit);
    }
    long sendSome(ByteView bytes) override { return stream->sendSome(bytes); }
    void wake() override { stream->wake(); }
    std::shared_ptr<MemoryStream> stream;
};

// A connector (ConnectionManager::Connector's shape) that hands out `fan` once: after that first
// connection the fan is away.
inline auto connectOnce(std::shared_ptr<MemoryStream> fan) {
    return [fan = std::move(fan), handedOut = std::make_shared<std::atomic<bool>>(false)](
               const std::string&, int, std::chrono::milliseconds) -> std::unique_ptr<Stream> {
        if (handedOut->exchange(true)) {
            return nullptr;
        }
        return std::make_unique<SharedStream>(fan);
    };
}

} // namespace talveros::test
