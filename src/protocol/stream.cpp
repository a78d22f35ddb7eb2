#include "protocol/stream.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace talveros {
namespace {

// Reads up to `size` bytes at `offset` (from the current position where the file has none, such as
// a pipe) until they are in or the file ends; the count read, or -1 with errno set.
ssize_t readAt(int fd, std::uint8_t* buffer, std::size_t size, off_t offset) {
    bool positioned = true;
    std::size_t got = 0;
    while (got < size) {
        ssize_t n = positioned ? ::pread(fd, buffer + got, size - got, offset + static_cast<off_t>(got)) : -1;
        if (positioned && n < 0 && errno == ESPIPE) {
            positioned = false;
        }
        if (!positioned) {
            n = ::read(fd, buffer + got, size - got);
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return -1;
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

} // namespace

FileSendResult Stream::sendFileRange(int fd, off_t offset, std::size_t count,
                                     std::span<std::uint8_t> buffer) {
    FileSendResult result;
    if (buffer.empty() && count > 0) {
        result.end = FileSendResult::End::ReadFailed;
        result.error = EINVAL;
        return result;
    }
    while (result.sent < count) {
        const std::size_t wanted = std::min(count - result.sent, buffer.size());
        const ssize_t n = readAt(fd, buffer.data(), wanted, offset + static_cast<off_t>(result.sent));
        if (n < 0) {
            result.end = FileSendResult::End::ReadFailed;
            result.error = errno;
            return result;
        }
        if (static_cast<std::size_t>(n) < wanted) {
            result.end = FileSendResult::End::FileEnded;
            return result;
        }
        if (!sendAll(ByteView(buffer.data(), wanted))) {
            result.end = FileSendResult::End::SendFailed;
            return result;
        }
        result.sent += wanted;
    }
    return result;
}

} // namespace talveros
