#pragma once
// Uploads that take time on a fast machine: every send of an upload connection waits a pause first,
// so a test can watch a batch as it goes and act in the middle of a file.
#include "protocol/stream.h"
#include "session/host_session.h"
#include "upload/upload_exchange.h"

#include <chrono>
#include <memory>
#include <thread>

namespace talveros::test {

class SlowUploadStream final : public Stream {
public:
    SlowUploadStream(std::unique_ptr<Stream> inner, std::chrono::milliseconds pause)
        : inner_(std::move(inner)), pause_(pause) {}
    bool sendAll(ByteView bytes) override {
        std::this_thread::sleep_for(pause_);
        return inner_->sendAll(bytes);
    }
    bool sendAllWithin(ByteView bytes, std::chrono::milliseconds limit) override {
        std::this_thread::sleep_for(pause_);
        return inner_->sendAllWithin(bytes, limit);
    }
    long receive(std::span<std::uint8_t> buffer) override { return inner_->receive(buffer); }
    long receiveFor(std::span<std::uint8_t> buffer, std::chrono::milliseconds limit) override {
        return inner_->receiveFor(buffer, limit);
    }
    void shutdown() override { inner_->shutdown(); }
    PeerEnd finishSending(std::chrono::milliseconds limit) override { return inner_->finishSending(limit); }
    void reset() override { inner_->reset(); }

private:
    std::unique_ptr<Stream> inner_;
    std::chrono::milliseconds pause_;
};

inline SessionOptions slowUploadOptions(std::chrono::milliseconds pause) {
    SessionOptions options;
    options.uploadLimits.connectDelay = std::chrono::milliseconds(20);
    options.uploadConnector =
        [pause, tcp = tcpUploadConnector()](const std::string& host, int port, const UploadLimits& limits,
                                            std::stop_token stop) -> std::unique_ptr<Stream> {
        auto stream = tcp(host, port, limits, std::move(stop));
        return stream ? std::make_unique<SlowUploadStream>(std::move(stream), pause) : nullptr;
    };
    return options;
}

} // namespace talveros::test
