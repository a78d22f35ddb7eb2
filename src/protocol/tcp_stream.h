#pragma once
// A TCP connection over BSD sockets, owned RAII-style. Connecting has a time limit; reads block,
// and another thread can wake a blocked read with shutdown().
#include "protocol/stream.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

namespace talveros {

class TcpStream final : public Stream {
public:
    // Connects to a dotted IPv4 address (or "localhost") within `limit`; nullopt on any failure, and
    // at once when `stop` is requested meanwhile.
    static std::unique_ptr<TcpStream> connect(const std::string& host, int port,
                                              std::chrono::milliseconds limit, std::stop_token stop = {});

    // Takes over an accepted socket (the emulator's side).
    explicit TcpStream(int fd);
    ~TcpStream() override;
    TcpStream(const TcpStream&) = delete;
    TcpStream& operator=(const TcpStream&) = delete;

    bool sendAll(ByteView bytes) override;
    bool sendAllWithin(ByteView bytes, std::chrono::milliseconds limit) override;
    // Hands the file's pages to the system (sendfile), with the same stall limit as sendAll(); a
    // file the system cannot send that way is read into `buffer` and sent as the base class does.
    FileSendResult sendFileRange(int fd, off_t offset, std::size_t count,
                                 std::span<std::uint8_t> buffer) override;
    long receive(std::span<std::uint8_t> buffer) override;
    long receiveFor(std::span<std::uint8_t> buffer, std::chrono::milliseconds limit) override;
    void shutdown() override;
    // A reset, or a close with bytes still unacknowledged (the system's send queue), is Lost.
    PeerEnd finishSending(std::chrono::milliseconds limit) override;
    void reset() override;
    Readiness waitReady(bool reading, bool writing, std::chrono::milliseconds limit) override;
    void wake() override;
    long sendSome(ByteView bytes) override;

    // Has the system probe a peer that has sent nothing for `idle`, every `interval`, and end the
    // connection after `probes` unanswered probes: a fan switched off or out of range shows as a
    // failed read or send instead of a connection that waits for ever.
    void setKeepAlive(std::chrono::seconds idle, std::chrono::seconds interval, int probes);

    // A send fails once the peer has acknowledged no byte for this long (zero: wait as long as the
    // system does). A slow peer that keeps taking bytes never reaches it, however full the buffers.
    void setSendStallLimit(std::chrono::milliseconds limit);

    // Closes the socket now (also done by the destructor); safe to call twice.
    void close();

    int fd() const { return fd_; }

private:
    int fd_ = -1;
    std::uint64_t written_ = 0; // bytes handed to the system for the peer
    int wakeFd_ = -1;           // an eventfd that wake() makes readable
    std::atomic<bool> shutDown_{false};
    std::chrono::milliseconds sendStallLimit_{0};
};

} // namespace talveros
