#pragma once
// A listening TCP socket on 127.0.0.1 at a port the system picks, for the fake fans of the tests and
// benchmarks (which listen nowhere else).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace talveros {

struct LoopbackListener {
    int fd = -1; // -1 when no socket could be made
    int port = 0;
};

// `receiveBuffer`, when above 0, is set before listening: accepted connections take it, so a fan that
// stops reading fills up after a few kilobytes.
inline LoopbackListener listenOnLoopback(int backlog, int receiveBuffer = 0) {
    LoopbackListener listener;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return listener;
    }
    if (receiveBuffer > 0) {
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, backlog) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return listener;
    }
    listener.fd = fd;
    listener.port = ntohs(address.sin_port);
    return listener;
}

} // namespace talveros
