#include "upload/upload_source.h"

#include "protocol/device_types.h"
#include "upload/upload_texts.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace talveros {
namespace {

UploadSource::Problem kindOf(mode_t mode) {
    using Problem = UploadSource::Problem;
    if (S_ISREG(mode)) {
        return Problem::None;
    }
    if (S_ISDIR(mode)) {
        return Problem::Folder;
    }
    if (S_ISFIFO(mode)) {
        return Problem::NamedPipe;
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return Problem::Device;
    }
    if (S_ISSOCK(mode)) {
        return Problem::Socket;
    }
    return Problem::NotAFile;
}

} // namespace

UploadSource::UploadSource(const std::string& path) : path_(path) {
    // O_NONBLOCK: opening a named pipe that nobody writes, or some devices, would otherwise wait
    // without end. O_NOCTTY: a terminal named by mistake must not become this process's own.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) {
        error_ = errno;
        struct stat info {};
        if (error_ == ENOENT || error_ == ENOTDIR) {
            problem_ = Problem::Missing;
        } else if (::stat(path.c_str(), &info) == 0 && kindOf(info.st_mode) != Problem::None) {
            problem_ = kindOf(info.st_mode); // a socket, or a device without its driver, refuses the open
        } else {
            problem_ = Problem::CannotOpen;
        }
        return;
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        error_ = errno;
        problem_ = Problem::CannotOpen;
    } else {
        problem_ = kindOf(info.st_mode);
    }
    // Reads of a regular file never wait for data; the flag is cleared all the same, so that what
    // the upload reads behaves as an ordinary blocking file.
    const int flags = problem_ == Problem::None ? ::fcntl(fd_, F_GETFL) : -1;
    if (problem_ == Problem::None && (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0)) {
        error_ = errno;
        problem_ = Problem::CannotOpen;
    }
    if (problem_ != Problem::None) {
        close();
        return;
    }
    size_ = static_cast<std::int64_t>(info.st_size);
}

void UploadSource::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

std::string UploadSource::problemMessage() const {
    switch (problem_) {
    case Problem::None:
        return {};
    case Problem::Missing:
    case Problem::CannotOpen:
        return upload_text::cannotOpenMessage(path_, std::generic_category().message(error_));
    case Problem::Folder:
        return upload_text::notAFileMessage(path_, "a folder");
    case Problem::NamedPipe:
        return upload_text::notAFileMessage(path_, "a named pipe");
    case Problem::Device:
        return upload_text::notAFileMessage(path_, "a device");
    case Problem::Socket:
        return upload_text::notAFileMessage(path_, "a socket");
    case Problem::NotAFile:
        break;
    }
    return upload_text::notAFileMessage(path_, {});
}

namespace {

// The length of a regular file at `path`; nullopt for anything else.
std::optional<std::int64_t> regularFileLength(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(info.st_size);
}

} // namespace

std::string companionOf(const std::string& path) {
    return std::filesystem::path(path).replace_extension(".mp3").string();
}

bool isVideoFileName(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return extension == ".BIN";
}

std::optional<std::string> emptyVideoRefusal(const std::string& path) {
    if (!isVideoFileName(path) || regularFileLength(path) != std::int64_t{0}) {
        return std::nullopt;
    }
    return upload_text::emptyVideoMessage(path);
}

std::optional<std::string> frameSizeWarning(const std::string& path, std::uint8_t deviceType) {
    const DeviceTypeInfo* info = deviceTypeInfo(deviceType);
    const auto length = isVideoFileName(path) ? regularFileLength(path) : std::nullopt;
    if (!info || !length || *length == 0) {
        return std::nullopt;
    }
    const std::int64_t frameBytes = std::int64_t{3} * info->pixelsPerLine * info->linesPerFrame;
    if (*length % frameBytes == 0) {
        return std::nullopt;
    }
    return upload_text::notWholeFramesMessage(path, *length, frameBytes, modelLabel(deviceType));
}

} // namespace talveros
