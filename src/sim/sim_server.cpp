#include "sim/sim_server.h"

#include "protocol/tcp_stream.h"
#include "sim/fan_connection.h"
#include "sim/send_shaper.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace talveros::sim {
namespace {

using Clock = std::chrono::steady_clock;

// Large reads keep an upload at loopback speed: few system calls, large writes to the card. Until a
// connection says it is an upload it gets a small buffer (a control frame fits in 4 KiB).
constexpr std::size_t uploadReadBufferSize = 1 << 20;
constexpr std::size_t readBufferSize = 16 << 10;
constexpr std::chrono::milliseconds splitPause{50};
// Out of file descriptors, the listener is tried again this often (or when a connection ends).
constexpr std::chrono::milliseconds acceptPause{1000};

std::string peerName(const sockaddr_in& address) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    return std::string(text) + ":" + std::to_string(ntohs(address.sin_port));
}

int waitMs(Clock::time_point until) {
    if (until == Clock::time_point::max()) {
        return -1;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
}

} // namespace

SimServer::SimServer(FanDevice& device, std::chrono::milliseconds reportInterval, ServerLimits limits)
    : device_(device), reportInterval_(reportInterval), limits_(limits) {}

SimServer::~SimServer() {
    workers_.clear(); // each thread is asked to stop its connection and joined
    for (const int fd : {listenFd_, finishedPipe_[0], finishedPipe_[1]}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

std::optional<std::string> SimServer::listen(const std::string& address, int port) {
    sockaddr_in bound{};
    bound.sin_family = AF_INET;
    bound.sin_port = htons(static_cast<std::uint16_t>(port));
    if (port < 0 || port > 65535 || inet_pton(AF_INET, address.c_str(), &bound.sin_addr) != 1) {
        return "not a dotted IPv4 address and port: " + address + ":" + std::to_string(port);
    }
    if (pipe2(finishedPipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        return std::string("cannot create a pipe: ") + std::strerror(errno);
    }
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) {
        return std::string("cannot create a socket: ") + std::strerror(errno);
    }
    const int one = 1;
    setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (bind(listenFd_, reinterpret_cast<const sockaddr*>(&bound), sizeof bound) != 0 ||
        ::listen(listenFd_, 16) != 0) {
        return "cannot listen on " + address + ":" + std::to_string(port) + ": " + std::strerror(errno);
    }
    socklen_t length = sizeof bound;
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&bound), &length);
    address_ = address;
    port_ = ntohs(bound.sin_port);
    return std::nullopt;
}

void SimServer::reapFinished() {
    workers_.remove_if([](const Worker& worker) { return worker.done.load(); });
}

void SimServer::serve(int stopFd) {
    for (;;) {
        if (acceptPausedUntil_ && Clock::now() >= *acceptPausedUntil_) {
            acceptPausedUntil_.reset();
        }
        // While paused the listener is not polled: it stays readable, and polling it would spin.
        pollfd waits[3] = {{stopFd, POLLIN, 0},
                           {finishedPipe_[0], POLLIN, 0},
                           {acceptPausedUntil_ ? -1 : listenFd_, POLLIN, 0}};
        const int rc = poll(waits, 3, acceptPausedUntil_ ? waitMs(*acceptPausedUntil_) : -1);
        if (rc < 0 && errno != EINTR) {
            break;
        }
        if (waits[0].revents != 0) {
            break;
        }
        if (waits[1].revents != 0) {
            char drained[64];
            while (::read(finishedPipe_[0], drained, sizeof drained) > 0) {
            }
            reapFinished();
            acceptPausedUntil_.reset(); // a connection ended: its descriptor is free again
        }
        if ((waits[2].revents & POLLIN) != 0) {
            acceptOne();
        }
    }
    workers_.clear();
}

void SimServer::acceptOne() {
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    const int fd = accept4(listenFd_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    if (fd < 0) {
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
            device_.log(std::string("cannot take a connection (") + std::strerror(errno) +
                        "): waiting until one ends");
            acceptPausedUntil_ = Clock::now() + acceptPause;
        }
        return; // otherwise the peer gave up before we took it
    }
    reapFinished();
    const int id = nextId_++;
    const std::string name = peerName(peer);
    if (workers_.size() >= limits_.maxConnections) {
        device_.log("[" + std::to_string(id) + "] connection from " + name +
                    " closed: " + std::to_string(limits_.maxConnections) + " connections already");
        ::close(fd);
        return;
    }
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one); // reports go out at once
    Worker& worker = workers_.emplace_back();
    worker.thread = std::make_unique<SmallThread>([this, fd, id, name, &worker](std::stop_token stop) {
        runConnection(stop, fd, id, name);
        worker.done = true;
        const char byte = 1;
        [[maybe_unused]] const auto ignored = ::write(finishedPipe_[1], &byte, 1);
    });
    if (!worker.thread->started()) {
        device_.log("[" + std::to_string(id) + "] connection from " + name + " closed: no thread for it");
        ::close(fd);
        workers_.pop_back();
    }
}

void SimServer::runConnection(std::stop_token stop, int fd, int id, const std::string& peer) {
    TcpStream stream(fd);
    std::stop_callback wake(stop, [&stream] { stream.shutdown(); });
    FanConnection connection(device_, id, peer);
    SendShaper shaper(device_.faults(), static_cast<unsigned>(id));
    Bytes buffer(readBufferSize);
    const auto greetingDeadline = Clock::now() + limits_.greetingLimit;
    auto nextReport = Clock::time_point::max();
    bool reading = true;
    bool closeSeen = false;
    // slow-upload: an upload's bytes are read no faster than the rate, in pieces of a 20th of a second.
    const std::optional<std::uint64_t> uploadRate = device_.faults().uploadRate;
    std::uint64_t uploadBytesRead = 0;
    std::optional<Clock::time_point> uploadStarted;

    // Sends what the connection answered; false when the connection is to end.
    const auto deliver = [&](const SessionOutput& out) {
        for (const auto& send : shaper.shape(out.frames, connection.kind() == FanConnection::Kind::Control)) {
            if (!stream.sendAll(send.bytes)) {
                return false;
            }
            if (send.pauseAfter) {
                std::this_thread::sleep_for(splitPause);
            }
        }
        return !out.close;
    };

    while (!stop.stop_requested()) {
        const bool greeted = connection.kind() != FanConnection::Kind::Unknown;
        if (!greeted && Clock::now() >= greetingDeadline) {
            device_.log("[" + std::to_string(id) + "] connection from " + peer + " sent no greeting within " +
                        std::to_string(limits_.greetingLimit.count()) + " ms, closed");
            break;
        }
        if (Clock::now() >= nextReport) {
            nextReport += reportInterval_;
            if (nextReport < Clock::now()) {
                nextReport = Clock::now() + reportInterval_; // fell behind: no burst to catch up
            }
            if (!deliver(connection.onReportTimer())) {
                break;
            }
            continue;
        }
        // Once the fan reads nothing more it waits only for the host to hang up (or for shutdown),
        // so the host's sends fill the socket buffers and stall; reports still go out. A hung upload
        // does not see the host end its sending either (that end sits behind the bytes it never
        // reads): only a reset, or the host gone both ways, ends it.
        const bool hungUpload = !reading && connection.kind() == FanConnection::Kind::Upload;
        pollfd wait{stream.fd(), static_cast<short>(reading ? POLLIN : hungUpload ? 0 : POLLRDHUP), 0};
        const int rc = poll(&wait, 1, waitMs(greeted ? nextReport : std::min(nextReport, greetingDeadline)));
        if (rc < 0 && errno != EINTR) {
            break;
        }
        if (rc <= 0) {
            continue;
        }
        if (!reading) {
            break;
        }
        const bool paced = uploadRate && connection.kind() == FanConnection::Kind::Upload;
        std::size_t wanted = std::min(buffer.size(), connection.readLimit());
        if (paced) {
            wanted = std::min<std::size_t>(wanted, std::max<std::uint64_t>(*uploadRate / 20, 1024));
        }
        const long n = stream.receive(std::span(buffer).first(wanted));
        if (n <= 0) {
            connection.onClosed(n == 0);
            closeSeen = true;
            break;
        }
        const SessionOutput out = connection.onBytes(ByteView(buffer.data(), static_cast<std::size_t>(n)));
        if (!deliver(out)) {
            break;
        }
        if (paced) {
            uploadStarted = uploadStarted.value_or(Clock::now());
            uploadBytesRead += static_cast<std::uint64_t>(n);
            const auto due = *uploadStarted +
                             std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                 static_cast<double>(uploadBytesRead) / static_cast<double>(*uploadRate)));
            while (!stop.stop_requested() && Clock::now() < due) {
                std::this_thread::sleep_for(
                    std::min<Clock::duration>(due - Clock::now(), std::chrono::milliseconds(20)));
            }
        }
        reading = !out.stopReading;
        if (!greeted && connection.kind() == FanConnection::Kind::Control) {
            nextReport = Clock::now() + reportInterval_;
        } else if (!greeted && connection.kind() == FanConnection::Kind::Upload) {
            buffer.resize(uploadReadBufferSize);
        }
    }
    if (!closeSeen) {
        connection.onClosed(false);
    }
}

} // namespace talveros::sim
