#include "decode/process_runner.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace talveros {
namespace {

using Clock = std::chrono::steady_clock;

// How long a child asked to terminate may take before it is killed: a cancel (a window closing, a
// SIGTERM) must not wait on a child that ignores the request.
constexpr std::chrono::milliseconds stopGrace{500};

ProcessStatus statusFrom(int raw) {
    if (WIFEXITED(raw)) {
        return {true, WEXITSTATUS(raw)};
    }
    return {false, WIFSIGNALED(raw) ? WTERMSIG(raw) : -1};
}

class PosixChild final : public ChildProcess {
public:
    // The child is not reaped before this object is done with it, so its pid names no other process.
    explicit PosixChild(pid_t pid) : pid_(pid), pidFd_(openPidFd(pid)) {}
    ~PosixChild() override {
        if (!status_) {
            stop();
        }
        if (pidFd_ >= 0) {
            ::close(pidFd_);
        }
    }
    PosixChild(const PosixChild&) = delete;
    PosixChild& operator=(const PosixChild&) = delete;

    std::optional<ProcessStatus> waitFor(std::chrono::milliseconds limit) override {
        const auto deadline = Clock::now() + limit;
        while (!status_) {
            int raw = 0;
            const pid_t got = ::waitpid(pid_, &raw, WNOHANG);
            if (got == pid_) {
                status_ = statusFrom(raw);
                break;
            }
            if (got < 0 && errno != EINTR) {
                status_ = ProcessStatus{}; // reaped elsewhere: nothing more can be learnt about it
                break;
            }
            const auto now = Clock::now();
            if (now >= deadline) {
                break;
            }
            if (pidFd_ >= 0) {
                // Readable the moment the child ends: no sleep stands between its end and the caller.
                pollfd ended{pidFd_, POLLIN, 0};
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
                ::poll(&ended, 1, static_cast<int>(std::min<long long>(left, 1000)));
            } else {
                std::this_thread::sleep_for(
                    std::min<Clock::duration>(deadline - now, std::chrono::milliseconds(5)));
            }
        }
        return status_;
    }

    void stop() override {
        if (status_) {
            return;
        }
        signalChild(SIGTERM);
        if (waitFor(stopGrace)) {
            return;
        }
        signalChild(SIGKILL);
        int raw = 0;
        while (::waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
        }
        status_ = statusFrom(raw);
    }

private:
    // The child leads a process group of its own: anything it started goes with it.
    void signalChild(int signal) const {
        if (::kill(-pid_, signal) != 0) {
            ::kill(pid_, signal);
        }
    }

    static int openPidFd(pid_t pid) {
#ifdef __linux__
        return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); // -1 before Linux 5.3
#else
        (void)pid;
        return -1;
#endif
    }

    pid_t pid_;
    int pidFd_;
    std::optional<ProcessStatus> status_;
};

// Owns the posix_spawn attribute objects for the length of one start().
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

} // namespace

int spawnInOwnGroup(const std::vector<std::string>& argv, int in, int out, int err, pid_t& pid) {
    SpawnSetup setup;
    const auto attach = [&](int fd, int target, int flags) {
        if (fd >= 0) {
            posix_spawn_file_actions_adddup2(&setup.actions, fd, target);
        } else {
            posix_spawn_file_actions_addopen(&setup.actions, target, "/dev/null", flags, 0);
        }
    };
    attach(in, STDIN_FILENO, O_RDONLY);
    attach(out, STDOUT_FILENO, O_WRONLY);
    attach(err, STDERR_FILENO, O_WRONLY);

    // The child starts with what a program expects: default handling and no blocked signals, whatever
    // this process's watcher threads have blocked; in a group of its own, so stopping it reaches
    // whatever it starts.
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : {SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGPIPE, SIGCHLD}) {
        sigaddset(&defaults, signal);
    }
    sigset_t noMask;
    sigemptyset(&noMask);
    posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
    posix_spawnattr_setsigmask(&setup.attributes, &noMask);
    posix_spawnattr_setpgroup(&setup.attributes, 0);
    posix_spawnattr_setflags(&setup.attributes,
                             POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    return ::posix_spawnp(&pid, args[0], &setup.actions, &setup.attributes, args.data(), environ);
}

std::unique_ptr<ChildProcess> PosixProcessRunner::start(const std::vector<std::string>& argv,
                                                        std::string& error) {
    if (argv.empty() || argv.front().empty()) {
        error = "no program to run";
        return nullptr;
    }
    pid_t pid = 0;
    const int failed = spawnInOwnGroup(argv, -1, -1, -1, pid);
    if (failed != 0) {
        error = argv.front() + ": " + std::strerror(failed);
        return nullptr;
    }
    return std::make_unique<PosixChild>(pid);
}

} // namespace talveros
