// The floor bench/sim_upload.sh measures the emulator's upload speed against: the least a fan's side
// must do with an upload, and nothing more (no control connection, no reports, no name checks, no
// faults). On 127.0.0.1 it answers each upload's name frame "ready", receives the data in reads of
// 1 MiB (as the emulator does), writes them to FOLDER/upload.bin, drops the closing greeting and
// closes the connection, one upload after another until it is stopped.
// Usage: plain_card_receiver FOLDER     (prints "listening on 127.0.0.1:PORT" once ready)
#include "loopback_listener.h"
#include "protocol/frame_codec.h"
#include "protocol/upload_reply.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// One upload: the greeting and name frame, the reply, the data into `path`.
void receiveUpload(int connection, const std::string& path, std::vector<std::uint8_t>& buffer) {
    using namespace talveros;
    Bytes start;
    UploadFrameParse name;
    while (name.status != UploadFrameParse::Status::Frame) {
        const ssize_t n = ::recv(connection, buffer.data(), buffer.size(), 0);
        if (n <= 0) {
            return;
        }
        start.insert(start.end(), buffer.begin(), buffer.begin() + n);
        if (start.size() > uploadGreetingSize) {
            name = parseUploadFrame(ByteView(start).subspan(uploadGreetingSize));
            if (name.status == UploadFrameParse::Status::Invalid) {
                return;
            }
        }
    }
    const Bytes reply = encodeUploadReply(0x01, 0);
    if (::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(reply.size())) {
        return;
    }
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0) {
        std::perror(path.c_str());
        return;
    }
    const std::size_t early = uploadGreetingSize + name.consumed;
    bool ok = writeAll(file, start.data() + early, start.size() - early);
    off_t stored = static_cast<off_t>(start.size() - early);
    for (ssize_t n; ok && (n = ::recv(connection, buffer.data(), buffer.size(), 0)) > 0;) {
        ok = writeAll(file, buffer.data(), static_cast<std::size_t>(n));
        stored += n;
    }
    const auto greeting = uploadGreeting();
    if (ok && stored >= static_cast<off_t>(greeting.size())) {
        ok = ::ftruncate(file, stored - static_cast<off_t>(greeting.size())) == 0;
    }
    ::close(file);
    if (!ok) {
        std::fprintf(stderr, "plain_card_receiver: could not store %s\n", path.c_str());
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: plain_card_receiver FOLDER\n");
        return 2;
    }
    const std::string path = std::string(argv[1]) + "/upload.bin";
    const auto loopback = talveros::listenOnLoopback(4);
    const int listener = loopback.fd;
    if (listener < 0) {
        std::perror("listen on 127.0.0.1");
        return 1;
    }
    std::printf("listening on 127.0.0.1:%d\n", loopback.port);
    std::fflush(stdout);
    std::vector<std::uint8_t> buffer(1 << 20);
    for (;;) {
        const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0 && (errno == EINTR || errno == ECONNABORTED)) {
            continue;
        }
        if (connection < 0) {
            std::perror("accept");
            return 1;
        }
        receiveUpload(connection, path, buffer);
        ::close(connection);
    }
}
