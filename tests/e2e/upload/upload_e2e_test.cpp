// The upload exchange over TCP against the real emulator: cancels, the sound companion, failures
// within their limits, and the upload row the fan's reports mark.
#include "cli/cli_host_ui.h"
#include "host/connection_manager.h"
#include "host/host_state.h"
#include "host/video_list_upload_row.h"
#include "upload/upload_button.h"
#include "upload/upload_exchange.h"
#include "upload/upload_texts.h"

#include "e2e/sim_process.h"
#include "temp_dir.h"
#include "test_clock.h"
#include "unit/upload/upload_fakes.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

namespace talveros {
namespace {

using namespace talveros::test;
namespace fs = std::filesystem;

constexpr std::size_t chunk = uploadChunkSize;

// A UI that records captions and lets a test act in the middle of an upload.
class ProgressHook final : public UploadUi {
public:
    void setUploadCaption(std::string_view caption) override { captions.emplace_back(caption); }
    void message(std::string_view text) override { messages.emplace_back(text); }
    std::optional<std::vector<std::string>> chooseFiles() override { return std::nullopt; }
    void onProgress(std::string_view name, std::int64_t sent, std::int64_t total) override {
        if (hook) {
            hook(name, sent, total);
        }
    }
    std::function<void(std::string_view, std::int64_t, std::int64_t)> hook;
    std::vector<std::string> captions, messages;
};

class UploadE2e : public ::testing::Test {
protected:
    fs::path card() const { return dir.path() / "card"; }
    void startSim(std::vector<std::string> args) {
        fs::create_directories(card());
        args.insert(args.end(), {"--card", card().string()});
        sim = std::make_unique<SimProcess>(std::move(args));
    }
    std::string file(const std::string& name, ByteView bytes) {
        const auto path = dir.path() / name;
        writeFile(path.string(), bytes);
        return path.string();
    }
    std::uint8_t upload(const std::string& path, UploadLimits limits = instantLimits()) {
        UploadExchange exchange(state.upload, row, ui, limits);
        return exchange.uploadOneFile(sim->host(), sim->port(), path, fs::path(path).filename().string());
    }
    // Once the emulator has seen the upload of `name` end, the card shows its outcome.
    bool settled(const std::string& name) {
        return waitUntil([&] {
            const auto log = sim->stderrText();
            return log.find("upload " + name + ": stored") != std::string::npos ||
                   log.find("upload " + name + ": interrupted") != std::string::npos ||
                   log.find("upload " + name + ": not answered") != std::string::npos;
        });
    }

    TempDir dir;
    std::unique_ptr<SimProcess> sim;
    HostState state;
    VideoListUploadRow row{state.videoList};
    ProgressHook ui;
};

TEST_F(UploadE2e, CancelStopsAfterAFullChunkButNotAShortFile) {
    startSim({});
    struct Case {
        std::string name;
        std::size_t size;
        std::uint8_t result;
    };
    const Case cases[] = {
        {"long.BIN", 3 * chunk, upload_result::cancelled},
        {"short.BIN", chunk - 1, upload_result::ok},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state.upload.uploadCancelRequested = false;
        ui.hook = [&](std::string_view, std::int64_t sent, std::int64_t) {
            if (sent == 0) { // the user presses cancel as the data starts
                state.upload.uploadCancelRequested = true;
            }
        };
        const Bytes data = patterned(c.size);
        EXPECT_EQ(upload(file(c.name, data)), c.result);
        ASSERT_TRUE(settled(c.name)) << sim->stderrText();
        if (c.result == upload_result::ok) {
            EXPECT_EQ(readFile(card() / c.name), data);
        } else {
            EXPECT_FALSE(fs::exists(card() / c.name));
        }
    }
}

TEST_F(UploadE2e, SoundCompanionGoesLockedAfterTheVideo) {
    startSim({"--audio"});
    const Bytes video = patterned(2 * chunk + 1);
    const Bytes sound = patterned(chunk + 9);
    const std::string path = file("clip.BIN", video);
    file("clip.mp3", sound);
    std::vector<UploadButton::Action> pressed;
    ui.hook = [&](std::string_view name, std::int64_t sent, std::int64_t) {
        if (name == "clip.mp3" && sent > 0) {
            pressed.push_back(UploadButton(state.upload).press(true).action);
        }
    };
    state.upload.uploading = true;
    // The reply to the video's name tells the host the fan takes sound.
    EXPECT_EQ(upload(path), upload_result::ok);
    EXPECT_TRUE(state.upload.deviceTakesAudio);
    EXPECT_EQ(ui.captions, (std::vector<std::string>{std::string(upload_text::captionLocked),
                                                     std::string(upload_text::captionAudioDone)}));
    EXPECT_FALSE(pressed.empty());
    EXPECT_EQ(std::count(pressed.begin(), pressed.end(), UploadButton::Action::Locked), long(pressed.size()));
    EXPECT_FALSE(state.upload.uploadCancelRequested);
    // Each file is stored when the emulator has seen its own connection close, in either order.
    ASSERT_TRUE(settled("clip.BIN"));
    ASSERT_TRUE(settled("clip.mp3"));
    EXPECT_EQ(readFile(card() / "clip.BIN"), video);
    EXPECT_EQ(readFile(card() / "clip.mp3"), sound);
}

// A fan that fails mid-file, whether the sends show it (a file larger than the loopback buffers) or
// every send has gone into the buffers first (a file they hold whole): only the fan's close after
// the closing greeting tells, and without it the file is not taken for sent and its sound companion
// does not follow.
TEST_F(UploadE2e, AFanThatFailsMidwayEndsWithinTheLimits) {
    struct Case {
        std::string fault;
        std::size_t size;
        bool unconfirmed = false; // ends with the message that the fan did not confirm the end
    };
    const Case cases[] = {
        {"no-reply", 1000},
        {"drop-upload-after=1000", 64 << 20},         // more than loopback buffers take, so the drop shows
        {"stall-upload-after=1000", 64 << 20},        // the fan stops reading: the sends stop making progress
        {"drop-upload-after=1000000", 1800000},       // every send succeeds; the fan resets
        {"drop-upload-after=1799000", 1800000},       // it drops the file just before its end
        {"stall-upload-after=200000", 1800000, true}, // every send succeeds; the fan says nothing
    };
    UploadLimits limits = instantLimits();
    limits.reply = std::chrono::milliseconds(300);
    limits.sendStall = std::chrono::milliseconds(2000);
    limits.endConfirm = std::chrono::milliseconds(500);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        startSim({"--audio", "--fault", c.fault});
        const std::string path = (dir.path() / "big.BIN").string();
        std::filesystem::resize_file(file("big.BIN", {}), c.size);
        file("big.mp3", patterned(1000));
        const auto start = std::chrono::steady_clock::now();
        UploadExchange exchange(state.upload, row, ui, limits);
        EXPECT_EQ(exchange.uploadOneFile(sim->host(), sim->port(), path, "big.BIN"),
                  upload_result::connectionLost);
        // Well below the default limits: the shortened ones ended it.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(9));
        EXPECT_EQ(exchange.failureMessage(),
                  c.unconfirmed ? upload_text::endNotConfirmedMessage("big.BIN", limits.endConfirm) : "");
        ASSERT_TRUE(settled("big.BIN"));
        EXPECT_FALSE(fs::exists(card() / "big.BIN"));
        EXPECT_EQ(sim->stderrText().find("big.mp3"), std::string::npos) << sim->stderrText();
    }
}

// A file cut short mid-upload ends as "cannot be read" without the closing greeting, so the fan
// keeps nothing of it.
TEST_F(UploadE2e, AFileCutShortWhileSentLeavesNothingOnTheCard) {
    startSim({});
    const std::string path = file("cut.BIN", patterned(3 * chunk));
    ui.hook = [&](std::string_view, std::int64_t sent, std::int64_t) {
        if (sent == static_cast<std::int64_t>(chunk)) {
            fs::resize_file(path, chunk + 100);
        }
    };
    EXPECT_EQ(upload(path), upload_result::cannotOpenFile);
    ASSERT_TRUE(settled("cut.BIN")) << sim->stderrText();
    EXPECT_NE(sim->stderrText().find("upload cut.BIN: interrupted"), std::string::npos) << sim->stderrText();
    EXPECT_FALSE(fs::exists(card() / "cut.BIN"));
}

// abort() from another thread ends an upload to a fan that never answers, or that stopped reading
// mid-file, within a fraction of a second under the default limits (10 s and 30 s).
TEST_F(UploadE2e, AbortEndsAnUploadToAHangingFanAtOnce) {
    using namespace std::chrono_literals;
    using Clock = std::chrono::steady_clock;
    struct Case {
        std::string fault;
        std::string logged; // what the emulator logs once the upload hangs there
        std::size_t size;
        bool onTheClock; // the host's wait there runs on its clock (else a send the system blocks)
    };
    const Case cases[] = {
        {"no-reply", "not answered", 1000, true},
        {"stall-upload-after=1000000", "stopped reading", 64 << 20, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        startSim({"--fault", c.fault});
        const std::string path = file("big.BIN", {});
        fs::resize_file(path, c.size);
        UploadLimits limits;
        limits.connectDelay = 0ms;
        test::TestClock replyClock; // the reply's limit ends only with the abort
        UploadExchange exchange(state.upload, row, ui, limits, tcpUploadConnector(), nullptr, replyClock);
        Clock::time_point abortedAt{};
        std::thread aborter([&] {
            waitUntil([&] { return sim->stderrText().find(c.logged) != std::string::npos; });
            if (c.onTheClock) {
                waitUntil([&] { return replyClock.waits() > 0; }); // the host waits for the reply
            } else {
                std::this_thread::sleep_for(300ms); // the system's buffers fill and the send blocks
            }
            abortedAt = Clock::now();
            exchange.abort();
        });
        const std::uint8_t result = exchange.uploadOneFile(sim->host(), sim->port(), path, "big.BIN");
        const auto returnedAt = Clock::now();
        aborter.join();
        EXPECT_EQ(result, upload_result::cancelled);
        EXPECT_LT(returnedAt - abortedAt, 500ms);
        ASSERT_TRUE(settled("big.BIN"));
        EXPECT_FALSE(fs::exists(card() / "big.BIN"));
    }
}

TEST_F(UploadE2e, FansReportsMarkTheUploadRowUnderEitherName) {
    for (const bool shortName : {false, true}) {
        SCOPED_TRACE(shortName ? "short capital name" : "base name");
        std::vector<std::string> args = {"--report-interval", "20"};
        if (shortName) {
            args.insert(args.end(), {"--fault", "short-name"});
        }
        startSim(args);
        HostState host(HostSettings{sim->host(), sim->port(), sim->port()});
        std::ostringstream messages;
        cli::CliHostUi hostUi(messages);
        ConnectionManager manager(host, hostUi);
        manager.start();
        ASSERT_TRUE(manager.waitForListReport(std::chrono::seconds(20)));

        VideoListUploadRow hostRow(host.videoList);
        std::string label, percent;
        ui.hook = [&](std::string_view, std::int64_t sent, std::int64_t) {
            if (sent == 0) { // hold the upload until a report has marked its row
                ASSERT_TRUE(waitUntil([&] { return host.videoList.uploadRow() != noUploadRow; }));
                label = host.videoList.cellText(host.videoList.uploadRow(), column::state);
                percent = host.videoList.cellText(host.videoList.uploadRow(), column::play);
            }
        };
        host.upload.uploading = true;
        UploadExchange exchange(host.upload, hostRow, ui, instantLimits());
        const std::string path = file("holiday video.BIN", patterned(chunk + 1));
        EXPECT_EQ(exchange.uploadOneFile(sim->host(), sim->port(), path, "holiday video.BIN"),
                  upload_result::ok);
        EXPECT_EQ(label, "Video \xA1\xFC");
        EXPECT_EQ(percent, "0%");
        EXPECT_EQ(host.videoList.uploadRow(), noUploadRow);
        manager.stop();
        sim.reset();
        fs::remove_all(card());
    }
}

} // namespace
} // namespace talveros
