// Sending a range of a file: TcpStream hands the file's pages to the system, every other stream
// reads them through a buffer. Both send exactly the range, leave the file's position alone, say
// when the file ends inside the range or cannot be read, and fail (never kill the process) when
// the peer goes away.
#include "protocol/tcp_stream.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <thread>

namespace talveros {
namespace {

using namespace std::chrono_literals;
using End = FileSendResult::End;
using test::TempDir;
using test::writeFile;

// A listening socket on 127.0.0.1 with an ephemeral port.
class Listener {
public:
    Listener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(fd_, 4) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("cannot listen on 127.0.0.1");
        }
        port_ = ntohs(address.sin_port);
    }
    ~Listener() { ::close(fd_); }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    int port() const { return port_; }
    int accept() const { return ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC); }

private:
    int fd_;
    int port_ = 0;
};

// A connected pair on loopback: the host's TcpStream and the peer's raw socket.
struct Link {
    Listener listener;
    std::unique_ptr<TcpStream> host = TcpStream::connect("127.0.0.1", listener.port(), 1s);
    int peer = listener.accept();
    ~Link() { ::close(peer); }

    // Everything the peer gets until the host closes, read on a thread of its own.
    std::future<Bytes> collect() {
        return std::async(std::launch::async, [fd = peer] {
            Bytes got;
            std::uint8_t buffer[65536];
            for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) {
                got.insert(got.end(), buffer, buffer + n);
            }
            return got;
        });
    }
};

// A stream that keeps what it is sent in memory and uses the base class's file sending; its
// sendAll can fail from the n-th call on.
class MemoryStream final : public Stream {
public:
    bool sendAll(ByteView bytes) override {
        ++sends;
        if (failsFrom > 0 && sends >= failsFrom) {
            return false;
        }
        received.insert(received.end(), bytes.begin(), bytes.end());
        return true;
    }
    long receive(std::span<std::uint8_t>) override { return 0; }
    long receiveFor(std::span<std::uint8_t>, std::chrono::milliseconds) override { return 0; }
    void shutdown() override {}

    Bytes received;
    int sends = 0;
    int failsFrom = 0;
};

Bytes patterned(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>((i * 13 + i / 4093) & 0xff);
    }
    return bytes;
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

FileDescriptor openFile(const std::filesystem::path& path) {
    return FileDescriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
}

TEST(FileSend, TheRangeArrivesExactlyAndTheFilePositionStays) {
    const TempDir dir;
    const Bytes data = patterned((6 << 20) + 123); // more than the loopback buffers hold
    writeFile(dir / "data", data);
    struct Case {
        const char* what;
        off_t offset;
        std::size_t count;
    };
    const Case cases[] = {
        {"the whole file", 0, data.size()},
        {"from an offset", 245760 * 3, 245760},
        {"the short end", static_cast<off_t>(data.size() - 123), 123},
        {"nothing", 100, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto expected = ByteView(data).subspan(static_cast<std::size_t>(c.offset), c.count);
        const FileDescriptor file = openFile(dir / "data");
        ASSERT_GE(file.get(), 0);
        ASSERT_EQ(::lseek(file.get(), 17, SEEK_SET), 17);
        std::vector<std::uint8_t> buffer(70000);

        Link link;
        ASSERT_TRUE(link.host);
        link.host->setSendStallLimit(5s);
        auto arrived = link.collect();
        const FileSendResult overTcp = link.host->sendFileRange(file.get(), c.offset, c.count, buffer);
        link.host->close();
        EXPECT_EQ(overTcp.end, End::Sent);
        EXPECT_EQ(overTcp.sent, c.count);
        EXPECT_TRUE(arrived.get() == Bytes(expected.begin(), expected.end()));

        MemoryStream memory;
        const FileSendResult read = memory.sendFileRange(file.get(), c.offset, c.count, buffer);
        EXPECT_EQ(read.end, End::Sent);
        EXPECT_EQ(read.sent, c.count);
        EXPECT_TRUE(memory.received == Bytes(expected.begin(), expected.end()));
        EXPECT_EQ(memory.sends, static_cast<int>((c.count + buffer.size() - 1) / buffer.size()));
        EXPECT_EQ(::lseek(file.get(), 0, SEEK_CUR), 17);
    }
}

// A pipe has no positions and the system cannot send from it: both streams read it where it is.
TEST(FileSend, APipeIsReadWhereItIs) {
    const Bytes data = patterned(300000);
    for (const bool overTcp : {true, false}) {
        SCOPED_TRACE(overTcp ? "TcpStream" : "a stream that reads");
        int ends[2];
        ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        const FileDescriptor readEnd(ends[0]);
        std::thread writer([&, fd = ends[1]] {
            for (std::size_t at = 0; at < data.size();) {
                const ssize_t n = ::write(fd, data.data() + at, data.size() - at);
                if (n <= 0) {
                    break;
                }
                at += static_cast<std::size_t>(n);
            }
            ::close(fd);
        });
        std::vector<std::uint8_t> buffer(65536);
        Bytes arrived;
        FileSendResult result;
        if (overTcp) {
            Link link;
            ASSERT_TRUE(link.host);
            link.host->setSendStallLimit(5s);
            auto collected = link.collect();
            result = link.host->sendFileRange(readEnd.get(), 12345, data.size(), buffer);
            link.host->close();
            arrived = collected.get();
        } else {
            MemoryStream memory;
            result = memory.sendFileRange(readEnd.get(), 12345, data.size(), buffer);
            arrived = memory.received;
        }
        std::uint8_t rest[4096]; // whatever was left, so that the writer ends on a failure too
        while (::read(readEnd.get(), rest, sizeof rest) > 0) {
        }
        writer.join();
        EXPECT_EQ(result.end, End::Sent);
        EXPECT_EQ(result.sent, data.size());
        EXPECT_TRUE(arrived == data);
    }
}

TEST(FileSend, AFileThatEndsInsideTheRangeOrCannotBeReadSaysSo) {
    const TempDir dir;
    const Bytes data = patterned(10000);
    writeFile(dir / "data", data);
    std::filesystem::create_directory(dir / "folder");
    struct Case {
        const char* what;
        std::string path;
        bool overTcp;
        std::size_t bufferSize;
        End end;
        std::size_t sent; // the bytes that went out
        int error;
    };
    const std::string file = (dir / "data").string();
    const std::string folder = (dir / "folder").string();
    const Case cases[] = {
        {"TcpStream sends what the file still has", file, true, 4096, End::FileEnded, 1000, 0},
        {"a piece the file ends inside is not sent", file, false, 4096, End::FileEnded, 0, 0},
        {"whole pieces before it are", file, false, 256, End::FileEnded, 768, 0},
        {"a folder over TCP", folder, true, 4096, End::ReadFailed, 0, EISDIR},
        {"a folder read", folder, false, 4096, End::ReadFailed, 0, EISDIR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FileDescriptor source = openFile(c.path);
        ASSERT_GE(source.get(), 0);
        std::vector<std::uint8_t> buffer(c.bufferSize);
        const off_t offset = 9000;
        FileSendResult result;
        std::size_t arrived = 0;
        if (c.overTcp) {
            Link link;
            ASSERT_TRUE(link.host);
            auto collected = link.collect();
            result = link.host->sendFileRange(source.get(), offset, 4000, buffer);
            link.host->close();
            arrived = collected.get().size();
        } else {
            MemoryStream memory;
            result = memory.sendFileRange(source.get(), offset, 4000, buffer);
            arrived = memory.received.size();
        }
        EXPECT_EQ(result.end, c.end);
        EXPECT_EQ(result.sent, c.sent);
        EXPECT_EQ(arrived, c.sent);
        EXPECT_EQ(result.error, c.error);
    }
}

// Fails as sendAll() fails: a peer gone, a peer that stops reading (at the stall limit), a
// shutdown() from another thread. With SIGPIPE at its default, which ends the process, none of
// them raises it, and the thread's signal mask is as it was.
TEST(FileSend, FailsWithTheConnectionAndNeverRaisesSigpipe) {
    const TempDir dir;
    writeFile(dir / "big", Bytes(1));
    std::filesystem::resize_file(dir / "big", std::uintmax_t{256} << 20);
    const FileDescriptor file = openFile(dir / "big");
    ASSERT_GE(file.get(), 0);
    const auto previous = std::signal(SIGPIPE, SIG_DFL);
    std::vector<std::uint8_t> buffer(4096);
    struct Case {
        const char* what;
        std::chrono::milliseconds stallLimit;
        bool peerCloses;
        bool shutDownMeanwhile;
    };
    const Case cases[] = {
        {"the peer closes", 0ms, true, false},
        {"the peer closes, with a stall limit", 2s, true, false},
        {"the peer stops reading", 200ms, false, false},
        {"shut down while blocked", 0ms, false, true},
        {"shut down while waiting for room", 30s, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Link link;
        ASSERT_TRUE(link.host);
        link.host->setSendStallLimit(c.stallLimit);
        std::thread other([&] {
            std::this_thread::sleep_for(200ms); // the buffers are full by now
            if (c.peerCloses) {
                ::close(std::exchange(link.peer, -1)); // unread bytes: the system resets the connection
            }
            if (c.shutDownMeanwhile) {
                link.host->shutdown();
            }
        });
        const auto start = std::chrono::steady_clock::now();
        const FileSendResult result = link.host->sendFileRange(file.get(), 0, std::size_t{256} << 20, buffer);
        const auto took = std::chrono::steady_clock::now() - start;
        other.join();
        EXPECT_EQ(result.end, End::SendFailed);
        EXPECT_LT(result.sent, std::size_t{256} << 20);
        EXPECT_LT(took, 5s);
        sigset_t mask;
        pthread_sigmask(SIG_SETMASK, nullptr, &mask);
        EXPECT_EQ(sigismember(&mask, SIGPIPE), 0);
    }
    std::signal(SIGPIPE, previous);
}

} // namespace
} // namespace talveros
