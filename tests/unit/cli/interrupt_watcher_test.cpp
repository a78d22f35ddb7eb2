#include "cli/interrupt_watcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <unistd.h>

namespace talveros::cli {
namespace {

using namespace std::chrono_literals;

// The watcher is made in a frame that is gone before any signal comes, as when a command's helper
// sets it up: nothing it keeps may point into that frame.
[[gnu::noinline]] std::unique_ptr<InterruptWatcher> watcherFor(std::atomic<int>& calls, int first,
                                                               int second) {
    return std::make_unique<InterruptWatcher>([&calls] { ++calls; },
                                              std::initializer_list<int>{first, second});
}

// Overwrites the stack below the caller, where the frame above lived; gives back the sum it wrote.
[[gnu::noinline]] int scribbleStack() {
    volatile int junk[4096];
    for (int i = 0; i < 4096; ++i) {
        junk[i] = 0;
    }
    int sum = 0;
    for (int i = 0; i < 4096; ++i) {
        sum += junk[i];
    }
    return sum;
}

bool eventually(const std::atomic<int>& calls, int wanted) {
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (calls.load() < wanted) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

TEST(InterruptWatcher, EverySignalItWasGivenRunsTheCallbackAfterItsMakerReturned) {
    // Signals that reach the process after a failed test must not end it: an ignored signal that is
    // blocked is still taken by sigtimedwait, and dropped once unblocked.
    std::signal(SIGUSR1, SIG_IGN);
    std::signal(SIGUSR2, SIG_IGN);
    std::atomic<int> calls{0};
    auto watcher = watcherFor(calls, SIGUSR1, SIGUSR2);
    ASSERT_EQ(scribbleStack(), 0);
    int expected = 0;
    for (const int signal : {SIGUSR1, SIGUSR2, SIGUSR1}) {
        SCOPED_TRACE(signal);
        ::kill(::getpid(), signal);
        ASSERT_TRUE(eventually(calls, ++expected)) << calls.load();
    }
    watcher.reset();
    EXPECT_EQ(calls.load(), expected);
    std::signal(SIGUSR1, SIG_DFL);
    std::signal(SIGUSR2, SIG_DFL);
}

TEST(InterruptWatcher, BlocksItsSignalsWhileItLivesAndGivesTheMaskBack) {
    sigset_t before;
    pthread_sigmask(SIG_SETMASK, nullptr, &before);
    {
        InterruptWatcher watcher([] {}, {SIGTERM});
        sigset_t during;
        pthread_sigmask(SIG_SETMASK, nullptr, &during);
        EXPECT_TRUE(sigismember(&during, SIGINT));
        EXPECT_TRUE(sigismember(&during, SIGTERM));
    }
    sigset_t after;
    pthread_sigmask(SIG_SETMASK, nullptr, &after);
    EXPECT_EQ(sigismember(&after, SIGINT), sigismember(&before, SIGINT));
    EXPECT_EQ(sigismember(&after, SIGTERM), sigismember(&before, SIGTERM));
}

} // namespace
} // namespace talveros::cli
