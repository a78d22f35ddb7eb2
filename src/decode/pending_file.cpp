#include "decode/pending_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace talveros {
namespace {

// A file flushes while it grows once it holds this much, and again after each further step: the
// final flush then has about one step, or what was written during the last flush, left to write.
constexpr std::uintmax_t flushStep = std::uintmax_t{4} << 20;

std::string randomSuffix() {
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
    std::string suffix(6, 'x');
    for (auto& c : suffix) {
        c = letters[pick(generator)];
    }
    return suffix;
}

} // namespace

std::optional<OutputFolder> OutputFolder::open(const std::filesystem::path& folder, std::string& error) {
    const auto opened = folder.empty() ? std::filesystem::path(".") : folder;
    const int fd = ::open(opened.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = opened.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    return OutputFolder(fd, opened);
}

OutputFolder::OutputFolder(OutputFolder&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) {
    other.fd_ = -1;
}

OutputFolder& OutputFolder::operator=(OutputFolder&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = other.fd_;
        path_ = std::move(other.path_);
        other.fd_ = -1;
    }
    return *this;
}

OutputFolder::~OutputFolder() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::optional<PendingFile> PendingFile::create(const std::filesystem::path& finalPath, std::string& error) {
    const auto folder = OutputFolder::open(finalPath.parent_path(), error);
    if (!folder) {
        error = finalPath.string() + ": " + error.substr(error.rfind(": ") + 2);
        return std::nullopt;
    }
    return create(*folder, finalPath.filename().string(), error);
}

std::optional<PendingFile> PendingFile::create(const OutputFolder& outputFolder, const std::string& fileName,
                                               std::string& error) {
    const auto& folder = outputFolder.path();
    const auto finalPath = folder / fileName;
    // The file keeps a descriptor of its own: it may outlive the folder object.
    const int folderFd = ::fcntl(outputFolder.fd(), F_DUPFD_CLOEXEC, 0);
    if (folderFd < 0) {
        error = finalPath.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    // A device, a named pipe or a socket under the final name is no earlier output to replace: the
    // rename would put a plain file in its place (/dev/null, as root).
    struct stat existing {};
    if (::fstatat(folderFd, fileName.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
        (S_ISCHR(existing.st_mode) || S_ISBLK(existing.st_mode) || S_ISFIFO(existing.st_mode) ||
         S_ISSOCK(existing.st_mode))) {
        error = finalPath.string() + ": it is " +
                (S_ISFIFO(existing.st_mode)   ? "a named pipe"
                 : S_ISSOCK(existing.st_mode) ? "a socket"
                                              : "a device") +
                ", not a file to replace";
        ::close(folderFd);
        return std::nullopt;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = ".";
        name += finalPath.filename().string();
        name += ".part-";
        name += randomSuffix();
        // 0666 before the umask: the finished file gets the permissions any new file would have.
        const int fd = ::openat(folderFd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            return PendingFile(folderFd, fd, folder / name, finalPath);
        }
        if (errno != EEXIST) {
            error = finalPath.string() + ": " + std::strerror(errno);
            ::close(folderFd);
            return std::nullopt;
        }
    }
    ::close(folderFd);
    error = finalPath.string() + ": no free temporary name";
    return std::nullopt;
}

PendingFile::PendingFile(int folderFd, int fd, std::filesystem::path temporaryPath,
                         std::filesystem::path finalPath)
    : folderFd_(folderFd), fd_(fd), temporaryPath_(std::move(temporaryPath)),
      finalPath_(std::move(finalPath)) {}

PendingFile::PendingFile(PendingFile&& other) noexcept
    : folderFd_(other.folderFd_), fd_(other.fd_), writeError_(other.writeError_), done_(other.done_),
      written_(other.written_), flushing_(other.flushing_), flusher_(std::move(other.flusher_)),
      temporaryPath_(std::move(other.temporaryPath_)), finalPath_(std::move(other.finalPath_)) {
    other.folderFd_ = -1;
    other.fd_ = -1;
    other.done_ = true;
}

PendingFile& PendingFile::operator=(PendingFile&& other) noexcept {
    if (this != &other) {
        discard();
        folderFd_ = other.folderFd_;
        fd_ = other.fd_;
        writeError_ = other.writeError_;
        done_ = other.done_;
        written_ = other.written_;
        flushing_ = other.flushing_;
        flusher_ = std::move(other.flusher_);
        temporaryPath_ = std::move(other.temporaryPath_);
        finalPath_ = std::move(other.finalPath_);
        other.folderFd_ = -1;
        other.fd_ = -1;
        other.done_ = true;
    }
    return *this;
}

PendingFile::~PendingFile() {
    discard();
    if (folderFd_ >= 0) {
        ::close(folderFd_);
    }
}

void PendingFile::closeFile() {
    flusher_.reset(); // it uses the descriptor
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

bool PendingFile::append(std::span<const std::uint8_t> bytes) {
    if (fd_ < 0 || flushing_) {
        return false;
    }
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            writeError_ = errno;
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
        written_ += static_cast<std::uintmax_t>(written);
    }
    // Starting the disk's own flushes early matters as much as starting the writes: a disk with a
    // write cache (a virtual machine's, say) may otherwise hold most of the file until the last flush.
    if (!flusher_ && written_ >= flushStep) {
        flusher_ = std::make_unique<DiskFlusher>(fd_, flushStep);
    }
    if (flusher_) {
        flusher_->wrote(written_);
    }
    return true;
}

std::optional<std::uintmax_t> PendingFile::size() const {
    struct stat info {};
    if (fd_ < 0 || ::fstat(fd_, &info) != 0) {
        return std::nullopt;
    }
    return static_cast<std::uintmax_t>(info.st_size);
}

void PendingFile::startFlush() {
    if (done_ || fd_ < 0) {
        return;
    }
    flushing_ = true;
    if (!flusher_) {
        flusher_ = std::make_unique<DiskFlusher>(fd_, 0);
    }
    flusher_->finish();
}

bool PendingFile::commit(std::string& error) {
    if (done_ || fd_ < 0) {
        error = finalPath_.string() + ": already finished";
        return false;
    }
    // Flushed before the rename, so a crash cannot leave an empty or partial file under the final name.
    startFlush();
    const int flushError = flusher_->wait();
    flusher_.reset();
    if (flushError != 0 || ::close(fd_) != 0) {
        writeError_ = flushError != 0 ? flushError : errno; // a full disk may show only here
        error = finalPath_.string() + ": " + std::strerror(writeError_);
        fd_ = -1;
        discard();
        return false;
    }
    fd_ = -1;
    if (::renameat(folderFd_, temporaryPath_.filename().c_str(), folderFd_, finalPath_.filename().c_str()) !=
        0) {
        error = finalPath_.string() + ": " + std::strerror(errno);
        discard();
        return false;
    }
    done_ = true;
    return true;
}

void PendingFile::discard() {
    closeFile();
    if (!done_) {
        ::unlinkat(folderFd_, temporaryPath_.filename().c_str(), 0);
        done_ = true;
    }
}

} // namespace talveros
