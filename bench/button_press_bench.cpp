// What a button press costs the thread that presses it (the window's UI thread): one control frame
// handed to the connection (target: under 1 ms for every press, worst case included), with no
// connection, with a fan on 127.0.0.1 that reads everything, and with one that has stopped reading
// (its buffers full, the queue full, the link dropped and made again after the stall limit).
//   cmake --preset release && cmake --build --preset release --target button_press_bench
//   build/release/bin/button_press_bench
// "over_1ms" is the share of presses that took longer than 1 ms, "worst_ms" the slowest one (on a busy
// machine the scheduler's pauses of a few milliseconds land there); "refused" is the share answered
// "not connected" (a full queue or no connection).
#include "host/connection_manager.h"
#include "loopback_listener.h"
#include "protocol/frame_codec.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <thread>
#include <vector>

namespace talveros {
namespace {

using Clock = std::chrono::steady_clock;

class QuietUi : public HostUi {
public:
    void message(std::string_view) override {}
    std::optional<WifiSettings> editWifi(std::string_view) override { return std::nullopt; }
};

// A fan on 127.0.0.1 that takes connections and reads all they send, or reads nothing at all.
class LoopbackFan {
public:
    explicit LoopbackFan(bool reads) : reads_(reads) {
        const auto loopback = listenOnLoopback(8, 4096);
        if (loopback.fd < 0) {
            throw std::runtime_error("cannot listen on 127.0.0.1");
        }
        listener_ = loopback.fd;
        port_ = loopback.port;
        thread_ = std::jthread([this](std::stop_token stop) { serve(stop); });
    }
    ~LoopbackFan() {
        thread_.request_stop();
        thread_.join();
        for (const int fd : connections_) {
            ::close(fd);
        }
        ::close(listener_);
    }
    int port() const { return port_; }

private:
    void serve(const std::stop_token& stop) {
        std::array<std::uint8_t, 65536> buffer;
        while (!stop.stop_requested()) {
            std::vector<pollfd> polled{{listener_, POLLIN, 0}};
            if (reads_) {
                for (const int fd : connections_) {
                    polled.push_back({fd, POLLIN, 0});
                }
            }
            if (::poll(polled.data(), polled.size(), 20) <= 0) {
                continue;
            }
            if ((polled[0].revents & POLLIN) != 0) {
                const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0) {
                    connections_.push_back(fd);
                }
            }
            for (std::size_t i = 1; i < polled.size(); ++i) {
                if ((polled[i].revents & (POLLIN | POLLHUP)) != 0 &&
                    ::recv(polled[i].fd, buffer.data(), buffer.size(), 0) <= 0) {
                    ::close(polled[i].fd);
                    std::erase(connections_, polled[i].fd);
                }
            }
        }
    }

    bool reads_;
    int listener_ = -1;
    int port_ = 0;
    std::vector<int> connections_; // serving thread only, until it is joined
    std::jthread thread_;
};

enum class Fan { none, reading, deaf };

void pressButtons(benchmark::State& run, Fan kind) {
    std::unique_ptr<LoopbackFan> fan;
    HostSettings settings;
    settings.deviceHost = "127.0.0.1";
    settings.silenceLimit = std::chrono::hours(1); // these fans never report
    if (kind == Fan::none) {
        settings.controlPort = 1; // nothing listens there: the connection never comes up
    } else {
        fan = std::make_unique<LoopbackFan>(kind == Fan::reading);
        settings.controlPort = fan->port();
    }
    HostState state(settings);
    QuietUi ui;
    ConnectionManager connection(state, ui);
    connection.start();
    if (kind != Fan::none && !connection.waitForConnection(std::chrono::seconds(5))) {
        run.SkipWithError("no connection to the fan on 127.0.0.1");
        return;
    }
    const Bytes press{'j'};
    Clock::duration worst{};
    std::int64_t refused = 0;
    std::int64_t slow = 0;
    for (auto _ : run) {
        const auto began = Clock::now();
        const bool sent = connection.sendControlFrame(press);
        const auto took = Clock::now() - began;
        worst = std::max(worst, took);
        slow += took > std::chrono::milliseconds(1) ? 1 : 0;
        refused += sent ? 0 : 1;
    }
    connection.stop();
    const auto presses = static_cast<double>(std::max<std::int64_t>(1, run.iterations()));
    run.counters["over_1ms"] = static_cast<double>(slow) / presses;
    run.counters["worst_ms"] = std::chrono::duration<double, std::milli>(worst).count();
    run.counters["refused"] = static_cast<double>(refused) / presses;
}

void notConnected(benchmark::State& run) {
    pressButtons(run, Fan::none);
}
void aFanThatReads(benchmark::State& run) {
    pressButtons(run, Fan::reading);
}
void aFanThatStoppedReading(benchmark::State& run) {
    pressButtons(run, Fan::deaf);
}

BENCHMARK(notConnected)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(aFanThatReads)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(aFanThatStoppedReading)->Unit(benchmark::kMicrosecond)->MinTime(7.0);

} // namespace
} // namespace talveros

BENCHMARK_MAIN();
