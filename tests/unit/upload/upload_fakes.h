#pragma once
// In-memory doubles for the upload: a fan stream scripted reply by reply, and recorders for the list
// row and the user's side.
#include "protocol/frame_codec.h"
#include "protocol/stream.h"
#include "protocol/upload_reply.h"
#include "upload/upload_exchange.h"
#include "upload/upload_ports.h"

#include "temp_dir.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace talveros::test {

// One upload connection as the fan would answer it. The reply arrives in the given pieces; after
// them the fan either closes (receive gives 0) or stays silent until the limit (gives -1).
struct FanScript {
    std::vector<Bytes> replyPieces;
    bool closesAfterReply = false;
    int failingSend = 0; // the n-th sendAll (1 = the greeting) fails; 0: none
};

inline FanScript replyingFan(std::uint8_t status = 0, std::uint8_t response = 0) {
    return {{encodeUploadReply(status, response)}};
}

class FakeFanStream final : public Stream {
public:
    FakeFanStream(FanScript script, std::function<void(std::size_t)> onSend)
        : pieces_(script.replyPieces.begin(), script.replyPieces.end()), closes_(script.closesAfterReply),
          failingSend_(script.failingSend), onSend_(std::move(onSend)) {}

    bool sendAll(ByteView bytes) override {
        ++sends_;
        if (sends_ == failingSend_) {
            return false;
        }
        received.insert(received.end(), bytes.begin(), bytes.end());
        if (onSend_) {
            onSend_(bytes.size());
        }
        return true;
    }
    long receive(std::span<std::uint8_t> buffer) override { return receiveFor(buffer, {}); }
    long receiveFor(std::span<std::uint8_t> buffer, std::chrono::milliseconds) override {
        if (pieces_.empty()) {
            return closes_ ? 0 : -1;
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
    void shutdown() override {}

    Bytes received; // everything the host sent on this connection, in order

private:
    std::deque<Bytes> pieces_;
    bool closes_;
    int failingSend_;
    int sends_ = 0;
    std::function<void(std::size_t)> onSend_;
};

// Hands out one scripted stream per connection; an exhausted script list means "cannot connect".
class FakeFan {
public:
    explicit FakeFan(std::vector<FanScript> scripts) : scripts_(std::move(scripts)) {}

    UploadConnector connector() {
        return [this](const std::string&, int, const UploadLimits&) -> std::unique_ptr<Stream> {
            if (next_ >= scripts_.size()) {
                return nullptr;
            }
            auto stream = std::make_unique<Recorded>(this, scripts_[next_++], onSend);
            return stream;
        };
    }

    // What each connection received, kept after the host closed it.
    std::vector<Bytes> connections;
    // Called after every successful send with its size (sees the host's state mid-upload).
    std::function<void(std::size_t)> onSend;

private:
    struct Recorded final : Stream {
        Recorded(FakeFan* fan, FanScript script, std::function<void(std::size_t)> onSend)
            : fan_(fan), inner_(std::move(script), std::move(onSend)) {}
        ~Recorded() override { fan_->connections.push_back(inner_.received); }
        bool sendAll(ByteView bytes) override { return inner_.sendAll(bytes); }
        long receive(std::span<std::uint8_t> b) override { return inner_.receive(b); }
        long receiveFor(std::span<std::uint8_t> b, std::chrono::milliseconds l) override {
            return inner_.receiveFor(b, l);
        }
        void shutdown() override {}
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
            std::chrono::milliseconds(1000)};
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
