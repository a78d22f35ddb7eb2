#include "cli/secret_prompt.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace talveros::cli {
namespace {

constexpr std::size_t maxSecretBytes = 1024; // longer lines are cut here (the fan takes 16 at most)
constexpr std::array<int, 4> endingSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

volatile std::sig_atomic_t caughtSignal = 0;

// Only notes the signal: the read it cuts short returns EINTR, and the terminal is put back before
// the command ends.
extern "C" void onSignalWhileAsking(int signal) {
    caughtSignal = signal;
}

// While it lives, the ending signals interrupt the prompt's read instead of ending the process with
// the echo still off.
class SignalsCutTheRead {
public:
    SignalsCutTheRead() {
        caughtSignal = 0;
        struct sigaction action {};
        action.sa_handler = onSignalWhileAsking;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0; // no SA_RESTART: the read has to return
        for (std::size_t i = 0; i < endingSignals.size(); ++i) {
            sigaction(endingSignals[i], &action, &previous_[i]);
        }
    }
    ~SignalsCutTheRead() {
        for (std::size_t i = 0; i < endingSignals.size(); ++i) {
            sigaction(endingSignals[i], &previous_[i], nullptr);
        }
    }
    SignalsCutTheRead(const SignalsCutTheRead&) = delete;
    SignalsCutTheRead& operator=(const SignalsCutTheRead&) = delete;

private:
    std::array<struct sigaction, endingSignals.size()> previous_{};
};

} // namespace

std::unique_ptr<SecretPrompt> SecretPrompt::open(int stopFd) {
    const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty >= 0) {
        return std::unique_ptr<SecretPrompt>(new SecretPrompt(tty, tty, true, stopFd));
    }
    if (::isatty(STDIN_FILENO) == 1) {
        return std::unique_ptr<SecretPrompt>(new SecretPrompt(STDIN_FILENO, STDERR_FILENO, false, stopFd));
    }
    return nullptr;
}

SecretPrompt::~SecretPrompt() {
    if (ownsFd_) {
        ::close(inFd_);
    }
}

void SecretPrompt::write(std::string_view text) const {
    while (!text.empty()) {
        const auto n = ::write(outFd_, text.data(), text.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

std::optional<std::string> SecretPrompt::ask(std::string_view prompt) {
    termios saved{};
    if (tcgetattr(inFd_, &saved) != 0) {
        return std::nullopt;
    }
    const SignalsCutTheRead signals;
    termios quiet = saved;
    quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
    // Flushed: what was typed before the prompt was shown on the screen, it is no secret any more.
    tcsetattr(inFd_, TCSAFLUSH, &quiet);
    write(prompt);
    std::string line;
    bool complete = false;
    for (;;) {
        if (stopFd_ >= 0) {
            // The stop signals are blocked here and taken by another thread: they cannot cut the
            // read short, so it waits for the typed byte or the stop together.
            pollfd waits[2] = {{inFd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
            if (::poll(waits, 2, -1) < 0 && errno != EINTR) {
                break;
            }
            if ((waits[1].revents & POLLIN) != 0) {
                caughtSignal = SIGINT; // which one, the command's StopSignals tell
                break;
            }
            if (waits[0].revents == 0) {
                continue;
            }
        }
        char c = 0;
        const auto n = ::read(inFd_, &c, 1);
        if (n == 1) {
            if (c == '\n') {
                complete = true;
                break;
            }
            if (line.size() < maxSecretBytes) {
                line += c;
            }
            continue;
        }
        if (n < 0 && errno == EINTR && caughtSignal == 0) {
            continue;
        }
        complete = n == 0 && !line.empty(); // the input ended after a last line without its end
        break;
    }
    tcsetattr(inFd_, TCSANOW, &saved);
    write("\n"); // the Enter that was not echoed
    interrupted_ = caughtSignal != 0;
    if (!complete || interrupted_) {
        return std::nullopt;
    }
    return line;
}

} // namespace talveros::cli
