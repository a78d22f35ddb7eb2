#include "protocol/text_codec.h"
#include "protocol/upload_reply.h"
#include "sim/upload_session.h"
#include "sim_test_support.h"

#include <gtest/gtest.h>

#include <random>

namespace talveros::sim::test {
namespace {

Bytes nameFrame(std::string_view name) {
    return *encodeUploadFrame(asBytes(name));
}

Bytes randomBytes(std::size_t size) {
    std::mt19937 random(static_cast<unsigned>(size));
    Bytes bytes(size);
    for (auto& b : bytes) {
        b = static_cast<std::uint8_t>(random());
    }
    return bytes;
}

// Feeds `bytes` to the connection in pieces of `piece` bytes; everything the fan answered.
SessionOutput feed(FanConnection& connection, const Bytes& bytes, std::size_t piece) {
    SessionOutput out;
    for (std::size_t at = 0; at < bytes.size() && !out.close; at += piece) {
        out.append(connection.onBytes(ByteView(bytes).subspan(at, std::min(piece, bytes.size() - at))));
    }
    return out;
}

TEST(UploadSession, FileIsStoredByteExactHoweverTheBytesArrive) {
    Bytes data = randomBytes(100'000);
    std::copy(uploadGreeting().begin(), uploadGreeting().end(), data.begin() + 1000); // a greeting inside
    const Bytes shortData{'x', 'y', 'z'};
    struct Case {
        const Bytes* data;
        std::size_t piece;
    };
    const Case cases[] = {{&data, 1},       {&data, 19},     {&data, 20},     {&data, 4096},
                          {&data, 1 << 20}, {&shortData, 1}, {&shortData, 64}};
    for (const auto& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.data->size()) + ", pieces of " + std::to_string(c.piece));
        Fan fan;
        FanConnection connection(*fan.device, 1, "test");
        const auto out = feed(
            connection, join({uploadGreeting(), nameFrame("clip.BIN"), *c.data, uploadGreeting()}), c.piece);
        ASSERT_EQ(out.frames.size(), 1u);
        EXPECT_EQ(checkUploadReply(out.frames[0]).result, upload_result::ok);
        EXPECT_FALSE(out.close);
        EXPECT_EQ(fan.listed(), std::vector<std::string>{"clip"});
        connection.onClosed(true);
        EXPECT_EQ(entries(fan.folder), std::vector<std::string>{"clip.BIN"});
        EXPECT_TRUE(readFileText(fan.folder / "clip.BIN") == asText(*c.data));
    }
}

TEST(UploadSession, InterruptedUploadLeavesNoFile) {
    struct Case {
        std::string what;
        bool greeting;
        bool orderly;
    };
    const Case cases[] = {{"orderly close without the greeting", false, true},
                          {"reset after the greeting", true, false},
                          {"reset without the greeting", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fan fan({}, {"old.BIN"});
        FanConnection connection(*fan.device, 1, "test");
        connection.onBytes(join({uploadGreeting(), nameFrame("old.BIN"), randomBytes(5000)}));
        if (c.greeting) {
            connection.onBytes(uploadGreeting());
        }
        connection.onClosed(c.orderly);
        EXPECT_EQ(entries(fan.folder), std::vector<std::string>{"old.BIN"});
        EXPECT_EQ(readFileText(fan.folder / "old.BIN"), "video")
            << "the file it would have replaced is untouched";
        EXPECT_EQ(fan.listed(), std::vector<std::string>{"old"});
    }
}

TEST(UploadSession, OnlyASingleSafeFileNameIsAccepted) {
    const std::pair<std::string, std::string> cases[] = {
        {"clip.BIN", "clip.BIN"},
        {*utf8ToCp936("风扇 1.BIN"), "风扇 1.BIN"},
        {"a..b.BIN", ""},
        {"..", ""},
        {".", ""},
        {"", ""},
        {"dir/clip.BIN", ""},
        {"dir\\clip.BIN", ""},
        {std::string("clip\0.BIN", 9), ""},
        {"\x81\x20.BIN", ""},                 // not CP936
        {std::string(256, 'n') + ".BIN", ""}, // longer than a file name may be
    };
    for (const auto& [wire, expected] : cases) {
        EXPECT_EQ(safeCardFileName(wire), expected) << cp936ToUtf8(wire);
    }
}

TEST(UploadSession, RepliesFollowTheFaultsAndTheNameAndNothingIsWrittenOnARefusal) {
    struct Case {
        std::string what;
        Faults faults;
        bool audio;
        std::string name;
        std::uint8_t result;
        std::optional<bool> takesAudio;
    };
    const auto with = [](bool Faults::*flag) {
        Faults f;
        f.*flag = true;
        return f;
    };
    const auto refusing = [](std::string name) {
        Faults f;
        f.refusedNames.push_back(std::move(name));
        return f;
    };
    const Case cases[] = {
        {"plain", {}, false, "a.BIN", upload_result::ok, false},
        {"audio", {}, true, "a.BIN", upload_result::ok, true},
        {"sd-error", with(&Faults::sdError), false, "a.BIN", upload_result::sdCardError, std::nullopt},
        {"other-uploading", with(&Faults::otherUploading), false, "a.BIN",
         upload_result::otherDeviceUploading, std::nullopt},
        {"rights", with(&Faults::rights), false, "a.BIN", upload_result::refused, std::nullopt},
        {"busy", with(&Faults::busy), true, "a.BIN", upload_result::busy, false},
        {"bad-reply", with(&Faults::badReply), false, "a.BIN", upload_result::badReply, std::nullopt},
        {"unsafe name", {}, false, "../a.BIN", upload_result::sdCardError, std::nullopt},
        {"refuse-name, that name", refusing("a.BIN"), false, "a.BIN", upload_result::otherDeviceUploading,
         std::nullopt},
        {"refuse-name, another name", refusing("b.BIN"), false, "a.BIN", upload_result::ok, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FanConfig config;
        config.faults = c.faults;
        config.audio = c.audio;
        Fan fan(config);
        FanConnection connection(*fan.device, 1, "test");
        const auto out = connection.onBytes(join({uploadGreeting(), nameFrame(c.name), Bytes(100, 'd')}));
        ASSERT_EQ(out.frames.size(), 1u);
        ASSERT_EQ(out.frames[0].size(), uploadReplySize);
        const auto check = checkUploadReply(out.frames[0]);
        EXPECT_EQ(check.result, c.result);
        EXPECT_EQ(check.deviceTakesAudio, c.takesAudio);
        EXPECT_EQ(out.close, c.result != upload_result::ok);
        connection.onBytes(uploadGreeting());
        connection.onClosed(true);
        EXPECT_EQ(entries(fan.root.path()), std::vector<std::string>{"card"});
        EXPECT_EQ(entries(fan.folder).size(), c.result == upload_result::ok ? 1u : 0u);
    }
}

TEST(UploadSession, ArrivingFileIsListedByItsBaseOrShortNameButACompanionIsNot) {
    const std::tuple<std::string, bool, std::vector<std::string>> cases[] = {
        {"holiday video.BIN", false, {"holiday video"}},
        {"holiday video.BIN", true, {"HOLIDAYV"}},
        {"holiday video.mp3", false, {}},
        {"holiday video.MP3", true, {}},
        {"poster.jpeg", false, {"poster"}},
        {"README", false, {"README"}},
    };
    for (const auto& [name, shortName, listed] : cases) {
        SCOPED_TRACE(name);
        FanConfig config;
        config.faults.shortName = shortName;
        Fan fan(config);
        FanConnection connection(*fan.device, 1, "test");
        connection.onBytes(join({uploadGreeting(), nameFrame(name)}));
        EXPECT_EQ(fan.listed(), listed);
    }
}

TEST(UploadSession, NoReplyAndDropFaultsAndABadNameFrameKeepNothing) {
    struct Case {
        std::string what;
        Faults faults;
        Bytes afterGreeting;
        std::size_t replies;
        bool closes;
        bool stopsReading = false;
    };
    Faults noReply;
    noReply.noReply = true;
    Faults drop;
    drop.dropUploadAfter = 1000;
    Faults dropAtOnce;
    dropAtOnce.dropUploadAfter = 0;
    Faults stall;
    stall.stallUploadAfter = 1000;
    const Case cases[] = {
        {"no-reply", noReply, join({nameFrame("a.BIN"), Bytes(5000, 'd')}), 0, false},
        {"drop after 1000", drop, join({nameFrame("a.BIN"), Bytes(999, 'd')}), 1, false},
        {"drop after 1000, one more byte", drop, join({nameFrame("a.BIN"), Bytes(1000, 'd')}), 1, true},
        {"drop after 0", dropAtOnce, nameFrame("a.BIN"), 1, true},
        {"stall after 1000", stall, join({nameFrame("a.BIN"), Bytes(999, 'd')}), 1, false, false},
        {"stall after 1000, then the rest", stall,
         join({nameFrame("a.BIN"), Bytes(1000, 'd'), uploadGreeting()}), 1, false, true},
        {"not a name frame", {}, join({asBytes("E4A1C7B9\xff\xff\xff")}), 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FanConfig config;
        config.faults = c.faults;
        Fan fan(config);
        FanConnection connection(*fan.device, 1, "test");
        const auto out = feed(connection, join({uploadGreeting(), c.afterGreeting}), 1 << 20);
        EXPECT_EQ(out.frames.size(), c.replies);
        EXPECT_EQ(out.close, c.closes);
        EXPECT_EQ(out.stopReading, c.stopsReading);
        connection.onClosed(c.stopsReading); // a stalled upload is dropped even if the host then closes well
        EXPECT_TRUE(entries(fan.folder).empty());
    }
}

TEST(FanConnection, BytesThatAreNoGreetingCloseTheConnection) {
    Fan fan;
    FanConnection connection(*fan.device, 1, "test");
    EXPECT_TRUE(connection.onBytes(asBytes("GET / HTTP/1.1\r\n")).close);
    EXPECT_EQ(connection.kind(), FanConnection::Kind::Unknown);
    EXPECT_TRUE(connection.onBytes(controlGreeting()).close) << "a late greeting does not revive it";
}

} // namespace
} // namespace talveros::sim::test
