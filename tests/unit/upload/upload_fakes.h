#pragma once
// In-memory doubles for the upload: a fan stream scripted reply by reply, and recorders for the list
// row and the user's side.
#include "protocol/frame_codec.h"
#include "protocol/stream.h"
#include "protocol/upload_reply.h"
#include "upload/upload_exchange.h"
#include "upload/upload_ports.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <future>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace talveros::test {

// One upload connection as the fan would answer it. The reply arrives in the given pieces; after
// them the fan either closes (receive gives 0), stays silent until the limit (gives -1), or with
// `waitsSilently` holds the receive until the host's limit passes or the stream is shut down.
struct FanScript {
    std::vector<Bytes> replyPieces;
    bool closesAfterReply = false;
    int failingSend = 0; // the n-th sendAll (1 = the greeting) fails; 0: none
    bool waitsSilently = false;
    // A fan that stops reading once it has taken this many bytes (greeting and name frame
    // included): the send that reaches it blocks until the stream is shut down, then fails.
    std::optional<std::size_t> stopsReadingAfter{};
    // Every send takes this long first (a slow link); a shutdown meanwhile makes it fail.
    std::chrono::milliseconds sendTime{0};
    // Only the first bytes are kept, for files of gigabytes.
    std::size_t keepsAtMost = std::numeric_limits<std::size_t>::max();
    // How the fan takes the end of what the host sent: Unconfirmed holds the host until its limit
    // passes (or the stream is shut down, which gives Interrupted).
    PeerEnd atEnd = PeerEnd::Confirmed;
};

inline FanScript replyingFan(std::uint8_t status = 0, std::uint8_t response = 0) {
    return {{encodeUploadReply(status, response)}};
}

class FakeFanStream final : public Stream {
public:
    // `waiting` counts the calls blocked on the fan right now (a silent reply, a full link).
    FakeFanStream(FanScript script, std::function<void(std::size_t)> onSend,
                  std::atomic<int>* waiting = nullptr)
        : script_(std::move(script)), pieces_(script_.replyPieces.begin(), script_.replyPieces.end()),
          onSend_(std::move(onSend)), waiting_(waiting) {}

    bool sendAll(ByteView bytes) override {
        ++sends_;
        if (sends_ == script_.failingSend || shutDown()) {
            return false;
        }
        if (script_.sendTime.count() > 0 && wait(script_.sendTime)) {
            return false;
        }
        const std::size_t room = script_.stopsReadingAfter ? *script_.stopsReadingAfter -
                                                                 std::min(*script_.stopsReadingAfter, taken_)
                                                           : bytes.size();
        keep(bytes.first(std::min(room, bytes.size())));
        if (room < bytes.size()) {
            wait(std::chrono::milliseconds(0));
            return false;
        }
        if (onSend_) {
            onSend_(bytes.size());
        }
        return true;
    }
    long receive(std::span<std::uint8_t> buffer) override { return receiveFor(buffer, {}); }
    long receiveFor(std::span<std::uint8_t> buffer, std::chrono::milliseconds limit) override {
        if (shutDown()) {
            return -1;
        }
        if (pieces_.empty()) {
            if (script_.waitsSilently) {
                wait(limit);
                return -1;
            }
            return script_.closesAfterReply ? 0 : -1;
        }
        Bytes& piece = pieces_.front();
        const std::size_t n = std::min(piece.size(), buffer.size());
        std::memcpy(buffer.data(), piece.data(), n);
        piece.erase(piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(n));
        if (piece.empty()) {
            pieces_.pop_front();
        }
        return static_cast<long>(n);
    }
    void shutdown() override {
        std::lock_guard lock(mutex_);
        shutDown_ = true;
        wake_.notify_all();
    }
    PeerEnd finishSending(std::chrono::milliseconds limit) override {
        finished = true;
        if (onFinish) {
            onFinish(false);
        }
        if (shutDown() || (script_.atEnd == PeerEnd::Unconfirmed && wait(limit))) {
            return PeerEnd::Interrupted;
        }
        if (onFinish) {
            onFinish(true); // what comes now comes after the fan's answer
        }
        return script_.atEnd;
    }
    void reset() override {
        wasReset = true;
        shutdown();
    }

    Bytes received; // what the host sent on this connection, in order (up to keepsAtMost bytes)
    // Called as the host ends its sending (false), and once the fan has answered (true).
    std::function<void(bool answered)> onFinish;
    bool finished = false; // the host ended its sending and waited for the fan's close
    bool wasReset = false; // the host dropped the connection with a reset

private:
    bool shutDown() {
        std::lock_guard lock(mutex_);
        return shutDown_;
    }
    void keep(ByteView bytes) {
        taken_ += bytes.size();
        const std::size_t room = script_.keepsAtMost - std::min(script_.keepsAtMost, received.size());
        const ByteView kept = bytes.first(std::min(room, bytes.size()));
        received.insert(received.end(), kept.begin(), kept.end());
    }
    // Waits for `limit` (zero: without end) or a shutdown; true when shut down.
    bool wait(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        if (waiting_) {
            ++*waiting_;
        }
        const auto down = [&] { return shutDown_; };
        const bool shut =
            limit.count() > 0 ? wake_.wait_for(lock, limit, down) : (wake_.wait(lock, down), true);
        if (waiting_) {
            --*waiting_;
        }
        return shut;
    }

    FanScript script_;
    std::deque<Bytes> pieces_;
    std::function<void(std::size_t)> onSend_;
    std::atomic<int>* waiting_;
    int sends_ = 0;
    std::size_t taken_ = 0;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool shutDown_ = false;
};

// Hands out one scripted stream per connection; an exhausted script list means "cannot connect".
class FakeFan {
public:
    explicit FakeFan(std::vector<FanScript> scripts) : scripts_(std::move(scripts)) {}

    UploadConnector connector() {
        return [this](const std::string&, int, const UploadLimits&,
                      std::stop_token stop) -> std::unique_ptr<Stream> {
            if (connectTime.count() > 0) { // a fan slow to answer the connect; a stop ends the wait
                std::mutex mutex;
                std::condition_variable_any wake;
                std::unique_lock lock(mutex);
                ++waiting;
                const bool stopped =
                    wake.wait_for(lock, stop, connectTime, [] { return false; }) || stop.stop_requested();
                --waiting;
                if (stopped) {
                    return nullptr;
                }
            }
            if (next_ >= scripts_.size()) {
                return nullptr;
            }
            auto stream = std::make_unique<Recorded>(this, scripts_[next_++], onSend);
            stream->inner_.onFinish = onFinish;
            ++opened;
            return stream;
        };
    }

    // What each connection received, kept after the host closed it.
    std::vector<Bytes> connections;
    // For each of them: whether the host dropped it with a reset.
    std::vector<bool> resets;
    // Called after every successful send with its size (sees the host's state mid-upload).
    std::function<void(std::size_t)> onSend;
    // Called as the host, after its closing greeting, waits for the fan to confirm the end (false),
    // and once the fan has answered (true).
    std::function<void(bool answered)> onFinish;
    // How long each connect takes.
    std::chrono::milliseconds connectTime{0};
    // Connections handed out so far, and the host's calls blocked on the fan right now.
    std::atomic<int> opened{0};
    std::atomic<int> waiting{0};

private:
    struct Recorded final : Stream {
        Recorded(FakeFan* fan, FanScript script, std::function<void(std::size_t)> onSend)
            : fan_(fan), inner_(std::move(script), std::move(onSend), &fan->waiting) {}
        ~Recorded() override {
            fan_->connections.push_back(inner_.received);
            fan_->resets.push_back(inner_.wasReset);
        }
        bool sendAll(ByteView bytes) override { return inner_.sendAll(bytes); }
        long receive(std::span<std::uint8_t> b) override { return inner_.receive(b); }
        long receiveFor(std::span<std::uint8_t> b, std::chrono::milliseconds l) override {
            return inner_.receiveFor(b, l);
        }
        void shutdown() override { inner_.shutdown(); }
        PeerEnd finishSending(std::chrono::milliseconds limit) override {
            return inner_.finishSending(limit);
        }
        void reset() override { inner_.reset(); }
        FakeFan* fan_;
        FakeFanStream inner_;
    };
    std::vector<FanScript> scripts_;
    std::size_t next_ = 0;
};

// Records what the upload did to the list row and to the user, one line per call.
class Recorder final : public UploadRow, public UploadUi {
public:
    void setUploadTotalBytes(std::int64_t total) override { log.push_back("total " + std::to_string(total)); }
    void updateUploadProgress(std::int64_t sent) override {
        log.push_back("uploaded " + std::to_string(sent));
    }
    void endUploadRow() override { log.push_back("end"); }
    void setUploadCaption(std::string_view caption) override {
        log.push_back("caption " + std::string(caption));
    }
    void message(std::string_view text) override { log.push_back("message " + std::string(text)); }
    void warning(std::string_view text) override { log.push_back("warning " + std::string(text)); }
    std::optional<std::vector<std::string>> chooseFiles() override { return files; }

    // Only the lines that start with `prefix`.
    std::vector<std::string> lines(std::string_view prefix) const {
        std::vector<std::string> out;
        std::copy_if(log.begin(), log.end(), std::back_inserter(out),
                     [&](const std::string& line) { return line.starts_with(prefix); });
        return out;
    }

    std::vector<std::string> log;
    std::optional<std::vector<std::string>> files;
};

// Limits that never make a test wait.
inline UploadLimits instantLimits() {
    return {std::chrono::milliseconds(0), std::chrono::milliseconds(1000), std::chrono::milliseconds(1000),
            std::chrono::milliseconds(1000), std::chrono::milliseconds(1000)};
}

// What a user may name as a file to upload.
enum class PathKind { Regular, NamedPipe, Folder, Device, Missing };

// Creates `path` as `kind`: a file of `bytes`, a named pipe, a folder, a link to /dev/null, or
// nothing.
inline std::string makePath(const std::filesystem::path& path, PathKind kind, ByteView bytes = {}) {
    switch (kind) {
    case PathKind::Regular:
        writeFile(path, bytes);
        break;
    case PathKind::NamedPipe:
        if (::mkfifo(path.c_str(), 0600) != 0) {
            throw std::runtime_error("cannot make a named pipe");
        }
        break;
    case PathKind::Folder:
        std::filesystem::create_directory(path);
        break;
    case PathKind::Device:
        std::filesystem::create_symlink("/dev/null", path);
        break;
    case PathKind::Missing:
        break;
    }
    return path.string();
}

// Runs `upload` on a thread of its own and returns its result. A call still blocked after 10 s
// fails the test; a reader stuck opening one of `pipes` is then let through so the thread ends.
template <typename Upload> auto withoutHanging(Upload upload, const std::vector<std::string>& pipes) {
    auto running = std::async(std::launch::async, std::move(upload));
    if (running.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "the upload is blocked opening a named pipe";
        for (const auto& pipe : pipes) {
            const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    return running.get();
}

// A file of `size` bytes with a pattern that shows misplaced chunks.
inline Bytes patterned(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>((i * 7 + i / 245760) & 0xff);
    }
    return bytes;
}

} // namespace talveros::test
