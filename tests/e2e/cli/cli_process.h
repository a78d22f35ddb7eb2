#pragma once
// Runs talveros-cli for an end-to-end test, always against 127.0.0.1, with its output in files.
#include "e2e/sim_process.h"

#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace talveros::test {

struct CliResult {
    int status = -1;
    std::string out;
    std::string err;
};

class CliProcess {
public:
    // Starts `talveros-cli --host 127.0.0.1 --port PORT ARGS...`.
    CliProcess(int port, const std::vector<std::string>& args) {
        const std::string program = std::string(std::getenv("TALVEROS_BIN_DIR")) + "/talveros-cli";
        outPath_ = (dir_.path() / "out").string();
        errPath_ = (dir_.path() / "err").string();
        std::vector<std::string> all{program, "--host", "127.0.0.1", "--port", std::to_string(port)};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& arg : all) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ~CliProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    std::string out() const { return read(outPath_); }
    std::string err() const { return read(errPath_); }
    void signal(int number) const { ::kill(pid_, number); }

    // Waits for the program to end (it is killed after a generous limit) and collects its output.
    CliResult finish() {
        int status = 0;
        if (!waitUntil([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, std::chrono::seconds(60))) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
        pid_ = -1;
        return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), out(), err()};
    }

private:
    static std::string read(const std::string& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    TempDir dir_;
    std::string outPath_;
    std::string errPath_;
    pid_t pid_ = -1;
};

inline CliResult runCli(int port, const std::vector<std::string>& args) {
    return CliProcess(port, args).finish();
}

} // namespace talveros::test
