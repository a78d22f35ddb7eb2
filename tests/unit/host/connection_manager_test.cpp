#include "host/connection_manager.h"

#include "host/host_texts.h"
#include "link_fakes.h"
#include "link_test_support.h"
#include "protocol/frame_codec.h"
#include "protocol/list_report.h"
#include "protocol/tcp_stream.h"
#include "protocol/wifi_settings.h"
#include "test_clock.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace talveros {
namespace {

using namespace std::chrono_literals;
using test::MemoryStream;
using test::RecordingUi;

Bytes listReportFrame(std::vector<std::string> names, std::uint8_t playing = 0) {
    ListReport report;
    report.names = std::move(names);
    report.playingIndex = playing;
    return *encodeControlFrame(test::concat({asBytes("i"), encodeListReportData(report)}));
}

// Hands out the streams a test prepared, one per connection attempt; with none left the fan is away.
class FakeFan {
public:
    std::shared_ptr<MemoryStream> add(MemoryStream::Options options = {}) {
        std::lock_guard lock(mutex_);
        streams_.push_back(std::make_shared<MemoryStream>(options));
        return streams_.back();
    }
    ConnectionManager::Connector connector() {
        return [this](const std::string& host, int port,
                      std::chrono::milliseconds limit) -> std::unique_ptr<Stream> {
            EXPECT_EQ(host, "127.0.0.1");
            EXPECT_EQ(port, 20320);
            EXPECT_EQ(limit, 100ms);
            std::lock_guard lock(mutex_);
            ++attempts_;
            if (next_ >= streams_.size()) {
                return nullptr;
            }
            return std::make_unique<test::SharedStream>(streams_[next_++]);
        };
    }
    int attempts() const { return attempts_; }

private:
    std::mutex mutex_;
    std::vector<std::shared_ptr<MemoryStream>> streams_;
    std::size_t next_ = 0;
    std::atomic<int> attempts_{0};
};

HostSettings loopback() {
    HostSettings settings;
    settings.deviceHost = "127.0.0.1";
    return settings;
}

class Connection : public ::testing::Test {
protected:
    // Waits for a condition the connection thread brings about (generous limit for loaded machines).
    template <typename F> static bool eventually(F condition) {
        const auto until = std::chrono::steady_clock::now() + 20s;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > until) {
                return false;
            }
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& row : state.videoList.snapshot().rows) {
            out.push_back(row.cells[column::name]);
        }
        return out;
    }

    // Counts what the connection thread reports; set before start().
    void countEvents(ConnectionManager& which) {
        which.setObserver([this](LinkEvent event) {
            losses += event == LinkEvent::lost;
            reports += event == LinkEvent::listReport;
            wifiAnswers += event == LinkEvent::wifiCancelled;
        });
    }
    // Moves the clock on `step` at a time, letting the connection thread look at it after each
    // step, until `condition` holds: how far it went then, or nullopt past `most`.
    template <typename F>
    std::optional<Clock::duration> advanceUntil(Clock::duration step, Clock::duration most, F condition) {
        Clock::duration moved{};
        while (!condition()) {
            if (moved >= most) {
                return std::nullopt;
            }
            EXPECT_TRUE(clock.advanceAndSettle(step));
            moved += step;
        }
        return moved;
    }

    HostState state{loopback()};
    RecordingUi ui;
    FakeFan fan;
    test::TestClock clock;
    ConnectionManager manager{state, ui, WireLog(), fan.connector(), clock};
    std::atomic<int> losses{0};
    std::atomic<int> reports{0};
    std::atomic<int> wifiAnswers{0};
};

TEST_F(Connection, GreetsTheFanAndShowsWhileWaitingForTheList) {
    const auto stream = fan.add();
    manager.start();
    ASSERT_TRUE(manager.waitForConnection(20s));
    ASSERT_TRUE(eventually([&] { return stream->sent().size() == controlGreetingSize; }));
    EXPECT_EQ(asText(stream->sent()), "A7F35E91C04DD6B2E8A4C3F1");
    EXPECT_EQ(state.statusLine(), text::askingForConfig);
    EXPECT_TRUE(state.connected);
    EXPECT_EQ(state.videoList.cellText(0, column::number), "..");
    EXPECT_EQ(state.videoList.cellText(0, column::name), text::rowWaitingText);
    EXPECT_FALSE(manager.waitForListReport(10ms)); // a silent fan leaves it so
}

TEST_F(Connection, ReportsSplitIntoSingleBytesOrJoinedStillGiveTheList) {
    const auto stream = fan.add({.oneByteReads = true});
    manager.start();
    ASSERT_TRUE(manager.waitForConnection(20s));
    const Bytes garbage{0x00, 'A', '7', 0xFF};
    stream->push(
        test::concat({listReportFrame({"a", "b"}), garbage, listReportFrame({"one", "two", "three"})}));
    ASSERT_TRUE(eventually([&] { return names().size() == 3; }));
    EXPECT_EQ(names(), (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_TRUE(manager.waitForListReport(20s));
    EXPECT_EQ(state.videoList.cellText(0, column::state), "Playing");
}

TEST_F(Connection, AListReportTooShortForItsStatusBlockIsNoReport) {
    std::atomic<int> reports{0};
    manager.setObserver([&](LinkEvent event) { reports += event == LinkEvent::listReport; });
    const auto stream = fan.add();
    manager.start();
    ASSERT_TRUE(manager.waitForConnection(20s));
    for (std::size_t size : {0, 1, 15}) {
        stream->push(*encodeControlFrame(test::concat({asBytes("i"), Bytes(size, 0)})));
    }
    // Handled in order: once the good report counts, the short ones before it have been seen.
    stream->push(listReportFrame({"a"}));
    ASSERT_TRUE(manager.waitForListReport(20s));
    EXPECT_EQ(reports.load(), 1);
    EXPECT_EQ(names(), std::vector<std::string>{"a"});
}

TEST_F(Connection, OnlyShortListReportsLeaveTheWaitForOneUnanswered) {
    countEvents(manager);
    const auto stream = fan.add();
    manager.start();
    ASSERT_TRUE(manager.waitForConnection(20s));
    stream->push(*encodeControlFrame(test::concat({asBytes("i"), Bytes(15, 0)})));
    // Frames are handled in order: once the Wi-Fi request behind it is answered, the short
    // report has been seen.
    stream->push(*encodeControlFrame(Bytes{wifiPasswordLetter}));
    ASSERT_TRUE(eventually([&] { return wifiAnswers == 1; }));
    EXPECT_FALSE(manager.waitForListReport(0ms));
    EXPECT_EQ(state.statusLine(), text::askingForConfig);
}

TEST_F(Connection, ALostLinkResetsTheWindowTellsTheUserAndReconnects) {
    const auto first = fan.add({.failOnCall = 2}); // the first read fails
    const auto second = fan.add();
    manager.start();
    ASSERT_TRUE(ui.waitForMessage(text::lostConnection));
    clock.advance(RetryPause::longest); // the pause before the next attempt
    ASSERT_TRUE(eventually([&] { return fan.attempts() >= 2 && state.connected; }));
    second->push(listReportFrame({"back"}));
    ASSERT_TRUE(eventually([&] { return names() == std::vector<std::string>{"back"}; }));
    manager.stop();
    EXPECT_EQ(ui.messages(), (std::vector<std::string>{std::string(text::lostConnection)}));
}

TEST_F(Connection, LossShowsTheNotConnectedRowAndStatus) {
    // One connection, then the fan is gone for good.
    const auto stream = fan.add();
    manager.start();
    ASSERT_TRUE(manager.waitForConnection(20s));
    stream->push(listReportFrame({"a", "b"}));
    ASSERT_TRUE(manager.waitForListReport(20s));
    stream->closeFromPeer();
    ASSERT_TRUE(ui.waitForMessage(text::lostConnection));
    EXPECT_FALSE(state.connected);
    EXPECT_EQ(state.statusLine(), text::failedToGetConfig);
    const auto rows = state.videoList.snapshot().rows;
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].cells[column::number], "XX");
    EXPECT_EQ(rows[0].cells[column::name], text::rowNotConnectedText);
}

TEST_F(Connection, ButtonsFollowTheConnectionState) {
    const auto stream = fan.add();
    manager.start();
    ASSERT_TRUE(manager.waitForConnection(20s));
    manager.onConnectButton();
    EXPECT_EQ(ui.messages(), (std::vector<std::string>{std::string(text::connectedAlready)}));

    // Said once, as what it is; the row and the status line wait for Connect, and no loss is told.
    manager.onDisconnectButton();
    ASSERT_TRUE(ui.waitForMessage(text::disconnected));
    EXPECT_TRUE(stream->wasShutDown());
    EXPECT_FALSE(state.connectWanted);
    ASSERT_TRUE(eventually([&] { return state.statusLine() == text::disconnectedStatus; }));
    EXPECT_EQ(state.videoList.cellText(0, column::name), text::disconnected);
    EXPECT_EQ(ui.messages(), (std::vector<std::string>{std::string(text::connectedAlready),
                                                       std::string(text::disconnected)}));
    manager.onDisconnectButton();
    EXPECT_TRUE(ui.waitForMessage(text::unconnectedMessage));
    const int attempts = fan.attempts();

    const auto again = fan.add();
    manager.onConnectButton(); // wanted again: the thread connects on its own
    ASSERT_TRUE(manager.waitForConnection(20s));
    EXPECT_EQ(fan.attempts(), attempts + 1);
}

TEST_F(Connection, DisconnectBeforeTheFirstReadStillRunsTheLossHandling) {
    fan.add();
    // Disconnect lands between the connect and the connection thread's first read.
    manager.setObserver([&](LinkEvent event) {
        if (event == LinkEvent::connected) {
            manager.onDisconnectButton();
        }
    });
    manager.start();
    ASSERT_TRUE(ui.waitForMessage(text::disconnected));
    EXPECT_TRUE(eventually([&] { return state.statusLine() == text::disconnectedStatus; }));
    EXPECT_FALSE(state.connected);
    EXPECT_EQ(ui.messages(), std::vector<std::string>{std::string(text::disconnected)});
}

TEST_F(Connection, ControlFramesAreRefusedWithoutAConnectionAndAFailedWriteDropsTheLink) {
    EXPECT_FALSE(manager.sendControlFrame(asBytes("j")));
    EXPECT_EQ(ui.messages(), (std::vector<std::string>{std::string(text::notConnected)}));

    // The greeting is the first write, so the second one fails: that connection is dropped, and the
    // frame is not carried over to the next one.
    const auto first = fan.add({.failOnSend = 2});
    const auto second = fan.add();
    manager.start();
    ASSERT_TRUE(manager.waitForConnection(20s));
    ASSERT_TRUE(eventually([&] { return first->sent().size() == controlGreetingSize; }));
    EXPECT_TRUE(manager.sendControlFrame(asBytes("a")));
    ASSERT_TRUE(ui.waitForMessage(text::lostConnection));
    clock.advance(RetryPause::longest);
    ASSERT_TRUE(eventually([&] { return fan.attempts() >= 2 && state.connected; }));
    EXPECT_TRUE(manager.sendControlFrame(Bytes{'B', 3}));
    const auto expected = test::toHex(test::concat({controlGreeting(), *encodeControlFrame(Bytes{'B', 3})}));
    EXPECT_TRUE(eventually([&] { return test::toHex(second->sent()) == expected; }));
    EXPECT_EQ(first->sent().size(), controlGreetingSize);
}

TEST_F(Connection, StoppingWhileConnectedEndsQuietly) {
    fan.add();
    manager.start();
    ASSERT_TRUE(manager.waitForConnection(20s));
    manager.stop();
    EXPECT_FALSE(state.connected);
    EXPECT_TRUE(ui.messages().empty());
}

// A fan that falls silent is lost after the settings' silence limit (here a short one).
class QuietLink : public Connection {
protected:
    static HostSettings quick() {
        HostSettings settings = loopback();
        settings.silenceLimit = 300ms;
        return settings;
    }
    HostState quickState{quick()};
    ConnectionManager quickManager{quickState, ui, WireLog(), fan.connector(), clock};
};

TEST_F(QuietLink, ASilentFanIsLostAndOneThatKeepsReportingStaysConnected) {
    countEvents(quickManager);
    fan.add(); // takes the connection and never says a word
    const auto talking = fan.add();
    quickManager.start();
    ASSERT_TRUE(quickManager.waitForConnection(20s));
    const auto silence = advanceUntil(10ms, 10s, [&] { return losses == 1; });
    ASSERT_TRUE(silence);
    EXPECT_GE(*silence, 300ms);
    EXPECT_LE(*silence, 350ms);
    ASSERT_TRUE(ui.waitForMessage(text::lostConnection));
    EXPECT_TRUE(eventually([&] { return quickState.statusLine() == text::failedToGetConfig; }));

    clock.advance(RetryPause::longest);
    ASSERT_TRUE(eventually([&] { return fan.attempts() == 2 && quickState.connected; }));
    // Reports well inside the limit, for five times the limit: no loss.
    for (int i = 0; i < 15; ++i) {
        talking->push(listReportFrame({"a"}));
        ASSERT_TRUE(eventually([&] { return reports == i + 1; }));
        ASSERT_TRUE(clock.advanceAndSettle(100ms));
        ASSERT_TRUE(quickState.connected) << "lost after " << i << " reports";
    }
    EXPECT_EQ(losses.load(), 1);
    EXPECT_EQ(fan.attempts(), 2);
}

TEST_F(Connection, ALossIsToldOnceUntilTheFanReportsAndTheBoxGoesWhenItDoes) {
    // Two connections the fan drops at once, then one on which it reports before it goes too.
    for (int i = 0; i < 2; ++i) {
        fan.add()->closeFromPeer();
    }
    const auto reporting = fan.add();
    countEvents(manager);
    manager.start();
    for (int lost = 1; lost <= 2; ++lost) {
        ASSERT_TRUE(eventually([&] { return losses == lost; }));
        clock.advance(RetryPause::longest);
    }
    ASSERT_TRUE(eventually([&] { return fan.attempts() == 3 && state.connected; }));
    EXPECT_EQ(ui.messages(), (std::vector<std::string>{std::string(text::lostConnection)}));
    EXPECT_TRUE(ui.withdrawn().empty());

    reporting->push(listReportFrame({"back"}));
    ASSERT_TRUE(manager.waitForListReport(20s));
    EXPECT_EQ(ui.withdrawn(), (std::vector<std::string>{std::string(text::lostConnection)}));
    reporting->closeFromPeer(); // a loss after the fan was back is news again
    ASSERT_TRUE(ui.waitForMessage(text::lostConnection, 2));
}

TEST_F(Connection, SendsNeverWaitForAFanThatStoppedReading) {
    countEvents(manager);
    const auto deaf = fan.add({.deaf = true});
    manager.start();
    ASSERT_TRUE(manager.waitForConnection(20s));
    // The greeting waits in the queue too; what fits behind it is taken, the next one refused.
    for (std::size_t i = 1; i < ConnectionManager::outgoingLimit; ++i) {
        ASSERT_TRUE(manager.sendControlFrame(asBytes("j"))) << i;
    }
    EXPECT_FALSE(manager.sendControlFrame(asBytes("j")));
    EXPECT_EQ(ui.messages(), (std::vector<std::string>{std::string(text::notConnected)}));
    // A fan that takes nothing for the stall limit is a lost one (well before its silence counts);
    // nothing half-sent is kept.
    const auto stalled = advanceUntil(250ms, 20s, [&] { return losses == 1; });
    ASSERT_TRUE(stalled);
    EXPECT_GE(*stalled, ConnectionManager::sendStallLimit);
    EXPECT_LT(*stalled, state.settings.silenceLimit);
    ASSERT_TRUE(ui.waitForMessage(text::lostConnection));
    EXPECT_TRUE(deaf->sent().empty());
    EXPECT_FALSE(manager.sendControlFrame(asBytes("j")));
}

TEST(ControlConnector, TurnsKeepAliveOn) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const auto stream = ConnectionManager::tcpConnector()("127.0.0.1", ntohs(address.sin_port), 1s);
    ASSERT_NE(stream, nullptr);
    int on = 0;
    socklen_t size = sizeof on;
    const auto* tcp = dynamic_cast<const TcpStream*>(stream.get());
    ASSERT_NE(tcp, nullptr);
    ASSERT_EQ(::getsockopt(tcp->fd(), SOL_SOCKET, SO_KEEPALIVE, &on, &size), 0);
    EXPECT_EQ(on, 1);
    ::close(listener);
}

} // namespace
} // namespace talveros
