#include "protocol/tcp_stream.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace talveros {
namespace {

// A listening socket on 127.0.0.1 with an ephemeral port.
class Listener {
public:
    Listener() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(fd_, 4);
        socklen_t length = sizeof address;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~Listener() { ::close(fd_); }
    int port() const { return port_; }
    std::unique_ptr<TcpStream> accept() {
        return std::make_unique<TcpStream>(::accept(fd_, nullptr, nullptr));
    }

private:
    int fd_;
    int port_;
};

TEST(TcpStream, SendsAndReceivesOverLoopback) {
    Listener listener;
    auto client = TcpStream::connect("127.0.0.1", listener.port(), std::chrono::milliseconds(1000));
    ASSERT_TRUE(client);
    auto server = listener.accept();
    const Bytes big(3 << 20, 0x5a);
    std::thread sender([&] {
        EXPECT_TRUE(client->sendAll(big));
        client->close();
    });
    std::size_t received = 0;
    std::uint8_t buffer[65536];
    for (long n; (n = server->receive(buffer)) > 0;) {
        received += static_cast<std::size_t>(n);
    }
    sender.join();
    EXPECT_EQ(received, big.size());
}

TEST(TcpStream, ConnectFailsFastWithoutAListener) {
    int port;
    {
        Listener gone;
        port = gone.port();
    }
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(TcpStream::connect("127.0.0.1", port, std::chrono::milliseconds(100)));
    EXPECT_FALSE(TcpStream::connect("not an address", port, std::chrono::milliseconds(100)));
    EXPECT_FALSE(TcpStream::connect("127.0.0.1", 0, std::chrono::milliseconds(100)));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(TcpStream, ShutdownWakesABlockedRead) {
    Listener listener;
    auto client = TcpStream::connect("127.0.0.1", listener.port(), std::chrono::milliseconds(1000));
    ASSERT_TRUE(client);
    auto server = listener.accept();
    std::thread reader([&] {
        std::uint8_t buffer[16];
        EXPECT_EQ(client->receive(buffer), -1);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    client->shutdown();
    reader.join();
    EXPECT_FALSE(client->sendAll(asBytes("x")));
}

TEST(TcpStream, ReceiveForTimesOutAndPeerCloseReadsZero) {
    Listener listener;
    auto client = TcpStream::connect("localhost", listener.port(), std::chrono::milliseconds(1000));
    ASSERT_TRUE(client);
    auto server = listener.accept();
    std::uint8_t buffer[16];
    EXPECT_EQ(client->receiveFor(buffer, std::chrono::milliseconds(30)), -1);
    server->close();
    EXPECT_EQ(client->receiveFor(buffer, std::chrono::milliseconds(1000)), 0);
}

// A peer that takes the connection but never reads: the send fills every buffer and then stalls
// mid-buffer. Without a bound this would block for good.
TEST(TcpStream, SendToAPeerThatStopsReadingFailsAfterTheStallLimit) {
    Listener listener;
    auto client = TcpStream::connect("127.0.0.1", listener.port(), std::chrono::milliseconds(1000));
    ASSERT_TRUE(client);
    auto server = listener.accept();
    client->setSendStallLimit(std::chrono::milliseconds(200));
    const Bytes huge(128 << 20, 0x5a); // far more than loopback buffers hold
    EXPECT_FALSE(client->sendAll(huge));
}

} // namespace
} // namespace talveros
