#include "protocol/tcp_stream.h"

#include "protocol/tcp_acknowledged.h"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace talveros {
namespace {

using Clock = std::chrono::steady_clock;

bool setBlocking(int fd, bool blocking) {
    const int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0) {
        return false;
    }
    return fcntl(fd, F_SETFL, blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK)) == 0;
}

// Waits for `events` on fd; a limit of zero or less waits without end. Retries on signals.
bool waitFor(int fd, short events, std::chrono::milliseconds limit) {
    pollfd p{fd, events, 0};
    const int timeout = limit.count() > 0 ? static_cast<int>(limit.count()) : -1;
    for (;;) {
        const int rc = poll(&p, 1, timeout);
        if (rc < 0 && errno == EINTR) {
            continue;
        }
        return rc > 0;
    }
}

// Waits up to `limit` for a connect under way to finish, looking at `stop` every few milliseconds;
// false on a stop or at the limit.
bool waitConnected(int fd, std::chrono::milliseconds limit, const std::stop_token& stop) {
    if (!stop.stop_possible()) {
        return waitFor(fd, POLLOUT, limit);
    }
    const auto deadline = Clock::now() + limit;
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (stop.stop_requested() || left.count() <= 0) {
            return false;
        }
        if (waitFor(fd, POLLOUT, std::min(left, std::chrono::milliseconds(20)))) {
            return true;
        }
    }
}

// Bytes handed to the system that the peer has not acknowledged yet; -1 when the system cannot tell.
int unacknowledgedBytes(int fd) {
    int count = 0;
    return ::ioctl(fd, SIOCOUTQ, &count) == 0 ? count : -1;
}

// The stall limit of a send that waits for room: it fails once the peer has acknowledged no byte
// for the limit. The stall is measured by what the peer acknowledges, not by room: the system
// reports room only once a third of a send buffer of several megabytes is free, which a slow but
// steady link (tens of kilobytes a second) takes far longer than the limit to drain.
class StallWatch {
public:
    explicit StallWatch(std::chrono::milliseconds limit) : limit_(limit), progressAt_(Clock::now()) {}

    // Some bytes were taken by the system.
    void sent() {
        progressAt_ = Clock::now();
        queued_ = -1;
    }

    // The send buffer is full: waits a little for room; false once the stall limit has passed.
    bool waitForRoom(int fd) {
        waitFor(fd, POLLOUT, std::min(limit_, std::chrono::milliseconds(100)));
        const int now = unacknowledgedBytes(fd);
        if (queued_ >= 0 && now >= 0 && now < queued_) {
            progressAt_ = Clock::now();
        }
        queued_ = now;
        return Clock::now() - progressAt_ < limit_;
    }

private:
    std::chrono::milliseconds limit_;
    Clock::time_point progressAt_;
    int queued_ = -1; // unacknowledged bytes at the last look, -1 before the first
};

// Keeps SIGPIPE from this thread for its lifetime: sendfile has no MSG_NOSIGNAL, and a connection
// the peer has closed must show as a failed send, not end the process. After a failure a SIGPIPE it
// raised is taken back before the signal is let through again. (The failure need not be the one
// that raised it: a sendfile that had sent some bytes first returns their count, and the next one
// fails.)
class PipeSignalHeld {
public:
    PipeSignalHeld() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t previous;
        held_ = pthread_sigmask(SIG_BLOCK, &pipe_, &previous) == 0 && sigismember(&previous, SIGPIPE) == 0;
    }
    ~PipeSignalHeld() {
        if (!held_) {
            return; // not ours to touch: it was held before, or could not be
        }
        sigset_t pending;
        if (failed_ && sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1) {
            const timespec none{};
            while (sigtimedwait(&pipe_, nullptr, &none) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_UNBLOCK, &pipe_, nullptr);
    }
    PipeSignalHeld(const PipeSignalHeld&) = delete;
    PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

    // The send failed: it may have raised the signal.
    void failed() { failed_ = true; }

private:
    sigset_t pipe_{};
    bool held_ = false;
    bool failed_ = false;
};

// After a failed sendfile: whether the file still reads at `offset` (then the connection failed).
bool fileReads(int fd, off_t offset, int& error) {
    std::uint8_t byte = 0;
    for (;;) {
        if (::pread(fd, &byte, 1, offset) >= 0) {
            return true;
        }
        if (errno != EINTR) {
            error = errno;
            return false;
        }
    }
}

} // namespace

std::unique_ptr<TcpStream> TcpStream::connect(const std::string& host, int port,
                                              std::chrono::milliseconds limit, std::stop_token stop) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const std::string numeric = host == "localhost" ? "127.0.0.1" : host;
    if (port <= 0 || port > 65535 || inet_pton(AF_INET, numeric.c_str(), &address.sin_addr) != 1) {
        return nullptr;
    }
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return nullptr;
    }
    auto stream = std::make_unique<TcpStream>(fd);
    if (!setBlocking(fd, false)) {
        return nullptr;
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (errno != EINPROGRESS ||
            !waitConnected(fd, limit.count() > 0 ? limit : std::chrono::milliseconds(1), stop)) {
            return nullptr;
        }
        int error = 0;
        socklen_t length = sizeof error;
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
            return nullptr;
        }
    }
    if (!setBlocking(fd, true)) {
        return nullptr;
    }
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one); // commands are tiny; send them at once
    return stream;
}

namespace {

// Empties the wake counter; one already empty (another wait drained it) has nothing to read.
void drainWake(int wakeFd) {
    std::uint64_t drained = 0;
    [[maybe_unused]] const auto got = ::read(wakeFd, &drained, sizeof drained);
}

} // namespace

TcpStream::TcpStream(int fd) : fd_(fd), wakeFd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

TcpStream::~TcpStream() {
    close();
    if (wakeFd_ >= 0) {
        ::close(wakeFd_);
    }
}

void TcpStream::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

void TcpStream::setKeepAlive(std::chrono::seconds idle, std::chrono::seconds interval, int probes) {
    const int on = 1;
    const int idleSeconds = static_cast<int>(idle.count());
    const int intervalSeconds = static_cast<int>(interval.count());
    ::setsockopt(fd_, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(fd_, IPPROTO_TCP, TCP_KEEPIDLE, &idleSeconds, sizeof idleSeconds);
    ::setsockopt(fd_, IPPROTO_TCP, TCP_KEEPINTVL, &intervalSeconds, sizeof intervalSeconds);
    ::setsockopt(fd_, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
}

Stream::Readiness TcpStream::waitReady(bool reading, bool writing, std::chrono::milliseconds limit) {
    const bool closed = fd_ < 0 || shutDown_;
    if (closed && reading) {
        return {true, false}; // the read tells
    }
    // Closed and not reading: only a wake() or the limit ends the wait (poll skips a negative fd).
    const short events = closed ? 0 : static_cast<short>((reading ? POLLIN : 0) | (writing ? POLLOUT : 0));
    pollfd p[2] = {{closed ? -1 : fd_, events, 0}, {wakeFd_, POLLIN, 0}};
    const int count = wakeFd_ >= 0 ? 2 : 1;
    const int timeout = static_cast<int>(std::max<std::int64_t>(limit.count(), 1));
    const int rc = ::poll(p, static_cast<nfds_t>(count), timeout);
    if (rc <= 0) {
        return {}; // the limit, or a signal: the caller looks again
    }
    if (count == 2 && (p[1].revents & POLLIN) != 0) {
        drainWake(wakeFd_);
    }
    Readiness ready;
    ready.readable = reading && (p[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0;
    ready.writable = writing && (p[0].revents & (POLLOUT | POLLERR)) != 0;
    return ready;
}

void TcpStream::wake() {
    if (wakeFd_ >= 0) {
        const std::uint64_t one = 1;
        // Fails only when the counter is full, and then the stream is woken already.
        [[maybe_unused]] const auto written = ::write(wakeFd_, &one, sizeof one);
    }
}

long TcpStream::sendSome(ByteView bytes) {
    for (;;) {
        if (fd_ < 0 || shutDown_) {
            return -1;
        }
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0) {
            written_ += static_cast<std::uint64_t>(n);
            return static_cast<long>(n);
        }
        if (errno == EINTR) {
            continue;
        }
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    }
}

bool TcpStream::sendAll(ByteView bytes) {
    // With a stall limit the send must not block: a blocking send of a large buffer waits for room
    // for all of it, so a peer that stops reading mid-buffer would hold it without end.
    const bool bounded = sendStallLimit_.count() > 0;
    StallWatch stall(sendStallLimit_);
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        if (fd_ < 0 || shutDown_) {
            return false;
        }
        const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent,
                                 MSG_NOSIGNAL | (bounded ? MSG_DONTWAIT : 0));
        if (n >= 0) {
            sent += static_cast<std::size_t>(n);
            written_ += static_cast<std::uint64_t>(n);
            stall.sent();
            continue;
        }
        if (errno == EINTR) {
            continue;
        }
        if (!bounded || (errno != EAGAIN && errno != EWOULDBLOCK) || !stall.waitForRoom(fd_)) {
            return false;
        }
    }
    return true;
}

FileSendResult TcpStream::sendFileRange(int fd, off_t offset, std::size_t count,
                                        std::span<std::uint8_t> buffer) {
    using End = FileSendResult::End;
    FileSendResult result;
    bool fromFile = true; // false once the system has said it cannot send from this file
    {
        // A blocking sendfile waits for room inside the system, with the pages it has read at hand;
        // with a stall limit the socket's send time-out (setSendStallLimit) ends that wait every
        // 100 ms, so that what the peer acknowledges can be looked at.
        const bool bounded = sendStallLimit_.count() > 0;
        PipeSignalHeld pipeSignal;
        StallWatch stall(sendStallLimit_);
        while (result.sent < count && result.end == End::Sent) {
            if (fd_ < 0 || shutDown_) {
                result.end = End::SendFailed;
                break;
            }
            off_t at = offset + static_cast<off_t>(result.sent);
            const ssize_t n = ::sendfile(fd_, fd, &at, count - result.sent);
            if (n > 0) {
                result.sent += static_cast<std::size_t>(n);
                written_ += static_cast<std::uint64_t>(n);
                stall.sent();
                continue;
            }
            const int error = errno;
            if (n == 0) {
                result.end = End::FileEnded;
            } else if (error == EINTR) {
                continue;
            } else if (error == EINVAL || error == ENOSYS || error == ESPIPE) {
                fromFile = false; // a file the system cannot send from (at an offset): read it below
                break;
            } else if (bounded && (error == EAGAIN || error == EWOULDBLOCK)) {
                if (!stall.waitForRoom(fd_)) {
                    result.end = End::SendFailed;
                }
            } else {
                // Either side may have failed; the file tells which.
                result.end = fileReads(fd, at, result.error) ? End::SendFailed : End::ReadFailed;
            }
        }
        if (result.end != End::Sent) {
            pipeSignal.failed();
        }
    }
    if (fromFile) {
        return result;
    }
    FileSendResult rest =
        Stream::sendFileRange(fd, offset + static_cast<off_t>(result.sent), count - result.sent, buffer);
    rest.sent += result.sent;
    return rest;
}

void TcpStream::setSendStallLimit(std::chrono::milliseconds limit) {
    sendStallLimit_ = limit;
    // Only a blocking send waits for it (sendfile); the others pass MSG_DONTWAIT under a limit.
    const auto wait = limit.count() > 0 ? std::min(limit, std::chrono::milliseconds(100)) : limit;
    const timeval timeout{0, static_cast<suseconds_t>(wait.count() * 1000)};
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
}

bool TcpStream::sendAllWithin(ByteView bytes, std::chrono::milliseconds limit) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + limit;
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        if (fd_ < 0 || shutDown_) {
            return false;
        }
        const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                return false;
            }
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0 || !waitFor(fd_, POLLOUT, left)) {
                return false;
            }
            continue;
        }
        written_ += static_cast<std::uint64_t>(n);
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

long TcpStream::receive(std::span<std::uint8_t> buffer) {
    return receiveFor(buffer, std::chrono::milliseconds(0));
}

long TcpStream::receiveFor(std::span<std::uint8_t> buffer, std::chrono::milliseconds limit) {
    for (;;) {
        if (fd_ < 0 || shutDown_) {
            return -1;
        }
        if (limit.count() > 0 && !waitFor(fd_, POLLIN, limit)) {
            return -1;
        }
        const ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (shutDown_ && n == 0) {
            return -1; // our own shutdown, not the peer closing
        }
        return static_cast<long>(n);
    }
}

PeerEnd TcpStream::finishSending(std::chrono::milliseconds limit) {
    if (fd_ < 0 || shutDown_) {
        return PeerEnd::Interrupted;
    }
    if (::shutdown(fd_, SHUT_WR) != 0) {
        return shutDown_ ? PeerEnd::Interrupted : PeerEnd::Lost; // the peer has reset it already
    }
    // The limit counts from the last byte the peer acknowledged: a slow peer still reading what the
    // buffers hold (megabytes, on a slow link) is not taken for one that stopped.
    const bool bounded = limit.count() > 0;
    auto deadline = Clock::now() + limit;
    int queued = unacknowledgedBytes(fd_);
    bool peerClosed = false;
    std::array<std::uint8_t, 4096> dropped{};
    for (;;) {
        if (shutDown_) {
            return PeerEnd::Interrupted;
        }
        const int now = unacknowledgedBytes(fd_);
        if (peerClosed) {
            // Its close carries the acknowledgement of what it took; a reset may follow a close
            // that left bytes unread.
            int error = 0;
            socklen_t length = sizeof error;
            if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error != 0) {
                return PeerEnd::Lost;
            }
            if (now <= 0) { // -1: the system cannot tell, and the close has to do
                // A reset after the peer's close drops the send queue too: only the peer's
                // acknowledgement of every byte tells that it read them.
                const auto acknowledged = acknowledgedBytes(fd_);
                return acknowledged && *acknowledged < written_ ? PeerEnd::Lost : PeerEnd::Confirmed;
            }
        }
        if (now >= 0 && queued >= 0 && now < queued) {
            deadline = Clock::now() + limit;
        }
        queued = now;
        int wait = 100; // the acknowledgements are looked at this often
        if (bounded) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) {
                return peerClosed ? PeerEnd::Lost : PeerEnd::Unconfirmed;
            }
            wait = static_cast<int>(std::min<std::int64_t>(left, wait));
        }
        // Once the peer has closed, its end stays readable: then only the acknowledgement of the last
        // bytes is awaited, a few milliseconds at a time.
        if (peerClosed) {
            wait = std::min(wait, 5);
        }
        pollfd p[2] = {{peerClosed ? -1 : fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        const int rc = ::poll(p, wakeFd_ >= 0 ? 2 : 1, wait);
        if (rc < 0 && errno != EINTR) {
            return PeerEnd::Lost;
        }
        if (shutDown_) {
            return PeerEnd::Interrupted;
        }
        if (rc > 0 && wakeFd_ >= 0 && (p[1].revents & POLLIN) != 0) {
            drainWake(wakeFd_); // a wake() without a shutdown ends no wait here
        }
        if (rc <= 0 || peerClosed || (p[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
            continue;
        }
        const ssize_t n = ::recv(fd_, dropped.data(), dropped.size(), MSG_DONTWAIT);
        if (n == 0) {
            peerClosed = true;
        } else if (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
            return PeerEnd::Lost; // a reset
        }
    }
}

void TcpStream::reset() {
    if (fd_ >= 0) {
        const linger abortive{1, 0}; // close() then sends a reset and drops the send queue
        ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
        close();
    }
}

void TcpStream::shutdown() {
    shutDown_ = true;
    if (fd_ >= 0) {
        ::shutdown(fd_, SHUT_RDWR);
    }
    wake();
}

} // namespace talveros
