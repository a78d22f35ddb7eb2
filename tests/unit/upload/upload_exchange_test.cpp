#include "upload/upload_exchange.h"

#include "link_test_support.h"
#include "temp_dir.h"
#include "test_clock.h"
#include "upload/upload_texts.h"
#include "upload_fakes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace talveros {
namespace {

using namespace talveros::test;
namespace fs = std::filesystem;

constexpr std::size_t chunk = uploadChunkSize;

class UploadExchangeTest : public ::testing::Test {
protected:
    std::string file(const std::string& name, ByteView bytes) {
        const std::string path = (fs::path(dir) / name).string();
        writeFile(path, bytes);
        return path;
    }

    std::uint8_t upload(FakeFan& fan, const std::string& path, const std::string& name) {
        UploadExchange exchange(state, recorder, recorder, instantLimits(), fan.connector());
        return exchange.uploadOneFile("127.0.0.1", 20320, path, name);
    }

    // What a fan receives for a whole upload of `name` with `data`.
    static Bytes wholeUpload(std::string_view fanName, ByteView data) {
        return concat({uploadGreeting(), *encodeUploadFrame(asBytes(fanName)), data, uploadGreeting()});
    }

    TempDir temp;
    const fs::path& dir = temp.path();
    UploadState state;
    Recorder recorder;
};

TEST_F(UploadExchangeTest, SendsTheWholeFileAndRefreshesTheRowEveryFourthFullChunk) {
    struct Case {
        std::size_t size;
        std::vector<std::string> progress;
    };
    const Case cases[] = {
        {0, {}},
        {chunk - 1, {}},
        {chunk, {}},
        {3 * chunk, {}},
        {4 * chunk, {"uploaded 983040"}},
        {9 * chunk + 17, {"uploaded 983040", "uploaded 1966080"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        recorder.log.clear();
        const Bytes data = patterned(c.size);
        FakeFan fan({replyingFan()});
        EXPECT_EQ(upload(fan, file("clip.BIN", data), "clip.BIN"), upload_result::ok);
        ASSERT_EQ(fan.connections.size(), 1u);
        EXPECT_EQ(fan.connections[0], wholeUpload("clip.BIN", data));
        EXPECT_EQ(recorder.lines("uploaded"), c.progress);
        EXPECT_EQ(recorder.lines("total"), std::vector<std::string>{"total " + std::to_string(c.size)});
        EXPECT_EQ(recorder.log.back(), "end");
        EXPECT_EQ(state.uploadFileName(), "");
    }
}

TEST_F(UploadExchangeTest, ReplyDecidesTheResultAndNothingFollowsARefusal) {
    const Bytes good = encodeUploadReply(0, 0);
    const Bytes firstHalf(good.begin(), good.begin() + 14);
    const Bytes secondHalf(good.begin() + 14, good.end());
    const Bytes short27(good.begin(), good.end() - 1);
    Bytes long29 = good;
    long29.push_back(0);
    Bytes badMarker = good;
    badMarker[0] = 'X';
    struct Case {
        const char* what;
        FanScript script;
        std::uint8_t result;
        bool dataSent;
    };
    const Case cases[] = {
        {"accepted", replyingFan(), 0, true},
        {"reply split over two reads", {{firstHalf, secondHalf}}, 0, true},
        {"sd card error", replyingFan(0, 1), 1, false},
        {"other device uploading", replyingFan(0, 2), 2, false},
        {"rights", replyingFan(0, 4), 4, false},
        {"response code passed through", replyingFan(0, 200), 200, false},
        {"busy", replyingFan(0x40), 127, false},
        {"27 bytes, then silence", {{short27}}, 255, false},
        {"27 bytes, then close", {{short27}, true}, 255, false},
        {"29 bytes", {{long29}}, 255, false},
        {"wrong marker", {{badMarker}}, 255, false},
        {"no reply within the limit", {{}}, 251, false},
        {"closed without a reply", {{}, true}, 251, false},
        {"name frame cannot be sent", {{good}, false, 2}, 251, false},
        {"data cannot be sent", {{good}, false, 3}, 251, false},
        {"closing greeting cannot be sent", {{good}, false, 5}, 251, true},
    };
    const Bytes data = patterned(chunk + 5); // two data sends
    const std::string path = file("clip.BIN", data);
    const Bytes refusedPrefix = concat({uploadGreeting(), *encodeUploadFrame(asBytes("clip.BIN"))});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeFan fan({c.script});
        EXPECT_EQ(upload(fan, path, "clip.BIN"), c.result);
        ASSERT_EQ(fan.connections.size(), 1u);
        const Bytes& sent = fan.connections[0];
        if (c.dataSent) {
            EXPECT_GT(sent.size(), refusedPrefix.size());
        } else {
            EXPECT_LE(sent.size(), refusedPrefix.size());
        }
        EXPECT_EQ(state.uploadFileName(), "");
        EXPECT_EQ(recorder.log.back(), "end");
    }
}

TEST_F(UploadExchangeTest, HostFailuresBeforeTheReply) {
    FakeFan unreachable({});
    EXPECT_EQ(upload(unreachable, file("a.BIN", patterned(10)), "a.BIN"), upload_result::cannotConnect);

    struct Case {
        const char* what;
        std::string path;
        std::string name;
    };
    fs::create_directory(dir / "folder.BIN");
    const Case cases[] = {
        {"missing file", (dir / "missing.BIN").string(), "missing.BIN"},
        {"a folder", (dir / "folder.BIN").string(), "folder.BIN"},
        {"a name the fan's code page lacks", file("\xF0\x9F\x98\x80.BIN", patterned(10)),
         "\xF0\x9F\x98\x80.BIN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeFan fan({replyingFan()});
        EXPECT_EQ(upload(fan, c.path, c.name), upload_result::cannotOpenFile);
        ASSERT_EQ(fan.connections.size(), 1u);
        EXPECT_EQ(fan.connections[0], Bytes(uploadGreeting().begin(), uploadGreeting().end()));
        EXPECT_EQ(recorder.log.back(), "end");
    }
}

// A named pipe, a folder or a device is looked at, never read: opening a pipe nobody writes would
// block for good, a device could feed the fan without end. As the file or as its sound companion
// each is refused with 252; a missing companion only means the video goes without sound.
TEST_F(UploadExchangeTest, FileKindsAreLookedAtWithoutBlocking) {
    struct Case {
        const char* what;
        PathKind kind;
        std::uint8_t asFile;
        std::uint8_t asCompanion;
    };
    const Case cases[] = {
        {"regular file", PathKind::Regular, 0, 0}, {"named pipe", PathKind::NamedPipe, 252, 252},
        {"folder", PathKind::Folder, 252, 252},    {"device", PathKind::Device, 252, 252},
        {"missing", PathKind::Missing, 252, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TempDir where;
        const std::string path = makePath(where / "clip.BIN", c.kind, patterned(100));
        FakeFan fan({replyingFan()});
        EXPECT_EQ(withoutHanging([&] { return upload(fan, path, "clip.BIN"); }, {path}), c.asFile);
        EXPECT_EQ(recorder.log.back(), "end");

        // Beside a video, to a fan that takes sound.
        const std::string video = (where / "video.BIN").string();
        writeFile(video, patterned(100));
        const std::string sound = makePath(where / "video.mp3", c.kind, patterned(50));
        FakeFan soundFan({replyingFan(0x80), replyingFan(0x80)});
        EXPECT_EQ(withoutHanging([&] { return upload(soundFan, video, "video.BIN"); }, {sound}),
                  c.asCompanion);
        EXPECT_EQ(soundFan.opened, c.kind == PathKind::Regular ? 2 : 1); // a refused companion never goes
        EXPECT_FALSE(state.uploadingAudio);
        EXPECT_EQ(recorder.log.back(), "end");
    }
}

// A file cut short while it is sent must not reach the card as if whole: once its bytes end before
// the size the upload began with, nothing more goes out, not the closing greeting either, so the fan
// drops what it got.
TEST_F(UploadExchangeTest, AFileCutShortWhileSentEndsWithoutTheClosingGreeting) {
    struct Case {
        const char* what;
        std::size_t cutTo;
        bool companion;
    };
    const Case cases[] = {
        {"inside the second chunk", chunk + 100, false},
        {"at the end of the first chunk", chunk, false},
        {"to nothing", 0, false},
        {"the sound companion", chunk + 100, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        recorder.log.clear();
        const Bytes data = patterned(3 * chunk);
        const std::string video = file("clip.BIN", c.companion ? patterned(100) : data);
        const std::string sound = file("clip.mp3", data);
        const std::string& cut = c.companion ? sound : video;
        FakeFan fan({replyingFan(c.companion ? 0x80 : 0x01), replyingFan(0x80)});
        bool done = false;
        fan.onSend = [&](std::size_t n) {
            if (n == chunk && !done) { // the first chunk has gone
                fs::resize_file(cut, c.cutTo);
                done = true;
            }
        };
        EXPECT_EQ(upload(fan, video, "clip.BIN"), upload_result::cannotOpenFile);
        ASSERT_EQ(fan.connections.size(), c.companion ? 2u : 1u);
        const std::string cutName = c.companion ? "clip.mp3" : "clip.BIN";
        const Bytes expected =
            concat({uploadGreeting(), *encodeUploadFrame(asBytes(cutName)), ByteView(data).first(chunk)});
        EXPECT_TRUE(fan.connections.back() == expected) << fan.connections.back().size() << " bytes sent";
        EXPECT_EQ(recorder.lines("end").size(), 1u);
        EXPECT_FALSE(state.uploadingAudio);
    }
}

// Closing the program stops the upload wherever it waits: abort() from another thread makes the
// running call return as cancelled within a fraction of a second, with nothing more sent, and every
// later call returns at once without connecting.
TEST_F(UploadExchangeTest, AbortEndsTheUploadWhereverItWaits) {
    using namespace std::chrono_literals;
    using Clock = std::chrono::steady_clock;
    const auto script = [](auto change) {
        FanScript s = replyingFan(0x80);
        change(s);
        return s;
    };
    struct Case {
        const char* what;
        std::vector<FanScript> scripts;
        std::uintmax_t fileBytes;
        std::chrono::milliseconds connectDelay;
        std::chrono::milliseconds connectTime;
        int connections;
        // True once the upload is where the case wants it: connections made, host calls blocked, bytes sent.
        std::function<bool(int, int, std::int64_t)> reached;
    };
    const Case cases[] = {
        {"in the wait before the connect",
         {replyingFan()},
         100,
         10s,
         0ms,
         0,
         [](int, int, std::int64_t) { return true; }},
        {"while connecting",
         {replyingFan()},
         100,
         0ms,
         10s,
         0,
         [](int, int waiting, std::int64_t) { return waiting > 0; }},
        {"waiting for the fan's reply",
         {{{}, false, 0, true}},
         100,
         0ms,
         0ms,
         1,
         [](int, int waiting, std::int64_t) { return waiting > 0; }},
        {"mid-chunk of a 2 GiB file",
         {script([](FanScript& s) {
             s.sendTime = 20ms;
             s.keepsAtMost = 1 << 20;
         })},
         std::uintmax_t{2} << 30,
         0ms,
         0ms,
         1,
         [](int, int, std::int64_t sent) { return sent > 3 * 245760; }},
        {"blocked in a send to a fan that stopped reading",
         {script([](FanScript& s) { s.stopsReadingAfter = 3 * 245760 + 1000; })},
         64 << 20,
         0ms,
         0ms,
         1,
         [](int, int waiting, std::int64_t) { return waiting > 0; }},
        {"blocked in the sound companion's send",
         {replyingFan(0x80), script([](FanScript& s) { s.stopsReadingAfter = 245760 + 1000; })},
         100,
         0ms,
         0ms,
         2,
         [](int opened, int waiting, std::int64_t) { return opened == 2 && waiting > 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        recorder.log.clear();
        const TempDir where;
        const std::string path = (where / "big.BIN").string();
        writeFile(path, patterned(10));
        fs::resize_file(path, c.fileBytes);
        writeFile(where / "big.mp3", patterned(4 * chunk));
        UploadLimits limits = instantLimits();
        limits.connectDelay = c.connectDelay;
        limits.reply = 10s;
        limits.sendStall = 30s;
        FakeFan fan(c.scripts);
        fan.connectTime = c.connectTime;
        std::atomic<std::int64_t> sent{0};
        fan.onSend = [&](std::size_t n) { sent += static_cast<std::int64_t>(n); };
        TestClock pauses; // the pause before a connect ends only when the abort does
        UploadExchange exchange(state, recorder, recorder, limits, fan.connector(), nullptr, pauses);

        Clock::time_point abortedAt{};
        std::thread aborter([&] {
            const auto giveUp = Clock::now() + 20s;
            // Until the upload is blocked where the case wants it (the first case: in its pause).
            while (!(c.reached(fan.opened, fan.waiting, sent) &&
                     (c.connectDelay == 0ms || pauses.waits() > 0)) &&
                   Clock::now() < giveUp) {
                std::this_thread::sleep_for(5ms);
            }
            abortedAt = Clock::now();
            exchange.abort();
        });
        const std::uint8_t result = exchange.uploadOneFile("127.0.0.1", 20320, path, "big.BIN");
        const auto returnedAt = Clock::now();
        aborter.join();
        EXPECT_EQ(result, upload_result::cancelled);
        EXPECT_LT(returnedAt - abortedAt, 500ms);
        EXPECT_EQ(fan.opened, c.connections);
        EXPECT_EQ(recorder.lines("end").size(), c.connections > 0 ? 1u : 0u); // no row before a connection
        EXPECT_EQ(state.uploadFileName(), "");
        EXPECT_FALSE(state.uploadingAudio);

        const auto again = Clock::now();
        EXPECT_EQ(exchange.uploadOneFile("127.0.0.1", 20320, path, "big.BIN"), upload_result::cancelled);
        EXPECT_LT(Clock::now() - again, 100ms);
        EXPECT_EQ(fan.opened, c.connections);
    }
}

TEST_F(UploadExchangeTest, NameTravelsInTheFansCodePageAndIsSharedWhileSending) {
    const std::string name = "\xE8\xA7\x86\xE9\xA2\x91 A.BIN"; // "视频 A.BIN" in UTF-8
    const std::string fanName = "\xCA\xD3\xC6\xB5 A.BIN";      // the same in CP936
    FakeFan fan({replyingFan()});
    std::vector<std::string> seen;
    fan.onSend = [&](std::size_t) { seen.push_back(state.uploadFileName()); };
    EXPECT_EQ(upload(fan, file(name, patterned(100)), name), upload_result::ok);
    EXPECT_EQ(fan.connections[0], wholeUpload(fanName, patterned(100)));
    // Set once the connection is greeted, kept through the closing greeting.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], "");
    EXPECT_EQ(std::vector<std::string>(seen.begin() + 1, seen.end()), std::vector<std::string>(3, fanName));
    EXPECT_TRUE(state.uploadIsVideo);
}

TEST_F(UploadExchangeTest, CancelIsHonouredOnlyAfterAFullChunk) {
    struct Case {
        std::size_t size;
        std::uint8_t result;
        std::size_t dataSent;
        bool requestLeft;
    };
    const Case cases[] = {
        {3 * chunk, upload_result::cancelled, chunk, false},
        {chunk, upload_result::cancelled, chunk, false},
        {chunk - 1, upload_result::ok, chunk - 1, true},
        {chunk + 10, upload_result::cancelled, chunk, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        state.uploadCancelRequested = false;
        FakeFan fan({replyingFan()});
        fan.onSend = [&](std::size_t n) {
            if (n >= 1000) { // the user presses cancel while data goes out
                state.uploadCancelRequested = true;
            }
        };
        const Bytes data = patterned(c.size);
        EXPECT_EQ(upload(fan, file("clip.BIN", data), "clip.BIN"), c.result);
        const Bytes prefix = concat({uploadGreeting(), *encodeUploadFrame(asBytes("clip.BIN"))});
        const Bytes expected =
            c.result == upload_result::ok
                ? wholeUpload("clip.BIN", data)
                : concat({prefix, ByteView(data).first(c.dataSent)}); // no closing greeting
        EXPECT_EQ(fan.connections[0], expected);
        EXPECT_EQ(state.uploadCancelRequested, c.requestLeft);
    }
}

// The fan answering `script`, that takes the end of the upload as `end` says.
FanScript endingWith(FanScript script, PeerEnd end) {
    script.atEnd = end;
    return script;
}

// A video goes with its sound only once the fan has confirmed the video's end: a fan that resets the
// connection at the end, or that says nothing (every send may have gone into buffers it never
// read), has not stored it.
TEST_F(UploadExchangeTest, SoundCompanionFollowsAVideoWhenTheFanTakesSound) {
    const Bytes video = patterned(chunk + 3);
    const Bytes sound = patterned(500);
    file("clip.mp3", sound);
    const std::string videoPath = file("clip.BIN", video);
    const std::string plainPath = file("notes.txt", video);
    file("notes.mp3", sound);
    const std::string locked = std::string("caption ") + std::string(upload_text::captionLocked);
    const std::string done = std::string("caption ") + std::string(upload_text::captionAudioDone);
    const std::string failed = std::string("caption ") + std::string(upload_text::captionAudioFailed);
    struct Case {
        const char* what;
        std::string path;
        std::vector<FanScript> scripts;
        std::uint8_t result;
        std::size_t connections;
        std::vector<std::string> captions;
        bool unconfirmed = false; // the fan said nothing at the end: the connection is reset
    };
    const Case cases[] = {
        {"video with sound", videoPath, {replyingFan(0x80), replyingFan(0x80)}, 0, 2, {locked, done}},
        {"fan without sound", videoPath, {replyingFan(0x01), replyingFan()}, 0, 1, {}},
        {"not a video", plainPath, {replyingFan(0x80), replyingFan()}, 0, 1, {}},
        {"companion refused", videoPath, {replyingFan(0x80), replyingFan(0, 2)}, 251, 2, {locked, failed}},
        {"companion unreachable", videoPath, {replyingFan(0x80)}, 251, 1, {locked, failed}},
        {"video reset at its end",
         videoPath,
         {endingWith(replyingFan(0x80), PeerEnd::Lost), replyingFan(0x80)},
         251,
         1,
         {}},
        {"video end not confirmed",
         videoPath,
         {endingWith(replyingFan(0x80), PeerEnd::Unconfirmed), replyingFan(0x80)},
         251,
         1,
         {},
         true},
        {"companion end not confirmed",
         videoPath,
         {replyingFan(0x80), endingWith(replyingFan(0x80), PeerEnd::Unconfirmed)},
         251,
         2,
         {locked, failed},
         true},
    };
    UploadLimits limits = instantLimits();
    limits.endConfirm = std::chrono::milliseconds(20); // how long a fan that says nothing holds it
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        recorder.log.clear();
        FakeFan fan(c.scripts);
        std::vector<bool> lockedWhileSending;
        fan.onSend = [&](std::size_t) { lockedWhileSending.push_back(state.uploadingAudio); };
        const std::string name = fs::path(c.path).filename().string();
        UploadExchange exchange(state, recorder, recorder, limits, fan.connector());
        EXPECT_EQ(exchange.uploadOneFile("127.0.0.1", 20320, c.path, name), c.result);
        EXPECT_EQ(fan.connections.size(), c.connections);
        const std::string unconfirmedName = c.connections == 2 ? "clip.mp3" : "clip.BIN";
        EXPECT_EQ(exchange.failureMessage(),
                  c.unconfirmed ? upload_text::endNotConfirmedMessage(unconfirmedName, limits.endConfirm)
                                : "");
        EXPECT_EQ(fan.resets.back(), c.unconfirmed);
        EXPECT_EQ(recorder.lines("caption"), c.captions);
        EXPECT_FALSE(state.uploadingAudio);
        EXPECT_EQ(recorder.lines("end").size(), 1u); // the file ends once, after its companion
        if (c.result == 0 && c.connections == 2) {
            EXPECT_EQ(fan.connections[1], wholeUpload("clip.mp3", sound));
            const std::size_t videoSends = 5; // greeting, name, two chunks, greeting
            EXPECT_EQ(std::count(lockedWhileSending.begin(), lockedWhileSending.begin() + videoSends, true),
                      0);
            EXPECT_EQ(std::count(lockedWhileSending.begin() + videoSends, lockedWhileSending.end(), false),
                      0);
        }
    }
    // The audio bit outlives the upload; a reply with status 0 leaves it as it was.
    FakeFan fan({replyingFan()});
    state.deviceTakesAudio = true;
    upload(fan, file("x.txt", patterned(3)), "x.txt");
    EXPECT_TRUE(state.deviceTakesAudio);
}

} // namespace
} // namespace talveros
