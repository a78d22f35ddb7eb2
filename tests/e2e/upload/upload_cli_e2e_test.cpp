// `talveros-cli upload` end to end against the emulator: files arrive byte-exact, and every way a
// batch ends gives its message and exit status.
#include "cli/cli_app.h"
#include "upload/upload_exchange.h"
#include "upload/upload_texts.h"

#include "e2e/cli_process.h"
#include "e2e/sim_process.h"
#include "temp_dir.h"
#include "unit/upload/upload_fakes.h"

#include "cli_capture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sstream>
#include <thread>

namespace talveros {
namespace {

using namespace talveros::test;
namespace fs = std::filesystem;

constexpr std::size_t chunk = uploadChunkSize;

class UploadCliE2e : public ::testing::Test {
protected:
    fs::path card() const { return dir.path() / "card"; }
    void startSim(std::vector<std::string> args = {}) {
        fs::create_directories(card());
        args.insert(args.end(), {"--card", card().string()});
        sim = std::make_unique<SimProcess>(std::move(args));
    }
    std::string file(const std::string& name, ByteView bytes) {
        const auto path = dir.path() / "files" / name;
        fs::create_directories(path.parent_path());
        writeFile(path.string(), bytes);
        return path.string();
    }
    CliRun upload(const std::vector<std::string>& files, int port = 0) {
        std::vector<std::string> args = {"--host", "127.0.0.1", "--port",
                                         std::to_string(port ? port : sim->port()), "upload"};
        args.insert(args.end(), files.begin(), files.end());
        return runCliInProcess(args);
    }

    TempDir dir;
    std::unique_ptr<SimProcess> sim;
};

TEST_F(UploadCliE2e, EverySizeArrivesByteExact) {
    startSim();
    const std::size_t sizes[] = {0, chunk - 1, chunk, 3 * chunk, 5'000'000};
    std::vector<std::string> files;
    std::vector<Bytes> contents;
    for (const std::size_t size : sizes) {
        contents.push_back(patterned(size));
        // An empty .BIN is refused as no video (below); an empty file of another kind still goes.
        files.push_back(file("size" + std::to_string(size) + (size == 0 ? ".mp3" : ".BIN"), contents.back()));
    }
    const auto run = upload(files);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find(upload_text::allUploadedMessage), std::string::npos) << run.err;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const auto stored = card() / fs::path(files[i]).filename();
        ASSERT_TRUE(waitUntil([&] { return fs::exists(stored); })) << stored;
        EXPECT_EQ(readFile(stored), contents[i]) << stored;
    }
}

TEST_F(UploadCliE2e, AnEmptyVideoIsRefusedBeforeAnyConnectionAndAnOddLengthIsWarnedAbout) {
    startSim();
    const std::string empty = file("empty.BIN", {});
    const std::string whole = file("whole.BIN", patterned(100));
    const auto refused = upload({whole, empty});
    EXPECT_EQ(refused.status, 252) << refused.err;
    EXPECT_NE(refused.err.find(upload_text::emptyVideoMessage(empty)), std::string::npos) << refused.err;
    EXPECT_EQ(sim->stderrText().find("connection"), std::string::npos) << sim->stderrText();
    EXPECT_FALSE(fs::exists(card() / "whole.BIN"));

    // 100 bytes are no whole number of frames of any model: sent, with a warning naming the file.
    const auto warned = upload({whole});
    EXPECT_EQ(warned.status, 0) << warned.err;
    EXPECT_NE(warned.err.find("warning: " + whole + " is 100 bytes"), std::string::npos) << warned.err;
    EXPECT_TRUE(waitUntil([&] { return fs::exists(card() / "whole.BIN"); }));
}

TEST_F(UploadCliE2e, EachRefusalGivesItsMessageAndExitStatus) {
    struct Case {
        std::string fault;
        int status;
        std::string_view message;
    };
    const Case cases[] = {
        {"sd-error", 1, "SD card error!"},
        {"other-uploading", 2, "Other device is uploading, please try again later!"},
        {"rights", 4, "All rights reserved!"},
        {"busy", 127, "System busy, please try again later!"},
        {"bad-reply", 255, upload_text::uploadOutcomeMessage(upload_result::badReply)},
    };
    const std::string path = file("clip.BIN", patterned(1000));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        startSim({"--fault", c.fault});
        const auto run = upload({path});
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(card() / "clip.BIN"));
    }
}

TEST_F(UploadCliE2e, ARefusedSecondFileStopsTheBatch) {
    startSim({"--fault", "refuse-name=second.BIN"});
    const Bytes first = patterned(chunk + 100);
    const auto run = upload(
        {file("first.BIN", first), file("second.BIN", patterned(100)), file("third.BIN", patterned(100))});
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find("Other device is uploading, please try again later!"), std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find(upload_text::allUploadedMessage), std::string::npos) << run.err;
    ASSERT_TRUE(waitUntil([&] { return fs::exists(card() / "first.BIN"); }));
    EXPECT_EQ(readFile(card() / "first.BIN"), first);
    EXPECT_FALSE(fs::exists(card() / "second.BIN"));
    EXPECT_EQ(sim->stderrText().find("third.BIN"), std::string::npos) << sim->stderrText();
}

TEST_F(UploadCliE2e, NoFanAndBadArguments) {
    const RefusingPort refusing;
    const int closedPort = refusing.port();
    const std::string path = file("clip.BIN", patterned(10));
    const auto unreachable = upload({path}, closedPort);
    EXPECT_EQ(unreachable.status, 1);
    EXPECT_NE(unreachable.err.find(upload_text::notConnectedMessage), std::string::npos) << unreachable.err;

    struct Case {
        std::vector<std::string> args;
    };
    const Case usage[] = {{{}}, {{(dir.path() / "missing.BIN").string()}}, {{path, "--loud"}}};
    for (const auto& c : usage) {
        EXPECT_EQ(upload(c.args, closedPort).status, 2);
    }
}

// A named pipe, a folder or a device is refused with 252 and a message that says what it is, as an
// argument before anything is sent and as the sound companion of a video; nothing blocks on a pipe.
TEST_F(UploadCliE2e, WhatIsNotAFileIsRefusedByItsKind) {
    struct Case {
        PathKind kind;
        std::string said;
    };
    const Case cases[] = {
        {PathKind::NamedPipe, "is a named pipe, not a file"},
        {PathKind::Folder, "is a folder, not a file"},
        {PathKind::Device, "is a device, not a file"},
    };
    startSim({"--audio"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        const TempDir where;
        const std::string argument = makePath(where / "odd.BIN", c.kind);
        const auto refused = withoutHanging([&] { return upload({argument}); }, {argument});
        EXPECT_EQ(refused.status, 252) << refused.err;
        EXPECT_NE(refused.err.find(argument + " " + c.said), std::string::npos) << refused.err;
        EXPECT_EQ(sim->stderrText().find("odd.BIN"), std::string::npos); // refused before any connection

        const Bytes video = patterned(1000);
        writeFile(where / "clip.BIN", video);
        const std::string sound = makePath(where / "clip.mp3", c.kind);
        const auto run = withoutHanging([&] { return upload({(where / "clip.BIN").string()}); }, {sound});
        EXPECT_EQ(run.status, 252) << run.err;
        EXPECT_NE(run.err.find(sound + " " + c.said), std::string::npos) << run.err;
        ASSERT_TRUE(waitUntil([&] { return fs::exists(card() / "clip.BIN"); }));
        EXPECT_EQ(readFile(card() / "clip.BIN"), video);
        EXPECT_FALSE(fs::exists(card() / "clip.mp3"));
        fs::remove(card() / "clip.BIN");
    }
}

// A name decode would refuse is refused before any connection, naming the file with its control
// characters escaped (no escape sequence reaches the terminal), and so is every other file of the
// batch; a folder with a control character in its name is printed escaped too.
TEST_F(UploadCliE2e, NamesDecodeWouldRefuseAreRefusedAndPrintedEscaped) {
    startSim();
    const std::string good = file("clip.BIN", patterned(10));
    struct Case {
        std::string name;
        std::string said;
    };
    const Case cases[] = {
        {"red\x1b[31m.BIN",
         "Cannot upload \"red\\x1b[31m.BIN\": The file name must not contain control characters!"},
        {"two..dots.BIN",
         "Cannot upload \"two..dots.BIN\": The file name must not contain \"..\" or end with \".\"!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        const auto run = upload({good, file(c.name, patterned(10))});
        EXPECT_EQ(run.status, 252) << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
    }
    const auto missing = upload({(dir.path() / "gone\x1b]0;title\x07.BIN").string()});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("gone\\x1b]0;title\\x07.BIN"), std::string::npos) << missing.err;
    EXPECT_EQ(missing.err.find('\x1b'), std::string::npos) << missing.err;
    EXPECT_EQ(sim->stderrText().find("upload connection"), std::string::npos) << sim->stderrText();
}

// Ctrl-C on the real program is the upload button pressed again: the file stops at once and nothing
// of it stays on the card.
TEST_F(UploadCliE2e, CtrlCCancelsTheUpload) {
    startSim();
    const std::string path = file("big.BIN", {});
    fs::resize_file(path, std::uintmax_t(4) << 30); // sparse: long to send, nothing to write locally
    CliProcess cli(sim->port(), {"upload", path, "--quiet"});
    ASSERT_TRUE(cli.started());

    ASSERT_TRUE(
        waitUntil([&] { return sim->stderrText().find("upload big.BIN: receiving") != std::string::npos; }));
    cli.signal(SIGINT);
    const auto result = cli.finish();
    EXPECT_EQ(result.status, 253);
    EXPECT_NE(result.err.find("Cancle uploding!"), std::string::npos) << result.err;
    EXPECT_TRUE(waitUntil(
        [&] { return sim->stderrText().find("upload big.BIN: interrupted") != std::string::npos; }));
    EXPECT_FALSE(fs::exists(card() / "big.BIN"));
}

// Ctrl-C while the fan has stopped reading (the send blocks in the system) still ends the command
// at once, as a cancel, not after the send's stall limit as a lost connection.
TEST_F(UploadCliE2e, CtrlCEndsAStalledUploadAtOnce) {
    startSim({"--fault", "stall-upload-after=2000000"});
    const std::string path = file("big.BIN", {});
    fs::resize_file(path, std::uintmax_t(64) << 20);
    CliProcess cli(sim->port(), {"upload", path, "--quiet"});
    ASSERT_TRUE(cli.started());
    ASSERT_TRUE(waitUntil([&] { return sim->stderrText().find("stall-upload-after") != std::string::npos; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the socket's buffers fill, the send blocks
    const auto pressed = std::chrono::steady_clock::now();
    cli.signal(SIGINT);
    const auto result = cli.finish();
    EXPECT_LT(std::chrono::steady_clock::now() - pressed, std::chrono::seconds(1));
    EXPECT_EQ(result.status, 253);
    EXPECT_NE(result.err.find("Cancle uploding!"), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(card() / "big.BIN"));
}

} // namespace
} // namespace talveros
