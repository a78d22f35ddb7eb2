#include "upload/upload_batch.h"

#include "protocol/text_codec.h"
#include "temp_dir.h"
#include "upload/upload_button.h"
#include "upload/upload_texts.h"
#include "upload_fakes.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace talveros {
namespace {

using namespace talveros::test;
namespace fs = std::filesystem;

class UploadBatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"one.BIN", "two.BIN", "three.BIN"}) {
            paths.push_back((dir / name).string());
            writeFile(paths.back(), patterned(uploadChunkSize * 2));
        }
    }

    UploadBatchOutcome run(FakeFan& fan, bool connected = true) {
        UploadExchange exchange(state, recorder, recorder, instantLimits(), fan.connector());
        state.uploading = true; // as the button leaves it
        return runUploadBatch(exchange, state, recorder, "127.0.0.1", 20320, [&] { return connected; });
    }

    TempDir temp;
    const fs::path& dir = temp.path();
    std::vector<std::string> paths;
    UploadState state;
    Recorder recorder;
};

std::string line(std::string_view kind, std::string_view text) {
    return std::string(kind) + " " + std::string(text);
}

TEST_F(UploadBatchTest, TheSecondFilesResultStopsTheBatchWithItsMessage) {
    struct Case {
        std::uint8_t response;
        std::string_view message;
    };
    const Case cases[] = {
        {1, "SD card error!"},
        {2, "Other device is uploading, please try again later!"},
        {4, "All rights reserved!"},
        {3, "System busy, please try again later!"},
        {200, "System busy, please try again later!"},
        {253, "Cancle uploding!"}, // a code the fan sends in the host's range reads as that outcome
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.response));
        recorder.log.clear();
        recorder.files = paths;
        FakeFan fan({replyingFan(), replyingFan(0, c.response), replyingFan()});
        const auto outcome = run(fan);
        EXPECT_EQ(outcome.end, UploadBatchOutcome::End::Stopped);
        EXPECT_EQ(outcome.result, c.response);
        EXPECT_EQ(outcome.filesUploaded, 1u);
        EXPECT_EQ(fan.connections.size(), 2u); // the third file is not attempted
        EXPECT_EQ(recorder.lines("caption"),
                  (std::vector<std::string>{line("caption", upload_text::captionUploading),
                                            line("caption", upload_text::captionIdle)}));
        EXPECT_EQ(recorder.lines("message"), std::vector<std::string>{line("message", c.message)});
        EXPECT_FALSE(state.uploading);
    }
}

TEST_F(UploadBatchTest, EndingsOtherThanARefusal) {
    struct Case {
        const char* what;
        bool connected;
        std::optional<std::vector<std::string>> files;
        UploadBatchOutcome::End end;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"all uploaded",
         true,
         paths,
         UploadBatchOutcome::End::AllUploaded,
         {line("message", upload_text::allUploadedMessage)}},
        {"not connected",
         false,
         paths,
         UploadBatchOutcome::End::NotConnected,
         {line("message", upload_text::notConnectedMessage)}},
        {"dialog cancelled", true, std::nullopt, UploadBatchOutcome::End::NothingChosen, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        recorder.log.clear();
        recorder.files = c.files;
        FakeFan fan({replyingFan(), replyingFan(), replyingFan()});
        const auto outcome = run(fan, c.connected);
        EXPECT_EQ(outcome.end, c.end);
        EXPECT_EQ(recorder.lines("message"), c.messages);
        EXPECT_EQ(recorder.lines("caption").back(), line("caption", upload_text::captionIdle));
        EXPECT_FALSE(state.uploading);
    }
}

// A file the host itself cannot send stops the batch with 252 and a message that names the file and
// says what is wrong with it, rather than a bare "Failed to open the file!".
TEST_F(UploadBatchTest, AFileTheHostCannotSendIsNamedWithTheReason) {
    const std::string emoji = "\xF0\x9F\x98\x80 party.BIN";
    struct Case {
        const char* what;
        std::string name;
        PathKind kind;
        bool cutShort;
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {"named pipe", "clip.BIN", PathKind::NamedPipe, false, {"clip.BIN is a named pipe, not a file"}},
        {"folder", "clip.BIN", PathKind::Folder, false, {"clip.BIN is a folder, not a file"}},
        {"device", "clip.BIN", PathKind::Device, false, {"clip.BIN is a device, not a file"}},
        {"missing",
         "clip.BIN",
         PathKind::Missing,
         false,
         {"Failed to open the file!", "clip.BIN", "No such file"}},
        {"cut short while sent",
         "clip.BIN",
         PathKind::Regular,
         true,
         {"Failed to read the file!", "clip.BIN", "245760 of 491520 bytes"}},
        {"a name the fan's code page lacks", emoji, PathKind::Regular, false, {emoji, "CP936"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        recorder.log.clear();
        const TempDir where;
        const std::string path = makePath(where / c.name, c.kind, patterned(2 * uploadChunkSize));
        recorder.files = std::vector<std::string>{path};
        FakeFan fan({replyingFan()});
        fan.onSend = [&](std::size_t n) {
            if (c.cutShort && n == uploadChunkSize) {
                fs::resize_file(path, uploadChunkSize);
            }
        };
        const auto outcome = withoutHanging([&] { return run(fan); }, {path});
        EXPECT_EQ(outcome.result, upload_result::cannotOpenFile);
        const auto messages = recorder.lines("message");
        ASSERT_EQ(messages.size(), 1u);
        for (const auto& part : c.said) {
            EXPECT_NE(messages[0].find(part), std::string::npos) << messages[0];
        }
        if (c.kind != PathKind::Missing && !c.cutShort) {
            EXPECT_EQ(messages[0].find("Failed to open the file!"), std::string::npos) << messages[0];
        }
    }
}

// What the batch's closing box names: the files on the card and those not sent, in the batch's
// order. A video that went whole is on the card even when its sound did not follow; the sound is
// then among those not sent.
TEST_F(UploadBatchTest, TheOutcomeNamesTheFilesOnTheCardAndThoseNotSent) {
    writeFile(dir / "two.mp3", "sound");
    const std::string one = paths[0], two = paths[1], three = paths[2];
    const std::string twoSound = (dir / "two.mp3").string();
    struct Case {
        const char* what;
        std::vector<FanScript> fans;
        std::uint8_t result;
        std::vector<std::string> sent, notSent;
    };
    const Case cases[] = {
        {"all uploaded", {replyingFan(), replyingFan(), replyingFan()}, 0, {one, two, three}, {}},
        {"the second refused", {replyingFan(), replyingFan(0, 2)}, 2, {one}, {two, three}},
        {"the link lost in the second's data",
         {replyingFan(), FanScript{{encodeUploadReply(0, 0)}, false, 4}},
         upload_result::connectionLost,
         {one},
         {two, three}},
        {"the second's sound refused",
         {replyingFan(), replyingFan(0x80), replyingFan(0, 2)},
         upload_result::connectionLost,
         {one, two},
         {twoSound, three}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        state.deviceTakesAudio = false;
        recorder.files = paths;
        FakeFan fan(c.fans);
        const auto outcome = run(fan);
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.files, paths);
        EXPECT_EQ(filesSent(outcome), c.sent);
        EXPECT_EQ(filesNotSent(outcome), c.notSent);
    }
}

// A video not sent whose name the fan lists keeps its earlier copy on the card; its sound, which
// the fan never lists, tells nothing.
TEST(UploadBatch, AFileIsListedByTheFanUnderItsBaseOrShortName) {
    const std::vector<std::string> listed{"Noon", "MORNINGS", *utf8ToCp936("生日快乐")};
    struct Case {
        std::string path;
        bool listed;
    };
    const Case cases[] = {
        {"/v/Noon.BIN", true},     {"/v/noon.bin", true},  {"/v/Mornings glory.BIN", true},
        {"/v/生日快乐.BIN", true}, {"/v/Noon.mp3", false}, {"/v/Evening.BIN", false},
        {"/v/Noo.BIN", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(listedByFan(listed, c.path), c.listed) << c.path;
    }
}

TEST_F(UploadBatchTest, ACancelLeftFromAnEarlierBatchIsDiscarded) {
    recorder.files = paths;
    state.uploadCancelRequested = true;
    FakeFan fan({replyingFan(), replyingFan(), replyingFan()});
    EXPECT_TRUE(run(fan).allUploaded());
}

TEST(UploadButton, FourWayRule) {
    using Action = UploadButton::Action;
    struct Case {
        bool uploadingAudio, uploading, connected;
        Action action;
        std::string_view message;
        bool uploadingAfter, cancelAfter;
    };
    const Case cases[] = {
        {true, true, true, Action::Locked, upload_text::lockedMessage, true, false},
        {false, true, false, Action::CancelRequested, {}, true, true},
        {false, false, true, Action::StartBatch, {}, true, false},
        {false, false, false, Action::NotConnected, upload_text::notConnectedMessage, false, false},
    };
    for (const auto& c : cases) {
        UploadState state;
        state.uploadingAudio = c.uploadingAudio;
        state.uploading = c.uploading;
        const auto press = UploadButton(state).press(c.connected);
        EXPECT_EQ(press.action, c.action);
        EXPECT_EQ(press.message, c.message);
        EXPECT_EQ(state.uploading, c.uploadingAfter);
        EXPECT_EQ(state.uploadCancelRequested, c.cancelAfter);
    }
}

} // namespace
} // namespace talveros
