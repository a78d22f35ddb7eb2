#pragma once
// A raw client of the emulator for its end-to-end tests: a TCP stream and the protocol library's
// encoders and parsers, nothing of the host's connection code.
#include "protocol/control_frame_reader.h"
#include "protocol/list_report.h"
#include "protocol/tcp_stream.h"
#include "protocol/upload_reply.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>

namespace talveros::test {

using namespace std::chrono_literals;

inline constexpr auto patience = 20s; // generous: the test machine may be loaded

inline std::unique_ptr<TcpStream> connectTo(int port) {
    auto stream = TcpStream::connect("127.0.0.1", port, 5s);
    if (!stream) {
        throw std::runtime_error("cannot connect to the emulator");
    }
    return stream;
}

inline Bytes payload(std::string_view letters) {
    return Bytes(letters.begin(), letters.end());
}

class ControlClient {
public:
    explicit ControlClient(int port, bool greet = true) : stream_(connectTo(port)) {
        if (greet) {
            stream_->sendAll(controlGreeting());
        }
    }

    void send(const Bytes& payload) { stream_->sendAll(*encodeControlFrame(payload)); }
    void sendRaw(ByteView bytes) { stream_->sendAll(bytes); }
    int fd() const { return stream_->fd(); }

    // One read as it comes off the socket (empty on close, error or after `limit`).
    Bytes rawRead(std::chrono::milliseconds limit = patience) {
        Bytes buffer(8192);
        const long n = stream_->receiveFor(buffer, limit);
        buffer.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        return buffer;
    }

    // The next whole frame, reassembled across reads.
    std::optional<ControlFrame> nextFrame(std::chrono::milliseconds limit = patience) {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            if (auto frame = reader_.next()) {
                return frame;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                return std::nullopt;
            }
            const Bytes bytes = rawRead(left);
            if (bytes.empty()) {
                return std::nullopt;
            }
            reader_.feed(bytes);
        }
    }

    // The next frame of type `letter`, skipping the others.
    std::optional<ControlFrame> nextOf(std::uint8_t letter) {
        while (auto frame = nextFrame()) {
            if (frame->typeLetter == letter) {
                return frame;
            }
        }
        return std::nullopt;
    }

    // The first list report for which `wanted` holds.
    std::optional<ListReport> reportWhere(const std::function<bool(const ListReport&)>& wanted) {
        const auto end = std::chrono::steady_clock::now() + patience;
        while (std::chrono::steady_clock::now() < end) {
            const auto frame = nextOf(listReportLetter);
            if (!frame) {
                return std::nullopt;
            }
            if (auto report = parseListReport(frame->data); report && wanted(*report)) {
                return report;
            }
        }
        return std::nullopt;
    }

    std::optional<ListReport> nextReport() {
        return reportWhere([](const ListReport&) { return true; });
    }

private:
    std::unique_ptr<TcpStream> stream_;
    ControlFrameReader reader_;
};

// One upload connection: greeting and name frame sent at once.
class UploadClient {
public:
    UploadClient(int port, std::string_view name) : stream_(connectTo(port)) {
        stream_->sendAll(uploadGreeting());
        stream_->sendAll(*encodeUploadFrame(asBytes(name)));
    }

    // Collects the reply (all the fan sends before it closes or `limit` passes).
    Bytes reply(std::chrono::milliseconds limit = patience) {
        Bytes got;
        const auto end = std::chrono::steady_clock::now() + limit;
        while (got.size() < uploadReplySize) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            std::uint8_t buffer[64];
            const long n = left.count() > 0 ? stream_->receiveFor(buffer, left) : -1;
            if (n <= 0) {
                break;
            }
            got.insert(got.end(), buffer, buffer + n);
        }
        return got;
    }

    bool send(ByteView bytes) { return stream_->sendAll(bytes); }

    // Closing greeting, end of sending, then waits until the fan closes its side: by then the file
    // is stored.
    void finish() {
        send(uploadGreeting());
        waitForClose();
    }

    // True once the fan has closed the connection (end of stream or reset).
    bool waitForClose(std::chrono::milliseconds limit = patience) {
        ::shutdown(stream_->fd(), SHUT_WR);
        std::uint8_t buffer[64];
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd wait{stream_->fd(), POLLIN, 0};
            if (::poll(&wait, 1, static_cast<int>(left.count())) > 0 &&
                ::recv(stream_->fd(), buffer, sizeof buffer, 0) <= 0) {
                return true;
            }
        }
        return false;
    }

    // Ends the connection with a reset instead of an orderly close.
    void reset() {
        const linger abort{1, 0};
        ::setsockopt(stream_->fd(), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        stream_->close();
    }

    void close() { stream_->close(); }

private:
    std::unique_ptr<TcpStream> stream_;
};

} // namespace talveros::test
