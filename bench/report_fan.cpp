// A fan that only reports, for bench/reports.sh: on 127.0.0.1 it takes one control connection
// after another and sends it a list report of NAMES videos every 20 ms (50 a second), ignoring what
// the host sends. With `same`, every report is the one before; with `moving`, each report moves the
// playing mark one row on and writes a longer name into one row further on, so that a few rows
// change per report while the rest of the list stays as it was. Up to 100 names carry "clip N"
// (every tenth in Chinese); a longer list has empty names, as many as one report frame holds.
// Usage: report_fan NAMES same|moving     (prints "listening on 127.0.0.1:PORT" once ready)
#include "loopback_listener.h"
#include "protocol/frame_codec.h"
#include "protocol/list_report.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace talveros;

ListReport listOf(int names, std::uint64_t sequence, bool moving) {
    ListReport report;
    for (int i = 0; i < names; ++i) {
        if (names > 100) {
            report.names.emplace_back();
        } else if (i % 10 == 9) {
            report.names.push_back("\xCA\xD3\xC6\xB5 " + std::to_string(i)); // "video" in CP936
        } else {
            report.names.push_back("clip " + std::to_string(i));
        }
    }
    if (moving && names > 0) {
        const auto count = static_cast<std::uint64_t>(names);
        report.names[(sequence * 7) % count] += "*moved";
        report.playingIndex = static_cast<std::uint8_t>(sequence % std::min<std::uint64_t>(count, 100));
    }
    report.deviceType = 0;
    report.loopMode = 1;
    return report;
}

Bytes frameOf(const ListReport& report) {
    Bytes payload{listReportLetter};
    const Bytes data = encodeListReportData(report);
    payload.insert(payload.end(), data.begin(), data.end());
    const auto frame = encodeControlFrame(payload, maxReportPayload);
    if (!frame) {
        std::fprintf(stderr, "report_fan: %zu names do not fit in one report\n", report.names.size());
        std::exit(2);
    }
    return *frame;
}

bool sendAll(int fd, const Bytes& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Reports until the host goes away; whatever it sends is read and dropped.
void serve(int connection, int names, bool moving) {
    const auto period = std::chrono::milliseconds(20);
    auto next = std::chrono::steady_clock::now();
    std::uint8_t scratch[4096];
    for (std::uint64_t sequence = 0;; ++sequence) {
        if (!sendAll(connection, frameOf(listOf(names, sequence, moving)))) {
            return;
        }
        next += period;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                next - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                break;
            }
            pollfd in{connection, POLLIN, 0};
            if (::poll(&in, 1, static_cast<int>(left.count())) > 0 &&
                ::recv(connection, scratch, sizeof scratch, 0) <= 0) {
                return;
            }
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc == 3 ? argv[2] : "";
    const int names = argc == 3 ? std::atoi(argv[1]) : -1;
    if (names < 0 || (mode != "same" && mode != "moving")) {
        std::fprintf(stderr, "usage: report_fan NAMES same|moving\n");
        return 2;
    }
    frameOf(listOf(names, 0, mode == "moving")); // says so now when the list cannot be sent
    const auto loopback = talveros::listenOnLoopback(4);
    const int listener = loopback.fd;
    if (listener < 0) {
        std::perror("listen on 127.0.0.1");
        return 1;
    }
    std::printf("listening on 127.0.0.1:%d\n", loopback.port);
    std::fflush(stdout);
    for (;;) {
        const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0 && (errno == EINTR || errno == ECONNABORTED)) {
            continue;
        }
        if (connection < 0) {
            std::perror("accept");
            return 1;
        }
        std::thread([connection, names, moving = mode == "moving"] {
            serve(connection, names, moving);
            ::close(connection);
        }).detach();
    }
}
