#pragma once
// A thread with a stack of a size we choose (the emulator runs one per connection, and the default
// of 8 MiB each adds up), asked to stop and joined at destruction like a std::jthread.
#include <cstddef>
#include <functional>
#include <pthread.h>
#include <stop_token>

namespace talveros::sim {

class SmallThread {
public:
    static constexpr std::size_t defaultStackBytes = 256 * 1024;

    // Starts `body` at once; started() is false when the system has no thread to give.
    explicit SmallThread(std::function<void(std::stop_token)> body,
                         std::size_t stackBytes = defaultStackBytes);
    ~SmallThread();
    SmallThread(const SmallThread&) = delete;
    SmallThread& operator=(const SmallThread&) = delete;

    bool started() const { return started_; }
    void requestStop() { stop_.request_stop(); }

private:
    static void* run(void* self);

    std::stop_source stop_;
    std::function<void(std::stop_token)> body_;
    pthread_t thread_{};
    bool started_ = false;
};

} // namespace talveros::sim
