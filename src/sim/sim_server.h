#pragma once
// The emulator's thin TCP adapter: accepts connections and runs each on a small thread of its own,
// feeding every byte read to a FanConnection and writing what it answers. One control and one
// upload connection can run at the same time, and connections may follow one another. What a
// connection may cost is bounded: so many at once, a greeting within a time limit, a small stack
// and a small read buffer until it turns out to be an upload.
#include "sim/fan_device.h"
#include "sim/small_thread.h"

#include <atomic>
#include <chrono>
#include <list>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

namespace talveros::sim {

struct ServerLimits {
    std::size_t maxConnections = 64;                 // further connections are closed at once
    std::chrono::milliseconds greetingLimit{10'000}; // a connection without its greeting by then is closed
};

class SimServer {
public:
    SimServer(FanDevice& device, std::chrono::milliseconds reportInterval, ServerLimits limits = {});
    ~SimServer();
    SimServer(const SimServer&) = delete;
    SimServer& operator=(const SimServer&) = delete;

    // Binds to a dotted IPv4 address and port (0: a free port); an error text on failure.
    std::optional<std::string> listen(const std::string& address, int port);
    const std::string& address() const { return address_; }
    int port() const { return port_; }

    // Accepts and serves connections until `stopFd` becomes readable; then stops every connection
    // (an upload under way is dropped and leaves nothing) and joins its thread.
    void serve(int stopFd);

private:
    struct Worker {
        std::atomic<bool> done{false};
        std::unique_ptr<SmallThread> thread;
    };

    void acceptOne();
    void runConnection(std::stop_token stop, int fd, int id, const std::string& peer);
    void reapFinished();

    FanDevice& device_;
    std::chrono::milliseconds reportInterval_;
    ServerLimits limits_;
    int listenFd_ = -1;
    int finishedPipe_[2] = {-1, -1}; // a byte from each connection thread as it ends
    std::string address_;
    int port_ = 0;
    int nextId_ = 1;
    std::list<Worker> workers_;
    // Out of file descriptors: the listener is left alone until a connection ends or this time.
    std::optional<std::chrono::steady_clock::time_point> acceptPausedUntil_;
};

} // namespace talveros::sim
