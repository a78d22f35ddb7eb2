#pragma once
// Runs the real talveros-sim for an end-to-end test: one emulated fan per test, on 127.0.0.1 with a
// free port.
//
//     talveros::test::TempDir dir;
//     talveros::test::SimProcess sim({"--card", (dir.path() / "card").string(), "--fault", "split"});
//     auto stream = talveros::TcpStream::connect(sim.host(), sim.port(), std::chrono::seconds(5));
//
// - The program is $TALVEROS_BIN_DIR/talveros-sim (ctest sets the variable for every test).
// - "--listen 127.0.0.1" and "--port 0" are added unless the arguments already name them.
// - The constructor returns once the emulator has printed its "listening on ADDR:PORT" line (it
//   waits up to 30 s); it throws std::runtime_error, with the emulator's log, when it does not start.
// - The emulator's stderr (one line per connection and per command) goes to a file; stderrText()
//   reads it at any time.
// - stop() sends a signal (SIGTERM unless told) and returns the exit status (128 + N when killed
//   by signal N); the destructor calls it. Either gives the emulator 20 s, then kills it.
// - A completed upload is on the card once the emulator has seen the host close the connection;
//   wait for it with waitUntil() rather than a sleep.
#include "temp_dir.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace talveros::test {

// Checks `condition` every 10 ms until it holds or `limit` has passed; true when it held.
inline bool waitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (condition()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

class SimProcess {
public:
    explicit SimProcess(std::vector<std::string> args = {}) {
        const char* binDir = std::getenv("TALVEROS_BIN_DIR");
        if (binDir == nullptr) {
            throw std::runtime_error("TALVEROS_BIN_DIR is not set");
        }
        const auto named = [&](const std::string& option) {
            for (const auto& arg : args) {
                if (arg == option || arg.starts_with(option + "=")) {
                    return true;
                }
            }
            return false;
        };
        if (!named("--listen")) {
            args.insert(args.begin(), {"--listen", "127.0.0.1"});
        }
        if (!named("--port")) {
            args.insert(args.begin(), {"--port", "0"});
        }
        const std::string program = std::string(binDir) + "/talveros-sim";
        logPath_ = (logDir_.path() / "stderr.log").string();
        spawn(program, args);
        readListeningLine();
    }

    ~SimProcess() { stop(); }
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    const std::string& host() const { return host_; }
    int port() const { return port_; }
    pid_t pid() const { return pid_; }

    std::string stderrText() const {
        std::ifstream in(logPath_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Signals the emulator and waits for it; safe to call twice (the second call returns the same).
    int stop(int signal = SIGTERM) {
        if (pid_ > 0) {
            ::kill(pid_, signal);
            status_ = reap(std::chrono::seconds(20));
            pid_ = -1;
        }
        if (stdoutFd_ >= 0) {
            ::close(stdoutFd_);
            stdoutFd_ = -1;
        }
        return status_;
    }

private:
    void spawn(const std::string& program, const std::vector<std::string>& args) {
        int pipeFds[2];
        if (pipe2(pipeFds, O_CLOEXEC) != 0) {
            throw std::runtime_error("cannot create a pipe");
        }
        stdoutFd_ = pipeFds[0];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, logPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const auto& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeFds[1]);
        if (rc != 0) {
            pid_ = -1;
            ::close(stdoutFd_);
            stdoutFd_ = -1;
            throw std::runtime_error("cannot start " + program);
        }
    }

    void readListeningLine() {
        std::string line;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (line.find('\n') == std::string::npos) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd wait{stdoutFd_, POLLIN, 0};
            char buffer[256];
            const long n = left.count() > 0 && ::poll(&wait, 1, static_cast<int>(left.count())) > 0
                               ? ::read(stdoutFd_, buffer, sizeof buffer)
                               : -1;
            if (n <= 0) {
                fail("talveros-sim printed no listening line");
            }
            line.append(buffer, static_cast<std::size_t>(n));
        }
        line.resize(line.find('\n'));
        const std::string prefix = "listening on ";
        const auto colon = line.rfind(':');
        if (!line.starts_with(prefix) || colon == std::string::npos) {
            fail("unexpected first line from talveros-sim: " + line);
        }
        host_ = line.substr(prefix.size(), colon - prefix.size());
        port_ = std::stoi(line.substr(colon + 1));
    }

    [[noreturn]] void fail(const std::string& what) {
        stop(SIGKILL);
        throw std::runtime_error(what + "\n" + stderrText());
    }

    int reap(std::chrono::milliseconds limit) {
        int status = 0;
        const bool exited = waitUntil([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, limit);
        if (!exited) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    TempDir logDir_;
    std::string logPath_;
    pid_t pid_ = -1;
    int stdoutFd_ = -1;
    int status_ = -1;
    std::string host_;
    int port_ = 0;
};

// A port on 127.0.0.1 where no fan answers: bound but not listening, so every connection is refused
// for as long as this lives, and no other test's emulator can be given the same port meanwhile (as
// could happen to the port of an emulator that has just stopped).
class RefusingPort {
public:
    RefusingPort() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            if (fd_ >= 0) {
                ::close(fd_);
            }
            throw std::runtime_error("cannot reserve a port on 127.0.0.1");
        }
        port_ = ntohs(address.sin_port);
    }
    ~RefusingPort() { ::close(fd_); }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    int port() const { return port_; }

private:
    int fd_;
    int port_ = 0;
};

} // namespace talveros::test
