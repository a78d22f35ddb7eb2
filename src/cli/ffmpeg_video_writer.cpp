#include "cli/ffmpeg_video_writer.h"

#include "decode/process_runner.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace talveros::cli {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr std::size_t errorTailBytes = 2048;

ProcessStatus statusFrom(int raw) {
    if (WIFEXITED(raw)) {
        return {true, WEXITSTATUS(raw)};
    }
    return {false, WIFSIGNALED(raw) ? WTERMSIG(raw) : -1};
}

// write() with SIGPIPE held back in this thread: a child that has gone away gives EPIPE, and the
// signal it raised is taken off the pending set instead of ending the process.
ssize_t writeWithoutSigpipe(int fd, const std::uint8_t* data, std::size_t size) {
    sigset_t pipeOnly;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous);
    const ssize_t written = ::write(fd, data, size);
    const int error = errno;
    if (written < 0 && error == EPIPE) {
        const timespec now{0, 0};
        sigtimedwait(&pipeOnly, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = error;
    return written;
}

// An unlinked file in the temporary folder: the child's stderr, readable afterwards, gone at exit.
int anonymousFile(std::string& error) {
    std::string pattern = (std::filesystem::temp_directory_path() / "talveros-ffmpeg-XXXXXX").string();
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        error = std::string("cannot create a file for ffmpeg's messages: ") + std::strerror(errno);
        return -1;
    }
    ::unlink(pattern.c_str());
    return fd;
}

// Owns the posix_spawn attribute objects for the length of one start().
} // namespace

std::optional<VideoFormat> videoFormatFor(const std::filesystem::path& output) {
    std::string extension = output.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".mp4") {
        return VideoFormat::Mp4;
    }
    if (extension == ".gif") {
        return VideoFormat::Gif;
    }
    return std::nullopt;
}

std::vector<std::string> ffmpegVideoCommand(VideoFormat format, int width, int height, int framesPerSecond,
                                            const std::filesystem::path& output) {
    std::vector<std::string> argv = {"ffmpeg",
                                     "-hide_banner",
                                     "-loglevel",
                                     "error",
                                     "-nostats",
                                     "-f",
                                     "rawvideo",
                                     "-pix_fmt",
                                     "rgb24",
                                     "-s",
                                     std::to_string(width) + "x" + std::to_string(height),
                                     "-r",
                                     std::to_string(framesPerSecond),
                                     "-i",
                                     "pipe:0",
                                     "-an"};
    if (format == VideoFormat::Mp4) {
        argv.insert(argv.end(), {"-c:v", "libx264", "-preset", "medium", "-crf", "18", "-pix_fmt", "yuv420p",
                                 "-movflags", "+faststart", "-f", "mp4"});
    } else {
        // One palette per frame: a palette of the whole video would hold every frame in memory first.
        argv.insert(
            argv.end(),
            {"-vf", "split[a][b];[a]palettegen=stats_mode=single[p];[b][p]paletteuse=new=1", "-f", "gif"});
    }
    argv.insert(argv.end(), {"-y", output.string()});
    return argv;
}

std::unique_ptr<FfmpegVideoWriter> FfmpegVideoWriter::start(const std::vector<std::string>& argv,
                                                            std::string& error) {
    if (argv.empty() || argv.front().empty()) {
        error = "no program to run";
        return nullptr;
    }
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return nullptr;
    }
    const int errors = anonymousFile(error);
    if (errors < 0) {
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        return nullptr;
    }

    pid_t pid = 0;
    const int failed = spawnInOwnGroup(argv, pipeEnds[0], -1, errors, pid);
    ::close(pipeEnds[0]);
    if (failed != 0) {
        ::close(pipeEnds[1]);
        ::close(errors);
        error = argv.front() + ": " + std::strerror(failed);
        return nullptr;
    }
    ::fcntl(pipeEnds[1], F_SETFL, ::fcntl(pipeEnds[1], F_GETFL) | O_NONBLOCK);
    return std::unique_ptr<FfmpegVideoWriter>(new FfmpegVideoWriter(pid, pipeEnds[1], errors));
}

FfmpegVideoWriter::~FfmpegVideoWriter() {
    stop();
    ::close(errors_);
}

FfmpegVideoWriter::WriteResult FfmpegVideoWriter::write(std::span<const std::uint8_t> bytes,
                                                        const std::function<bool()>& keepGoing) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        if (input_ < 0) {
            return WriteResult::Broken;
        }
        const ssize_t written = writeWithoutSigpipe(input_, bytes.data() + done, bytes.size() - done);
        if (written > 0) {
            done += static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            closeInput();
            return WriteResult::Broken;
        }
        if (!keepGoing()) {
            return WriteResult::Stopped;
        }
        pollfd room{input_, POLLOUT, 0};
        ::poll(&room, 1, 100);
        if ((room.revents & (POLLERR | POLLHUP)) != 0) {
            closeInput();
            return WriteResult::Broken;
        }
    }
    return WriteResult::Written;
}

std::optional<ProcessStatus> FfmpegVideoWriter::finish(const std::function<bool()>& keepGoing) {
    closeInput();
    while (!poll()) {
        if (!keepGoing()) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(10ms);
    }
    return status_;
}

void FfmpegVideoWriter::stop() {
    closeInput();
    if (poll()) {
        return;
    }
    ::kill(pid_, SIGTERM);
    const auto deadline = Clock::now() + 3s;
    while (!poll() && Clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    if (status_) {
        return;
    }
    ::kill(pid_, SIGKILL);
    int raw = 0;
    while (::waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
    }
    status_ = statusFrom(raw);
}

std::string FfmpegVideoWriter::errorOutput() const {
    struct stat info {};
    if (::fstat(errors_, &info) != 0 || info.st_size <= 0) {
        return {};
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    const std::size_t from = size > errorTailBytes ? size - errorTailBytes : 0;
    std::string text(size - from, '\0');
    const ssize_t got = ::pread(errors_, text.data(), text.size(), static_cast<off_t>(from));
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    const auto first = text.find_first_not_of(" \t\r\n");
    const auto last = text.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

std::optional<ProcessStatus> FfmpegVideoWriter::poll() {
    if (!status_) {
        int raw = 0;
        const pid_t got = ::waitpid(pid_, &raw, WNOHANG);
        if (got == pid_) {
            status_ = statusFrom(raw);
        } else if (got < 0 && errno != EINTR) {
            status_ = ProcessStatus{}; // reaped elsewhere: nothing more can be learnt about it
        }
    }
    return status_;
}

void FfmpegVideoWriter::closeInput() {
    if (input_ >= 0) {
        ::close(input_);
        input_ = -1;
    }
}

} // namespace talveros::cli
