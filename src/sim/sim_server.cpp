#include "sim/sim_server.h"

#include "protocol/tcp_stream.h"
#include "sim/fan_connection.h"
#include "sim/send_shaper.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace talveros::sim {
namespace {

using Clock = std::chrono::steady_clock;

// Large reads keep an upload at loopback speed: few system calls, large writes to the card.
constexpr std::size_t readBufferSize = 1 << 20;
constexpr std::chrono::milliseconds splitPause{50};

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

SimServer::SimServer(FanDevice& device, std::chrono::milliseconds reportInterval)
    : device_(device), reportInterval_(reportInterval) {}

SimServer::~SimServer() {
    workers_.clear(); // each jthread asks its connection to stop and joins it
    if (listenFd_ >= 0) {
        ::close(listenFd_);
    }
}

std::optional<std::string> SimServer::listen(const std::string& address, int port) {
    sockaddr_in bound{};
    bound.sin_family = AF_INET;
    bound.sin_port = htons(static_cast<std::uint16_t>(port));
    if (port < 0 || port > 65535 || inet_pton(AF_INET, address.c_str(), &bound.sin_addr) != 1) {
        return "not a dotted IPv4 address and port: " + address + ":" + std::to_string(port);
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
    workers_.remove_if([](const Worker& worker) { return worker.done->load(); });
}

void SimServer::serve(int stopFd) {
    for (;;) {
        pollfd waits[2] = {{listenFd_, POLLIN, 0}, {stopFd, POLLIN, 0}};
        const int rc = poll(waits, 2, 1000);
        if (rc < 0 && errno != EINTR) {
            break;
        }
        if (waits[1].revents != 0) {
            break;
        }
        reapFinished();
        if (rc <= 0 || (waits[0].revents & POLLIN) == 0) {
            continue;
        }
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        const int fd = accept4(listenFd_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
        if (fd < 0) {
            continue; // the peer gave up before we took it, or we are out of descriptors for now
        }
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one); // reports go out at once
        auto done = std::make_shared<std::atomic<bool>>(false);
        const int id = nextId_++;
        workers_.push_back(
            {done, std::jthread([this, fd, id, name = peerName(peer), done](std::stop_token stop) {
                 runConnection(stop, fd, id, name);
                 *done = true;
             })});
    }
    workers_.clear();
}

void SimServer::runConnection(std::stop_token stop, int fd, int id, const std::string& peer) {
    TcpStream stream(fd);
    std::stop_callback wake(stop, [&stream] { stream.shutdown(); });
    FanConnection connection(device_, id, peer);
    SendShaper shaper(device_.faults(), static_cast<unsigned>(id));
    Bytes buffer(readBufferSize);
    auto nextReport = Clock::time_point::max();
    bool closeSeen = false;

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
        pollfd wait{stream.fd(), POLLIN, 0};
        const int rc = poll(&wait, 1, waitMs(nextReport));
        if (rc < 0 && errno != EINTR) {
            break;
        }
        if (rc <= 0) {
            continue;
        }
        const long n = stream.receive(buffer);
        if (n <= 0) {
            connection.onClosed(n == 0);
            closeSeen = true;
            break;
        }
        const bool wasControl = connection.kind() == FanConnection::Kind::Control;
        const SessionOutput out = connection.onBytes(ByteView(buffer.data(), static_cast<std::size_t>(n)));
        if (!deliver(out)) {
            break;
        }
        if (out.stopReading) {
            // Read nothing more: wait only for the host to give up (or for shutdown), so the
            // host's sends fill the socket buffers and stall.
            pollfd hangUp{stream.fd(), POLLRDHUP, 0};
            while (!stop.stop_requested() && poll(&hangUp, 1, -1) < 0 && errno == EINTR) {
            }
            break;
        }
        if (!wasControl && connection.kind() == FanConnection::Kind::Control) {
            nextReport = Clock::now() + reportInterval_;
        }
    }
    if (!closeSeen) {
        connection.onClosed(false);
    }
}

} // namespace talveros::sim
