// HostSession against the real emulator: close() returns within its limit whatever a worker is doing,
// and a button's send to a fan that stopped reading gives up quickly.
#include "decode_job_test_support.h"
#include "e2e/sim_process.h"
#include "host/host_texts.h"
#include "session/host_session.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace talveros {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test::waitUntil;

// Every port of the session, as a user who never answers: each message box and dialog stays open
// until the gate closes, as a box on screen does until it is dismissed.
class UnansweringPorts final : public HostUi, public UploadUi, public DecodeUi {
public:
    explicit UnansweringPorts(PortGate& gate) : gate_(gate) {}

    void message(std::string_view text) override {
        record(text);
        if (holdMessages) {
            gate_.wait([] { return false; });
        }
    }
    std::optional<WifiSettings> editWifi(std::string_view) override {
        gate_.wait([] { return false; });
        return std::nullopt;
    }

    void setUploadCaption(std::string_view) override {}
    std::optional<std::vector<std::string>> chooseFiles() override { return files; }
    void onProgress(std::string_view, std::int64_t sent, std::int64_t) override { uploadedBytes = sent; }

    std::optional<std::filesystem::path> chooseSourceFile() override { return source; }
    void editDecodeOptions(DecodeOptions& options) override {
        options.setFileName("clip");
        options.chooseMode(ColourMode::Colorful);
    }
    cv::Size previewCanvasSize() override { return {345, 236}; }
    void showPreview(const cv::Mat&) override { ++previews; }
    std::vector<PreviewMouseEvent> takePreviewMouseEvents() override { return {}; }
    void showProgress(const cv::Mat&, std::int64_t, std::int64_t) override {}
    void audioCompanionMissing(std::string_view) override {}

    std::vector<std::string> messages() {
        std::lock_guard lock(mutex_);
        return messages_;
    }

    std::optional<std::vector<std::string>> files;
    std::optional<std::filesystem::path> source;
    std::atomic<std::int64_t> uploadedBytes{-1};
    std::atomic<int> previews{0};
    std::atomic<bool> holdMessages{true};

private:
    void record(std::string_view text) {
        std::lock_guard lock(mutex_);
        messages_.emplace_back(text);
    }

    PortGate& gate_;
    std::mutex mutex_;
    std::vector<std::string> messages_;
};

struct Fixture {
    explicit Fixture(std::vector<std::string> simArgs, std::chrono::milliseconds connectDelay = 200ms)
        : sim(withCard(std::move(simArgs))), ports(gate),
          session(settingsFor(sim), SessionPorts{ports, ports, ports, gate}, optionsWith(connectDelay)) {
        session.setDeviceType(0);
        session.start();
    }

    std::vector<std::string> withCard(std::vector<std::string> args) {
        args.insert(args.end(), {"--card", (dir.path() / "card").string()});
        return args;
    }
    static SessionOptions optionsWith(std::chrono::milliseconds connectDelay) {
        SessionOptions options;
        options.uploadLimits.connectDelay = connectDelay;
        return options;
    }
    static HostSettings settingsFor(const test::SimProcess& sim) {
        HostSettings settings;
        settings.deviceHost = sim.host();
        settings.controlPort = sim.port();
        settings.uploadPort = sim.port();
        return settings;
    }

    // close() from the test's thread, timed.
    std::chrono::milliseconds timedClose() {
        const auto began = Clock::now();
        session.close();
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - began);
    }

    test::TempDir dir;
    test::SimProcess sim;
    PortGate gate;
    UnansweringPorts ports;
    HostSession session;
};

std::filesystem::path sparseFile(const std::filesystem::path& path, std::uintmax_t bytes) {
    { std::ofstream(path, std::ios::binary).put('\0'); }
    std::filesystem::resize_file(path, bytes);
    return path;
}

TEST(HostSessionClose, WithinTheLimitInEveryUploadWait) {
    struct Case {
        const char* what;
        std::vector<std::string> faults;
        std::chrono::milliseconds connectDelay;
        std::uintmax_t fileBytes;
        // True once the upload is where the case wants it.
        std::function<bool(Fixture&)> reached;
    } const cases[] = {
        {"in the wait before the upload connection",
         {},
         10s,
         1000,
         [](Fixture& f) { return f.session.uploadRunning(); }},
        {"waiting for the fan's reply",
         {"--fault", "no-reply"},
         0ms,
         1000,
         [](Fixture& f) { return f.sim.stderrText().find("upload") != std::string::npos; }},
        {"blocked in a send to a fan that stopped reading",
         {"--fault", "stall-upload-after=1000000"},
         0ms,
         std::uintmax_t{512} << 20,
         [](Fixture& f) { return f.ports.uploadedBytes > 1000000; }},
        {"mid-chunk of a 2 GiB file",
         {},
         0ms,
         std::uintmax_t{2} << 30,
         [](Fixture& f) { return f.ports.uploadedBytes > 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(c.faults, c.connectDelay);
        ASSERT_TRUE(waitUntil([&] { return f.session.state().connected.load(); }));
        f.ports.files = std::vector<std::string>{sparseFile(f.dir.path() / "big.BIN", c.fileBytes).string()};
        f.session.pressUploadButton();
        ASSERT_TRUE(waitUntil([&] { return c.reached(f); }));
        std::this_thread::sleep_for(100ms); // well inside the wait
        EXPECT_LT(f.timedClose(), HostSession::closeLimit);
        EXPECT_FALSE(f.session.uploadRunning());
        EXPECT_FALSE(std::filesystem::exists(f.dir.path() / "card" / "big.BIN")); // nothing half kept
    }
}

TEST(HostSessionClose, WithinTheLimitDuringADecodePreviewAndWithAMessageBoxOpen) {
    Fixture f({});
    ASSERT_TRUE(test::writeMjpgVideo(f.dir.path() / "clip.avi", 48, 24, {160, 120}, [](int i) {
        return test::movingPicture({160, 120}, i);
    }));
    f.ports.source = f.dir.path() / "clip.avi";
    ASSERT_TRUE(f.session.pressDecodeButton());
    ASSERT_TRUE(waitUntil([&] { return f.ports.previews > 3; }));

    // A worker in a box nobody answers: the connection thread's "Lost connection!" after the fan goes.
    ASSERT_TRUE(waitUntil([&] { return f.session.state().connected.load(); }));
    f.sim.stop();
    ASSERT_TRUE(waitUntil([&] {
        const auto shown = f.ports.messages();
        return std::find(shown.begin(), shown.end(), text::lostConnection) != shown.end();
    }));

    EXPECT_LT(f.timedClose(), HostSession::closeLimit);
    EXPECT_FALSE(f.session.decodeRunning());
    EXPECT_FALSE(std::filesystem::exists(f.dir.path() / "clip.BIN"));
    // After close every port call returns at once: a later press starts nothing and shows nothing.
    const auto shownBefore = f.ports.messages().size();
    f.session.pressUploadButton();
    EXPECT_FALSE(f.session.pressDecodeButton());
    EXPECT_EQ(f.ports.messages().size(), shownBefore);
}

TEST(HostSessionSend, AButtonGivesUpOnAFanThatStoppedReading) {
    Fixture f({"--fault", "deaf"});
    f.ports.holdMessages = false; // the refusal is shown on the test's own thread
    ASSERT_TRUE(waitUntil([&] { return f.session.state().connected.load(); }));
    // Fill the socket buffers with frames the fan never reads; each send returns within the limit,
    // and the first that cannot go out reports "not connected".
    const Bytes payload(1400, 'x');
    auto slowest = 0ms;
    bool refused = false;
    for (int i = 0; i < 100000 && !refused; ++i) {
        const auto began = Clock::now();
        refused = !f.session.sendControlFrame(payload);
        slowest =
            std::max(slowest, std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - began));
    }
    ASSERT_TRUE(refused);
    EXPECT_LT(slowest, HostSession::buttonSendLimit + 150ms);
    const auto shown = f.ports.messages();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), text::notConnected);
    EXPECT_LT(f.timedClose(), HostSession::closeLimit);
}

} // namespace
} // namespace talveros
