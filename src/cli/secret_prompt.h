#pragma once
// Asks for a secret on the terminal without showing what is typed, so that passwords need not stand
// on the command line (where `ps` shows them to every user). The prompt and the answer go through
// /dev/tty, or through stdin and stderr when stdin is a terminal and /dev/tty cannot be opened.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace talveros::cli {

class SecretPrompt {
public:
    // Null when there is no terminal to ask on. `stopFd`, when given, ends a question once it is
    // readable (StopSignals::wakeFd: the stop signals are taken by a thread of their own then).
    static std::unique_ptr<SecretPrompt> open(int stopFd = -1);
    ~SecretPrompt();
    SecretPrompt(const SecretPrompt&) = delete;
    SecretPrompt& operator=(const SecretPrompt&) = delete;

    // Shows `prompt`, turns the echo off, reads one line and puts the terminal back as it was. The
    // line without its end; nullopt when the input ended first or when Ctrl-C (SIGINT, SIGTERM,
    // SIGHUP, SIGQUIT) came while it waited, which interrupted() then tells.
    std::optional<std::string> ask(std::string_view prompt);
    bool interrupted() const { return interrupted_; }

private:
    SecretPrompt(int inFd, int outFd, bool ownsFd, int stopFd)
        : inFd_(inFd), outFd_(outFd), ownsFd_(ownsFd), stopFd_(stopFd) {}
    void write(std::string_view text) const;

    int inFd_;
    int outFd_;
    bool ownsFd_;
    int stopFd_;
    bool interrupted_ = false;
};

} // namespace talveros::cli
