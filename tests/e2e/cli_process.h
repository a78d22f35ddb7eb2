#pragma once
// Runs talveros-cli as a program of its own for an end-to-end test, with its output in files.
// It is always 127.0.0.1: the port constructor adds --host 127.0.0.1 --port PORT, the other
// --host 127.0.0.1 unless the test gives a --host of its own.
#include "e2e/sim_process.h"
#include "temp_dir.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace talveros::test {

struct CliResult {
    int status = -1;
    std::string out;
    std::string err;
    bool signalled = false; // it died of a signal (status is then 128 + its number)
};

struct CliProcessOptions {
    std::optional<std::filesystem::path> workingFolder{}; // where it runs (default: the test's)
    std::optional<std::filesystem::path> outputFolder{};  // where cli.out and cli.err go (default: its own)
    std::optional<std::string> pathVariable{};            // replaces PATH
    std::optional<std::filesystem::path> binDir{}; // where talveros-cli is (default: $TALVEROS_BIN_DIR)
    std::optional<std::filesystem::path> standardInput{}; // a file to read as stdin (default: /dev/null)
    // Replace every locale variable of the test's environment: the program's own texts by default,
    // whatever the locale of whoever runs the tests.
    std::vector<std::string> localeVariables{"LANG=C"};
};

class CliProcess {
public:
    // Starts `talveros-cli --host 127.0.0.1 --port PORT ARGS...`.
    CliProcess(int port, const std::vector<std::string>& args, CliProcessOptions options = {})
        : CliProcess(withFan(port, args), std::move(options)) {}

    // Starts `talveros-cli --host 127.0.0.1 ARGS...` (offline commands).
    explicit CliProcess(const std::vector<std::string>& args, CliProcessOptions options = {}) {
        const std::filesystem::path folder = options.outputFolder.value_or(dir_.path());
        outPath_ = (folder / "cli.out").string();
        errPath_ = (folder / "cli.err").string();
        // Offline commands too: a run never falls back on the fan's own address.
        std::vector<std::string> all{program(options.binDir)};
        if (std::find(args.begin(), args.end(), "--host") == args.end()) {
            all.insert(all.end(), {"--host", "127.0.0.1"});
        }
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& arg : all) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string_view variable(*e);
            const bool locale = variable.starts_with("LANG=") || variable.starts_with("LANGUAGE=") ||
                                variable.starts_with("LC_");
            if (!locale && (!options.pathVariable || !variable.starts_with("PATH="))) {
                env.emplace_back(*e);
            }
        }
        env.insert(env.end(), options.localeVariables.begin(), options.localeVariables.end());
        if (options.pathVariable) {
            env.push_back("PATH=" + *options.pathVariable);
        }
        std::vector<char*> envp;
        for (auto& e : env) {
            envp.push_back(e.data());
        }
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (options.workingFolder) {
            posix_spawn_file_actions_addchdir_np(&actions, options.workingFolder->c_str());
        }
        const std::string input = options.standardInput.value_or("/dev/null").string();
        posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // A session of its own, without a terminal: a command that would ask for a password fails
        // instead of waiting on the terminal of whoever runs the tests.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
        if (posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0) {
            pid_ = -1;
        }
        posix_spawnattr_destroy(&attributes);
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

    bool started() const { return pid_ > 0; }
    std::string out() const { return text(outPath_); }
    std::string err() const { return text(errPath_); }
    void signal(int number) const { ::kill(pid_, number); }
    pid_t pid() const { return pid_; }

    // Waits for the program to end (it is killed after `limit`, status 137) and collects its output.
    CliResult finish(std::chrono::milliseconds limit = std::chrono::seconds(120)) {
        if (pid_ <= 0) {
            // Never a pass: waitpid(-1) would report any other child, or none, as a clean exit.
            return {127, "", "talveros-cli could not be started (is TALVEROS_BIN_DIR set?)"};
        }
        int status = 0;
        if (!waitUntil([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, limit)) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
        pid_ = -1;
        return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), out(), err(),
                WIFSIGNALED(status)};
    }

private:
    static std::string program(const std::optional<std::filesystem::path>& binDir) {
        if (binDir) {
            return (*binDir / "talveros-cli").string();
        }
        const char* bin = std::getenv("TALVEROS_BIN_DIR");
        return std::string(bin != nullptr ? bin : ".") + "/talveros-cli";
    }
    static std::vector<std::string> withFan(int port, const std::vector<std::string>& args) {
        std::vector<std::string> all{"--host", "127.0.0.1", "--port", std::to_string(port)};
        all.insert(all.end(), args.begin(), args.end());
        return all;
    }
    static std::string text(const std::string& path) {
        const auto bytes = readFile(path);
        return {bytes.begin(), bytes.end()};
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
