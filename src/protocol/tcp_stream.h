#pragma once
// A TCP connection over BSD sockets, owned RAII-style. Connecting has a time limit; reads block,
// and another thread can wake a blocked read with shutdown().
#include "protocol/stream.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>

namespace talveros {

class TcpStream final : public Stream {
public:
    // Connects to a dotted IPv4 address (or "localhost") within `limit`; nullopt on any failure.
    static std::unique_ptr<TcpStream> connect(const std::string& host, int port, std::chrono::milliseconds limit);

    // Takes over an accepted socket (the emulator's side).
    explicit TcpStream(int fd);
    ~TcpStream() override;
    TcpStream(const TcpStream&) = delete;
    TcpStream& operator=(const TcpStream&) = delete;

    bool sendAll(ByteView bytes) override;
    bool sendAllWithin(ByteView bytes, std::chrono::milliseconds limit) override;
    long receive(std::span<std::uint8_t> buffer) override;
    long receiveFor(std::span<std::uint8_t> buffer, std::chrono::milliseconds limit) override;
    void shutdown() override;

    // A send that makes no progress for this long fails (zero: wait as long as the system does).
    void setSendStallLimit(std::chrono::milliseconds limit) { sendStallLimit_ = limit; }

    // Closes the socket now (also done by the destructor); safe to call twice.
    void close();

    int fd() const { return fd_; }

private:
    int fd_ = -1;
    std::atomic<bool> shutDown_{false};
    std::chrono::milliseconds sendStallLimit_{0};
};

} // namespace talveros
