#pragma once
// The ffmpeg program turning raw RGB frames, written to its standard input, into an .mp4 or a .gif
// file: the argument vector for each format and the child process with a pipe on its stdin.
#include "decode/process_runner.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <sys/types.h>
#include <vector>

namespace talveros::cli {

enum class VideoFormat { Mp4, Gif };

// The format an output name asks for by its extension (".mp4" or ".gif", any letter case).
std::optional<VideoFormat> videoFormatFor(const std::filesystem::path& output);

// ffmpeg reading `width` x `height` rgb24 frames at `framesPerSecond` from stdin and writing them
// to `output` in `format` (named explicitly: the output may be a temporary name without the
// extension). H.264 in yuv420p for .mp4 (width and height must be even); a palette made per frame
// for .gif, so no frame waits for the whole video.
std::vector<std::string> ffmpegVideoCommand(VideoFormat format, int width, int height, int framesPerSecond,
                                            const std::filesystem::path& output);

class FfmpegVideoWriter {
public:
    // Starts argv[0] (looked up on PATH) with a pipe on its stdin, its stdout on /dev/null and its
    // stderr kept for errorOutput(). Like PosixProcessRunner's children it runs in a process group
    // of its own with default signal handling. Null with `error` set when it cannot be started.
    static std::unique_ptr<FfmpegVideoWriter> start(const std::vector<std::string>& argv, std::string& error);

    ~FfmpegVideoWriter(); // a child still running is stopped and reaped
    FfmpegVideoWriter(const FfmpegVideoWriter&) = delete;
    FfmpegVideoWriter& operator=(const FfmpegVideoWriter&) = delete;

    enum class WriteResult {
        Written, // every byte is in the pipe
        Stopped, // keepGoing() turned false while the child had no room for them
        Broken,  // the child no longer reads (it has ended or closed its input)
    };
    // Writes all of `bytes` to the child's stdin. While the pipe is full it waits in slices of 100 ms
    // and asks keepGoing() after each, so a child that stops reading cannot hold the caller.
    // SIGPIPE never reaches the process for this pipe.
    WriteResult write(std::span<const std::uint8_t> bytes, const std::function<bool()>& keepGoing);

    // Closes the child's stdin (the end of the video) and waits for it to end while keepGoing()
    // holds; nullopt when keepGoing() turned false first (the child is then still running).
    std::optional<ProcessStatus> finish(const std::function<bool()>& keepGoing);

    // Ends the child now (terminate, then kill after a grace time) and reaps it.
    void stop();

    // The last lines the child wrote on stderr (at most about 2 KiB), trimmed.
    std::string errorOutput() const;

private:
    FfmpegVideoWriter(pid_t pid, int input, int errors) : pid_(pid), input_(input), errors_(errors) {}
    std::optional<ProcessStatus> poll();
    void closeInput();

    pid_t pid_;
    int input_;  // our end of the child's stdin, non-blocking; -1 once closed
    int errors_; // the unlinked file the child's stderr goes to
    std::optional<ProcessStatus> status_;
};

} // namespace talveros::cli
