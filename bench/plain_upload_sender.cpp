// The floor the upload benchmark measures talveros-cli against: the bare upload exchange with
// nothing around it (no control connection, no progress, no state, no stall limit): the same 200 ms
// pause before the connect, greeting, name frame and reply, then the whole file in one blocking
// sendfile loop and the closing greeting. Usage: plain_upload_sender HOST PORT FILE [--rate]. Exit 0
// when the fan accepted the name and every byte went out.
// With --rate it waits for the fan to close the connection (the emulator has then stored the file)
// and prints the data rate from the first data byte to that close (bench/sim_upload.sh).
#include "protocol/frame_codec.h"
#include "protocol/upload_reply.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <netinet/in.h>
#include <string>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

bool sendAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const bool reportRate = argc == 5 && std::string(argv[4]) == "--rate";
    if (argc != 4 && !reportRate) {
        std::fprintf(stderr, "usage: plain_upload_sender HOST PORT FILE [--rate]\n");
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN); // a fan that closes shows as a failed send
    const int file = ::open(argv[3], O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        std::perror(argv[3]);
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the exchange's pause before connecting
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(std::stoi(argv[2])));
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0 || inet_pton(AF_INET, argv[1], &address.sin_addr) != 1 ||
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        std::perror("connect");
        return 1;
    }
    const auto greeting = talveros::uploadGreeting();
    const std::string name = std::filesystem::path(argv[3]).filename().string();
    const auto frame = talveros::encodeUploadFrame(talveros::asBytes(name));
    std::uint8_t reply[talveros::uploadReplySize];
    std::size_t got = 0;
    if (!frame || !sendAll(fd, greeting.data(), greeting.size()) ||
        !sendAll(fd, frame->data(), frame->size())) {
        return 1;
    }
    while (got < sizeof reply) {
        const ssize_t n = ::recv(fd, reply + got, sizeof reply - got, 0);
        if (n <= 0) {
            return 1;
        }
        got += static_cast<std::size_t>(n);
    }
    if (talveros::checkUploadReply(reply).result != talveros::upload_result::ok) {
        return 1;
    }
    struct stat info {};
    if (::fstat(file, &info) != 0) {
        std::perror(argv[3]);
        return 1;
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    const auto start = std::chrono::steady_clock::now();
    std::size_t total = 0;
    while (total < size) {
        const ssize_t n = ::sendfile(fd, file, nullptr, size - total);
        if (n <= 0) {
            std::perror("sendfile");
            return 1;
        }
        total += static_cast<std::size_t>(n);
    }
    const bool ok = sendAll(fd, greeting.data(), greeting.size());
    if (ok && reportRate) {
        ::shutdown(fd, SHUT_WR);
        for (std::uint8_t rest[4096]; ::recv(fd, rest, sizeof rest, 0) > 0;) {
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%.0f MB/s (%zu bytes in %.2f s)\n", static_cast<double>(total) / seconds / 1e6, total,
                    seconds);
    }
    ::close(fd);
    ::close(file);
    return ok ? 0 : 1;
}
