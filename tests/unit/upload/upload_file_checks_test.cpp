// What the upload makes of odd files: an empty .BIN is refused before any connection, a .BIN that
// is no whole number of frames of the fan's model is warned about and sent, and a file whose length
// changes while it goes is a failure naming it, never an upload.
#include "protocol/device_types.h"
#include "upload/upload_batch.h"
#include "upload/upload_source.h"
#include "upload/upload_texts.h"

#include "temp_dir.h"
#include "upload_fakes.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace talveros {
namespace {

using namespace talveros::test;
namespace fs = std::filesystem;

constexpr std::size_t chunk = uploadChunkSize;
constexpr std::uint8_t type0 = 0;

// Bytes of one frame of `type` (3 bytes for each pixel of each line).
std::size_t frameBytesOf(std::uint8_t type) {
    const auto* info = deviceTypeInfo(type);
    return std::size_t{3} * static_cast<std::size_t>(info->pixelsPerLine * info->linesPerFrame);
}

class UploadFileChecksTest : public ::testing::Test {
protected:
    std::string file(const std::string& name, std::size_t size) {
        const std::string path = (temp.path() / name).string();
        writeFile(path, patterned(size));
        return path;
    }
    UploadBatchOutcome runBatch(FakeFan& fan, std::vector<std::string> files) {
        recorder.files = std::move(files);
        UploadExchange exchange(state, recorder, recorder, instantLimits(), fan.connector());
        state.uploading = true;
        return runUploadBatch(
            exchange, state, recorder, "127.0.0.1", 20320, [] { return true; }, [] { return type0; });
    }

    TempDir temp;
    UploadState state;
    Recorder recorder;
};

TEST_F(UploadFileChecksTest, AnEmptyVideoStopsTheBatchBeforeAnyConnection) {
    const std::string whole = file("whole.BIN", frameBytesOf(type0));
    for (const std::string name : {"empty.BIN", "empty.bin"}) {
        SCOPED_TRACE(name);
        recorder.log.clear();
        const std::string empty = file(name, 0);
        FakeFan fan({replyingFan(), replyingFan()});
        const auto outcome = runBatch(fan, {whole, empty});
        EXPECT_EQ(outcome.end, UploadBatchOutcome::End::Stopped);
        EXPECT_EQ(outcome.result, upload_result::cannotOpenFile);
        EXPECT_TRUE(fan.connections.empty());
        EXPECT_EQ(recorder.lines("message"),
                  std::vector<std::string>{"message " + upload_text::emptyVideoMessage(empty)});
        EXPECT_FALSE(state.uploading);
    }
    // An empty file of another kind is no video: it goes as it always did.
    FakeFan fan({replyingFan()});
    EXPECT_TRUE(runBatch(fan, {file("notes.txt", 0)}).allUploaded());
}

TEST_F(UploadFileChecksTest, AVideoOfNoWholeNumberOfFramesIsWarnedAboutAndSent) {
    const std::size_t frame = frameBytesOf(type0);
    struct Case {
        std::string name;
        std::size_t size;
        bool warned;
    };
    const Case cases[] = {
        {"two.BIN", 2 * frame, false},
        {"odd.BIN", 2 * frame + 1, true},
        {"short.BIN", frame - 3, true},
        {"sound.mp3", frame + 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.log.clear();
        const std::string path = file(c.name, c.size);
        FakeFan fan({replyingFan()});
        EXPECT_TRUE(runBatch(fan, {path}).allUploaded());
        ASSERT_EQ(fan.connections.size(), 1u);
        EXPECT_EQ(recorder.lines("warning").size(), c.warned ? 1u : 0u);
        if (c.warned) {
            const auto warning = recorder.lines("warning").front();
            EXPECT_NE(warning.find(path), std::string::npos) << warning;
            EXPECT_NE(warning.find(std::to_string(frame) + "-byte frames"), std::string::npos) << warning;
        }
    }
}

TEST_F(UploadFileChecksTest, AFileThatGrowsWhileSentIsAFailureNamingIt) {
    struct Case {
        const char* what;
        std::size_t size;
        std::size_t growAfterSendOf; // the send after which bytes are added
    };
    const Case cases[] = {
        {"during the second of three chunks", 3 * chunk, chunk},
        {"after its only, short chunk", 1000, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        recorder.log.clear();
        const std::string path = file("grows.BIN", c.size);
        FakeFan fan({replyingFan()});
        bool grown = false;
        fan.onSend = [&](std::size_t n) {
            if (n == c.growAfterSendOf && !grown) {
                fs::resize_file(path, c.size + 4096);
                grown = true;
            }
        };
        UploadExchange exchange(state, recorder, recorder, instantLimits(), fan.connector());
        EXPECT_EQ(exchange.uploadOneFile("127.0.0.1", 20320, path, "grows.BIN"),
                  upload_result::cannotOpenFile);
        EXPECT_EQ(exchange.failureMessage(),
                  upload_text::changedWhileSentMessage(path, static_cast<std::int64_t>(c.size),
                                                       static_cast<std::int64_t>(c.size + 4096)));
        ASSERT_EQ(fan.connections.size(), 1u);
        // The data went, but not the closing greeting that makes the fan keep the file.
        const Bytes& sent = fan.connections.front();
        EXPECT_EQ(sent.size(),
                  uploadGreeting().size() + encodeUploadFrame(asBytes("grows.BIN"))->size() + c.size);
        EXPECT_EQ(recorder.lines("end").size(), 1u);
    }
}

} // namespace
} // namespace talveros
