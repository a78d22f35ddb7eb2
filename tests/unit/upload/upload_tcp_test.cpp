// The upload over real loopback connections. The send-stall limit means "the fan has taken no byte
// for that long": a slow but steady link uploads however long the send buffer of several megabytes
// takes to drain, while a fan that stops reading still ends the upload at the limit. And abort()
// ends a connect that hangs.
#include "upload/upload_exchange.h"

#include "link_test_support.h"
#include "protocol/frame_codec.h"
#include "protocol/tcp_stream.h"
#include "protocol/upload_reply.h"
#include "upload_fakes.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

namespace talveros {
namespace {

using namespace talveros::test;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A socket listening on 127.0.0.1 with room for `backlog` + 1 connections not yet accepted.
int listenOnLoopback(int backlog, int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, backlog) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    port = ntohs(address.sin_port);
    return fd;
}

// A fan on 127.0.0.1 that takes one upload and reads its data `bytesPerRead` at a time with a pause
// between reads; with `stopsAfter` it stops reading there and holds the connection until the test
// ends.
class SlowFan {
public:
    SlowFan(std::size_t bytesPerRead, std::chrono::milliseconds pause, std::optional<std::size_t> stopsAfter)
        : listener_(listenOnLoopback(1, port_)) {
        thread_ = std::thread([=, this] { serve(bytesPerRead, pause, stopsAfter); });
    }
    ~SlowFan() {
        {
            std::lock_guard lock(mutex_);
            ending_ = true;
        }
        wake_.notify_all();
        thread_.join();
        ::close(listener_);
    }
    SlowFan(const SlowFan&) = delete;
    SlowFan& operator=(const SlowFan&) = delete;

    int port() const { return port_; }
    // Everything after the name frame: the file's bytes and the closing greeting. Read it once the
    // host has closed the connection.
    Bytes data() {
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, 20s, [&] { return closed_; });
        return data_;
    }

private:
    void serve(std::size_t bytesPerRead, std::chrono::milliseconds pause,
               std::optional<std::size_t> stopsAfter) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            return;
        }
        Bytes start;
        std::vector<std::uint8_t> buffer(std::max<std::size_t>(bytesPerRead, 4096));
        // The greeting, then the name frame; the fan answers it "ready".
        UploadFrameParse name;
        while (name.status != UploadFrameParse::Status::Frame) {
            const long n = ::recv(fd, buffer.data(), 4096, 0);
            if (n <= 0) {
                ::close(fd);
                return;
            }
            start.insert(start.end(), buffer.begin(), buffer.begin() + n);
            if (start.size() > uploadGreetingSize) {
                name = parseUploadFrame(ByteView(start).subspan(uploadGreetingSize));
            }
        }
        const Bytes reply = encodeUploadReply(0x01, 0);
        ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
        Bytes data(start.begin() + static_cast<std::ptrdiff_t>(uploadGreetingSize + name.consumed),
                   start.end());
        for (;;) {
            if (stopsAfter && data.size() >= *stopsAfter) {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return ending_; });
                break;
            }
            const long n = ::recv(fd, buffer.data(), bytesPerRead, 0);
            if (n <= 0) {
                break;
            }
            data.insert(data.end(), buffer.begin(), buffer.begin() + n);
            std::this_thread::sleep_for(pause);
        }
        ::close(fd);
        std::lock_guard lock(mutex_);
        data_ = std::move(data);
        closed_ = true;
        wake_.notify_all();
    }

    int port_ = 0;
    int listener_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool ending_ = false;
    bool closed_ = false;
    Bytes data_;
    std::thread thread_;
};

class UploadOverTcp : public ::testing::Test {
protected:
    std::uint8_t upload(const SlowFan& fan, const std::string& path) {
        UploadLimits limits = instantLimits();
        limits.sendStall = stallLimit;
        UploadExchange exchange(state, recorder, recorder, limits);
        return exchange.uploadOneFile("127.0.0.1", fan.port(), path, "clip.BIN");
    }

    // Far shorter than the time the fan below needs to free a third of a loopback send buffer (about
    // 1.4 MB of 4 MB, half a second at its pace), which is when the system first reports room again.
    static constexpr std::chrono::milliseconds stallLimit{150};
    TempDir dir;
    UploadState state;
    Recorder recorder;
};

TEST_F(UploadOverTcp, ASlowButSteadyFanTakesTheWholeFile) {
    const Bytes data = patterned(6 << 20); // more than the loopback buffers hold
    const std::string path = (dir / "clip.BIN").string();
    writeFile(path, data);
    SlowFan fan(32 << 10, 10ms, std::nullopt); // about 3 MB/s
    EXPECT_EQ(upload(fan, path), upload_result::ok);
    EXPECT_TRUE(fan.data() == concat({data, uploadGreeting()}));
}

TEST_F(UploadOverTcp, AFanThatStopsReadingEndsTheUploadAtTheLimit) {
    const std::string path = (dir / "clip.BIN").string();
    writeFile(path, patterned(64 << 20));
    SlowFan fan(32 << 10, 10ms, std::size_t{1} << 20);
    const auto start = Clock::now();
    EXPECT_EQ(upload(fan, path), upload_result::connectionLost);
    EXPECT_LT(Clock::now() - start, 10s);
}

// A fan whose listen queue is full: the system drops the handshake, so the connect hangs until its
// limit. abort() ends it at once.
TEST_F(UploadOverTcp, AbortEndsAConnectThatHangs) {
    int port = 0;
    const int listener = listenOnLoopback(0, port);
    auto queued = TcpStream::connect("127.0.0.1", port, 1s); // fills the queue
    ASSERT_TRUE(queued);
    UploadLimits limits = instantLimits();
    limits.connect = 10s;
    UploadExchange exchange(state, recorder, recorder, limits);
    Clock::time_point abortedAt{};
    std::thread aborter([&] {
        std::this_thread::sleep_for(300ms);
        abortedAt = Clock::now();
        exchange.abort();
    });
    const std::string path = (dir / "clip.BIN").string();
    writeFile(path, patterned(10));
    const std::uint8_t result = exchange.uploadOneFile("127.0.0.1", port, path, "clip.BIN");
    const auto returnedAt = Clock::now();
    aborter.join();
    ::close(listener);
    EXPECT_EQ(result, upload_result::cancelled);
    EXPECT_LT(returnedAt - abortedAt, 500ms);
}

TEST(UploadConnector, TurnsKeepAliveOn) {
    int port = 0;
    const int listener = listenOnLoopback(1, port);
    const auto stream = tcpUploadConnector()("127.0.0.1", port, UploadLimits{}, {});
    ASSERT_NE(stream, nullptr);
    const auto* tcp = dynamic_cast<const TcpStream*>(stream.get());
    ASSERT_NE(tcp, nullptr);
    int on = 0;
    socklen_t size = sizeof on;
    ASSERT_EQ(::getsockopt(tcp->fd(), SOL_SOCKET, SO_KEEPALIVE, &on, &size), 0);
    EXPECT_EQ(on, 1);
    ::close(listener);
}

} // namespace
} // namespace talveros
