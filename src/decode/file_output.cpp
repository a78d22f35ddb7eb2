#include "decode/file_output.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace talveros {

bool writeFileReplacing(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                        std::string& error) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        error = "cannot write " + path.string() + ": it is a folder";
        return false;
    }
    const auto folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    // open() with O_EXCL and mode 0666 gives the temporary the permissions the user's umask allows,
    // like any other file the user makes.
    static std::atomic<unsigned> counter{0};
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        const unsigned tag = std::random_device{}() ^ (counter.fetch_add(1) * 2654435761U);
        temp = (folder / ("." + path.filename().string() + "." + std::to_string(::getpid()) + "." +
                          std::to_string(tag) + ".tmp"))
                   .string();
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        error = "cannot write " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    const auto fail = [&](int code) {
        error = "cannot write " + path.string() + ": " + std::strerror(code);
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    };
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail(errno);
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        return fail(errno);
    }
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(temp.c_str());
        error = "cannot write " + path.string() + ": " + std::strerror(code);
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int code = errno;
        ::unlink(temp.c_str());
        error = "cannot write " + path.string() + ": " + std::strerror(code);
        return false;
    }
    return true;
}

} // namespace talveros
