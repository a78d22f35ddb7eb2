// The user's cancel (the upload button pressed during a batch, Ctrl-C in the CLI) ends the file under
// way at once, wherever it waits and whatever the fan does, and leaves the exchange ready for the
// next batch; it never touches a file that went whole or the sound companion.
#include "upload/upload_button.h"
#include "upload/upload_exchange.h"

#include "link_test_support.h"
#include "temp_dir.h"
#include "test_clock.h"
#include "upload_fakes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace talveros {
namespace {

using namespace talveros::test;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr std::size_t chunk = uploadChunkSize;

class UploadCancelTest : public ::testing::Test {
protected:
    std::string file(const std::string& name, std::uintmax_t size) {
        const std::string path = (temp.path() / name).string();
        writeFile(path, patterned(std::min<std::uintmax_t>(size, 4 * chunk)));
        fs::resize_file(path, size);
        return path;
    }
    // What the window and the CLI do on the button: the press, then the exchange's wake.
    void pressCancel(UploadExchange& exchange) {
        EXPECT_EQ(UploadButton(state).press(true).action, UploadButton::Action::CancelRequested);
        exchange.cancel();
    }
    static Bytes wholeUpload(std::string_view name, ByteView data) {
        return concat({uploadGreeting(), *encodeUploadFrame(asBytes(name)), data, uploadGreeting()});
    }

    TempDir temp;
    UploadState state;
    Recorder recorder;
};

TEST_F(UploadCancelTest, EndsTheFileAtOnceWhereverItWaits) {
    const auto stopsReading = [](std::size_t after) {
        FanScript s = replyingFan();
        s.stopsReadingAfter = after;
        return s;
    };
    struct Case {
        const char* what;
        FanScript script;
        std::uintmax_t fileBytes;
        std::chrono::milliseconds connectDelay;
        std::chrono::milliseconds connectTime;
        int connections;
    };
    const Case cases[] = {
        {"in the wait before the connect", replyingFan(), 100, 10s, 0ms, 0},
        {"while connecting", replyingFan(), 100, 0ms, 10s, 0},
        {"waiting for the fan's reply", {{}, false, 0, true}, 100, 0ms, 0ms, 1},
        {"in a send to a fan that stopped reading", stopsReading(3 * chunk + 1000), 64 << 20, 0ms, 0ms, 1},
        // Not a full chunk in all: the request alone would never be looked at for it.
        {"in the one send of a short file", stopsReading(1000), chunk - 1, 0ms, 0ms, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        recorder.log.clear();
        state.uploading = true;
        const std::string path = file("big.BIN", c.fileBytes);
        UploadLimits limits = instantLimits();
        limits.connectDelay = c.connectDelay;
        limits.reply = 30s;
        limits.sendStall = 30s;
        FakeFan fan({c.script});
        fan.connectTime = c.connectTime;
        TestClock pauses; // the pause before a connect ends only when the cancel does
        UploadExchange exchange(state, recorder, recorder, limits, fan.connector(), nullptr, pauses);

        Clock::time_point pressedAt{};
        std::thread user([&] {
            const auto giveUp = Clock::now() + 20s;
            // Until the upload is blocked where the case wants it (the first case: in its pause).
            while (fan.opened < c.connections || (c.connectDelay == 0ms && fan.waiting == 0) ||
                   (c.connectDelay > 0ms && pauses.waits() == 0)) {
                if (Clock::now() > giveUp) {
                    break;
                }
                std::this_thread::sleep_for(5ms);
            }
            pressedAt = Clock::now();
            pressCancel(exchange);
        });
        const std::uint8_t result = exchange.uploadOneFile("127.0.0.1", 20320, path, "big.BIN");
        const auto returnedAt = Clock::now();
        user.join();
        EXPECT_EQ(result, upload_result::cancelled);
        EXPECT_LT(returnedAt - pressedAt, 1s);
        EXPECT_EQ(fan.opened, c.connections);
        if (c.connections > 0) {
            ASSERT_EQ(fan.connections.size(), 1u);
            EXPECT_LT(fan.connections[0].size(), c.fileBytes + 2 * uploadGreeting().size());
        }
        EXPECT_EQ(recorder.lines("end").size(), c.connections > 0 ? 1u : 0u);
        EXPECT_EQ(state.uploadFileName(), "");
        EXPECT_FALSE(state.uploadCancelRequested); // acted on
    }
}

// What a cancel does not touch: a file the fan confirmed whole before it came (the next file is then
// not started), the sound companion (the cancel is refused), and a later batch (the request is gone).
// One that comes after the closing greeting but before the fan confirmed the end still cancels the
// file, and resets the connection so that the fan keeps nothing.
TEST_F(UploadCancelTest, StopsOnlyWhatIsStillToGo) {
    const Bytes video = patterned(chunk + 10);
    const Bytes sound = patterned(3 * chunk);
    const std::string videoPath = (temp.path() / "clip.BIN").string();
    writeFile(videoPath, video);
    writeFile(temp.path() / "clip.mp3", sound);
    enum class When {
        BeforeTheFile,
        DiscardedByANewBatch,
        BeforeTheFanConfirmedTheEnd,
        AfterTheFanConfirmedTheEnd,
        DuringTheCompanion
    };
    struct Case {
        const char* what;
        When when;
        std::uint8_t first;  // the result of the upload the cancel came for
        std::uint8_t second; // the next file's
        int connections;     // made by both
    };
    const Case cases[] = {
        {"pressed between two files", When::BeforeTheFile, upload_result::cancelled, upload_result::ok, 1},
        {"discarded as a new batch starts", When::DiscardedByANewBatch, upload_result::ok, upload_result::ok,
         2},
        {"after the closing greeting, before the fan confirmed it", When::BeforeTheFanConfirmedTheEnd,
         upload_result::cancelled, upload_result::ok, 2},
        {"after the fan confirmed the end", When::AfterTheFanConfirmedTheEnd, upload_result::ok,
         upload_result::cancelled, 1},
        {"during the sound companion", When::DuringTheCompanion, upload_result::ok, upload_result::ok, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        state.uploadCancelRequested = false;
        state.uploading = true;
        const bool withSound = c.when == When::DuringTheCompanion;
        const std::uint8_t status = withSound ? 0x80 : 0x01;
        FakeFan fan({replyingFan(status), replyingFan(status), replyingFan(status), replyingFan(status)});
        UploadExchange exchange(state, recorder, recorder, instantLimits(), fan.connector());
        bool pressed = false;
        fan.onSend = [&](std::size_t n) {
            if (pressed) {
                return;
            }
            if (c.when == When::DuringTheCompanion && state.uploadingAudio && n == chunk) {
                pressed = true;
                if (withSound) { // the button refuses, and so does the exchange if asked all the same
                    EXPECT_EQ(UploadButton(state).press(true).action, UploadButton::Action::Locked);
                    exchange.cancel();
                } else {
                    pressCancel(exchange);
                }
            }
        };
        fan.onFinish = [&](bool answered) {
            const When now = answered ? When::AfterTheFanConfirmedTheEnd : When::BeforeTheFanConfirmedTheEnd;
            if (c.when == now && !pressed) {
                pressed = true;
                pressCancel(exchange);
            }
        };
        if (c.when == When::BeforeTheFile || c.when == When::DiscardedByANewBatch) {
            pressCancel(exchange);
        }
        if (c.when == When::DiscardedByANewBatch) {
            state.uploadCancelRequested = false; // as runUploadBatch does when it starts
        }
        EXPECT_EQ(exchange.uploadOneFile("127.0.0.1", 20320, videoPath, "clip.BIN"), c.first);
        EXPECT_EQ(exchange.uploadOneFile("127.0.0.1", 20320, videoPath, "clip.BIN"), c.second);
        EXPECT_EQ(fan.opened, c.connections);
        if (c.first == upload_result::ok) {
            EXPECT_EQ(fan.connections[0], wholeUpload("clip.BIN", video));
        }
        if (withSound) {
            EXPECT_EQ(fan.connections[1], wholeUpload("clip.mp3", sound));
        }
        EXPECT_EQ(fan.resets.at(0), c.when == When::BeforeTheFanConfirmedTheEnd);
        EXPECT_FALSE(state.uploadingAudio);
    }
}

} // namespace
} // namespace talveros
