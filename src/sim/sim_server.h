#pragma once
// The emulator's thin TCP adapter: accepts connections and runs each on a thread of its own,
// feeding every byte read to a FanConnection and writing what it answers. One control and one
// upload connection can run at the same time, and connections may follow one another.
#include "sim/fan_device.h"

#include <chrono>
#include <list>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

namespace talveros::sim {

class SimServer {
public:
    SimServer(FanDevice& device, std::chrono::milliseconds reportInterval);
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
        std::shared_ptr<std::atomic<bool>> done;
        std::jthread thread;
    };

    void runConnection(std::stop_token stop, int fd, int id, const std::string& peer);
    void reapFinished();

    FanDevice& device_;
    std::chrono::milliseconds reportInterval_;
    int listenFd_ = -1;
    std::string address_;
    int port_ = 0;
    int nextId_ = 1;
    std::list<Worker> workers_;
};

} // namespace talveros::sim
