#pragma once
// Starting outside programs (ffmpeg) from an argument vector, never through a shell, behind an
// interface that tests replace with a double.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace talveros {

// How a child process ended.
struct ProcessStatus {
    bool exited = false; // ended through exit(); otherwise `code` is the signal that ended it
    int code = -1;
    bool succeeded() const { return exited && code == 0; }
};

class ChildProcess {
public:
    virtual ~ChildProcess() = default; // a child still running is stopped and reaped
    // Waits up to `limit` for the child to end; nullopt while it is still running.
    virtual std::optional<ProcessStatus> waitFor(std::chrono::milliseconds limit) = 0;
    // Ends the child now (asks it to terminate, then kills it after a short grace time; within about
    // half a second in all) and reaps it.
    virtual void stop() = 0;
};

class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;
    // Starts argv[0] (looked up on PATH when it holds no slash) with `argv`. On failure returns null
    // and says why in `error`.
    virtual std::unique_ptr<ChildProcess> start(const std::vector<std::string>& argv, std::string& error) = 0;
};

// posix_spawn: the child reads /dev/null, its output goes to /dev/null, it runs in a process group
// of its own (a terminal's Ctrl-C reaches only this program, which stops the child itself), and it
// starts with default signal handling whatever this program ignores.
class PosixProcessRunner final : public ProcessRunner {
public:
    std::unique_ptr<ChildProcess> start(const std::vector<std::string>& argv, std::string& error) override;
};

// Starts argv[0] (looked up on PATH) with `in`, `out` and `err` as its standard input, output and
// error (-1: /dev/null), default signal handling and no blocked signals, in a process group of its
// own. 0 with the child's pid, or the error number of the failure.
int spawnInOwnGroup(const std::vector<std::string>& argv, int in, int out, int err, pid_t& pid);

} // namespace talveros
