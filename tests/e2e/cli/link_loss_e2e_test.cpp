// talveros-cli against fans that go quiet or drop every connection: the loss is seen and told once,
// and the attempts that follow grow further apart.
#include "e2e/cli_process.h"
#include "e2e/sim_process.h"
#include "loopback_listener.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace talveros {
namespace {

using namespace std::chrono_literals;
using test::CliProcess;
using test::SimProcess;
using test::waitUntil;

const std::string lost = "Lost connection!";

// A fan on 127.0.0.1 that takes every connection and then closes it at once, or holds it without a
// word; it counts the connections.
class FakeFan {
public:
    enum class Kind { closesAtOnce, silent };
    explicit FakeFan(Kind kind) : kind_(kind) {
        const auto loopback = listenOnLoopback(64);
        if (loopback.fd < 0) {
            throw std::runtime_error("cannot listen on 127.0.0.1");
        }
        listener_ = loopback.fd;
        port_ = loopback.port;
        thread_ = std::jthread([this](std::stop_token stop) { serve(stop); });
    }
    ~FakeFan() {
        thread_.request_stop();
        thread_.join();
        for (const int fd : held_) {
            ::close(fd);
        }
        ::close(listener_);
    }
    int port() const { return port_; }
    int connections() const { return connections_; }

private:
    void serve(const std::stop_token& stop) {
        while (!stop.stop_requested()) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) {
                continue;
            }
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
                continue;
            }
            ++connections_;
            if (kind_ == Kind::closesAtOnce) {
                ::close(fd);
            } else {
                held_.push_back(fd);
            }
        }
    }

    Kind kind_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<int> connections_{0};
    std::vector<int> held_; // serving thread only, until it is joined
    std::jthread thread_;
};

// CPU time the process has used so far (user and system), from /proc.
std::chrono::milliseconds cpuTime(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(all.substr(all.rfind(')') + 2));
    std::string field;
    long ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i >= 14) {
            ticks += std::stol(field);
        }
    }
    return std::chrono::milliseconds(ticks * 1000 / ::sysconf(_SC_CLK_TCK));
}

std::size_t lineCount(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

class LinkLossE2e : public ::testing::Test {
protected:
    LinkLossE2e() {
        std::filesystem::create_directory(dir.path() / "card");
        std::ofstream(dir.path() / "card" / "alpha.BIN") << "frames";
    }
    std::vector<std::string> simArgs(std::vector<std::string> more = {}) const {
        std::vector<std::string> args{"--card", (dir.path() / "card").string()};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
    test::TempDir dir;
};

TEST_F(LinkLossE2e, WatchSeesAFanThatSaysNothingAsLost) {
    FakeFan fan(FakeFan::Kind::silent);
    CliProcess watch(fan.port(), {"--silence-limit", "1", "watch"});
    ASSERT_TRUE(waitUntil([&] { return watch.err().find(lost) != std::string::npos; })) << watch.out();
    EXPECT_NE(watch.out().find("Asking for device config"), std::string::npos) << watch.out();
    EXPECT_NE(watch.out().find("Filed to get device config"), std::string::npos) << watch.out();
    // It keeps trying, and the next silent connection is no news.
    ASSERT_TRUE(waitUntil([&] { return fan.connections() >= 3; }));
    watch.signal(SIGINT);
    const auto result = watch.finish();
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(occurrences(result.err, lost), 1u) << result.err;
}

TEST_F(LinkLossE2e, WatchSeesAStoppedEmulatorAsLostAndFollowsItWhenItGoesOn) {
    SimProcess sim(simArgs({"--report-interval", "100"}));
    CliProcess watch(sim.port(), {"--silence-limit", "1", "watch"});
    ASSERT_TRUE(waitUntil([&] { return watch.out().find("alpha") != std::string::npos; })) << watch.out();
    ::kill(sim.pid(), SIGSTOP);
    const bool told = waitUntil([&] { return watch.err().find(lost) != std::string::npos; });
    const auto printed = watch.out().size();
    ::kill(sim.pid(), SIGCONT);
    ASSERT_TRUE(told) << watch.out();
    EXPECT_TRUE(waitUntil([&] { return watch.out().find("alpha", printed) != std::string::npos; }))
        << watch.out();
    watch.signal(SIGINT);
    EXPECT_EQ(watch.finish().status, 0);
}

// A fan that drops every connection at once: attempts back off, the loss is told once, the
// process stays idle, and a command gives up after its own limit.
class DroppingFan : public LinkLossE2e, public ::testing::WithParamInterface<bool> {};

TEST_P(DroppingFan, IsAskedLessAndLessOftenAndToldOnce) {
    const bool emulated = GetParam();
    std::unique_ptr<FakeFan> fake;
    std::unique_ptr<SimProcess> sim;
    std::unique_ptr<CliProcess> holder; // takes the emulator's only slot
    int port = 0;
    if (emulated) {
        sim = std::make_unique<SimProcess>(simArgs({"--max-connections", "1"}));
        port = sim->port();
        holder = std::make_unique<CliProcess>(port, std::vector<std::string>{"watch"});
        ASSERT_TRUE(waitUntil([&] { return holder->out().find("alpha") != std::string::npos; }));
    } else {
        fake = std::make_unique<FakeFan>(FakeFan::Kind::closesAtOnce);
        port = fake->port();
    }
    const auto connectionsSoFar = [&] {
        return emulated ? static_cast<int>(occurrences(sim->stderrText(), "connections already"))
                        : fake->connections();
    };

    CliProcess watch(port, {"watch"});
    ASSERT_TRUE(waitUntil([&] { return connectionsSoFar() >= 1; }));
    const auto began = std::chrono::steady_clock::now();
    const auto cpuBefore = cpuTime(watch.pid());
    std::this_thread::sleep_until(began + 10s); // the target is over ten seconds
    const auto cpu = cpuTime(watch.pid()) - cpuBefore;
    const auto wall =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
    const int attempts = connectionsSoFar();
    watch.signal(SIGINT);
    const auto result = watch.finish();
    std::printf("in %lld ms: %d attempts, %lld ms of CPU, %zu lines\n", static_cast<long long>(wall.count()),
                attempts, static_cast<long long>(cpu.count()), lineCount(result.out) + lineCount(result.err));
    EXPECT_EQ(result.status, 0);
    EXPECT_LE(attempts, 30);
    EXPECT_LT(cpu.count() * 100, wall.count() * 2)
        << cpu.count() << " ms of CPU in " << wall.count() << " ms";
    EXPECT_LE(lineCount(result.out) + lineCount(result.err), 10u) << result.out << result.err;
    EXPECT_EQ(occurrences(result.err, lost), 1u) << result.err;

    // A command that needs the list gives up after its limit, with its exit status and one loss line.
    const int before = connectionsSoFar();
    const auto status = test::runCli(port, {"status"});
    EXPECT_EQ(status.status, 1);
    EXPECT_LE(occurrences(status.err, lost), 1u) << status.err;
    EXPECT_LE(connectionsSoFar() - before, 10);
}

INSTANTIATE_TEST_SUITE_P(Fans, DroppingFan, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "CappedEmulator" : "AcceptAndClose"; });

} // namespace
} // namespace talveros
