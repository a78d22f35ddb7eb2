// The rules HostSession keeps for every front end, pinned without a window: who may decode and
// upload when, the window's queue that close() stops, what a video is, what a click in the list did,
// and that observers are not called under a lock one slow observer could hold for all.
#include "decode_job_test_support.h"
#include "host/remote_commands.h"
#include "link_fakes.h"
#include "link_test_support.h"
#include "one_fan_session.h"
#include "protocol/frame_codec.h"
#include "protocol/list_report.h"
#include "session/host_session.h"
#include "temp_dir.h"
#include "unit/upload/upload_fakes.h"
#include "upload/video_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace talveros {
namespace {

using namespace std::chrono_literals;

Bytes listReportFrame(std::vector<std::string> names, std::uint8_t playing = noPlayingIndex) {
    ListReport report;
    report.names = std::move(names);
    report.playingIndex = playing;
    report.deviceType = 2;
    return *encodeControlFrame(test::concat({asBytes("i"), encodeListReportData(report)}));
}

// Waits (generously) for what an observer call sets.
class Ends final : public SessionObserver {
public:
    void uploadEnded(const UploadBatchOutcome& outcome) override {
        std::lock_guard lock(mutex_);
        uploads_.push_back(outcome);
        changed_.notify_all();
    }
    void listChanged() override {
        std::lock_guard lock(mutex_);
        ++lists_;
        changed_.notify_all();
    }
    std::optional<UploadBatchOutcome> waitForUpload() {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, 20s, [&] { return !uploads_.empty(); })) {
            return std::nullopt;
        }
        return uploads_.back();
    }
    bool waitForList() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 20s, [&] { return lists_ > 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<UploadBatchOutcome> uploads_;
    int lists_ = 0;
};

using Fixture = test::OneFanSession<Ends>;

// A batch's observer that holds the batch's first frame until released, and keeps its end.
struct HoldingBatch final : DecodeBatchObserver {
    std::promise<void> reached;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<std::vector<DecodeBatchFile>> end;
    std::once_flag first;
    void fileProgress(std::size_t, std::int64_t, std::int64_t) override {
        std::call_once(first, [&] {
            reached.set_value();
            released.wait();
        });
    }
    void batchEnded(const std::vector<DecodeBatchFile>& files) override { end.set_value(files); }
};

bool eventually(const std::function<bool()>& condition) {
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

std::filesystem::path writeClip(const test::TempDir& dir, int frames) {
    const auto clip = dir.path() / "clip.avi";
    EXPECT_TRUE(test::writeMjpgVideo(clip, frames, 12, {64, 48}, [](int i) {
        return test::movingPicture({64, 48}, i);
    }));
    return clip;
}

// Decode and upload while a single job, the window's queue and an upload run, as canDecode() and
// canUpload() tell them and as the starts honour them.
TEST(HostSessionRules, WhoMayDecodeAndUploadWhen) {
    const test::TempDir videos;
    const auto clip = writeClip(videos, 4);
    const test::TempDir made;

    // A single job choosing its region: no other decode, no queue; an upload may go.
    {
        Fixture f;
        ASSERT_TRUE(f.session.setDeviceType(2));
        EXPECT_TRUE(f.session.canDecode());
        EXPECT_TRUE(f.session.canUpload());
        ASSERT_TRUE(f.session.decodeFile(clip));
        EXPECT_FALSE(f.session.canDecode());
        EXPECT_FALSE(f.session.decodeFile(clip));
        EXPECT_TRUE(f.session.canUpload());
        DecodeBatchRequest request;
        request.sources = {clip};
        EXPECT_FALSE(f.session.startDecodeBatch(request, std::make_shared<HoldingBatch>()));
        EXPECT_FALSE(f.session.decodeBatchRunning());
    }
    // The window's queue: no single job by a drop or the button, no second queue.
    {
        Fixture f;
        ASSERT_TRUE(f.session.setDeviceType(2));
        auto holding = std::make_shared<HoldingBatch>();
        DecodeBatchRequest request;
        request.sources = {clip};
        request.outputFolder = made.path();
        ASSERT_TRUE(f.session.startDecodeBatch(request, holding));
        EXPECT_FALSE(f.session.canDecode()); // at once, before its thread has begun
        holding->reached.get_future().wait();
        EXPECT_TRUE(f.session.decodeBatchRunning());
        EXPECT_FALSE(f.session.canDecode());
        EXPECT_FALSE(f.session.decodeFile(clip));
        EXPECT_FALSE(f.session.pressDecodeButton());
        EXPECT_FALSE(f.session.startDecodeBatch(request, std::make_shared<HoldingBatch>()));
        EXPECT_TRUE(f.session.canUpload());
        holding->release.set_value();
        const auto files = holding->end.get_future().get();
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files[0].end, DecodeBatchFile::End::Finished);
        EXPECT_TRUE(eventually([&] { return f.session.canDecode(); }));
        EXPECT_FALSE(f.session.decodeBatchRunning());
    }
    // Once closed: nothing at all.
    {
        Fixture f;
        f.session.close();
        EXPECT_FALSE(f.session.canDecode());
        EXPECT_FALSE(f.session.canUpload());
        DecodeBatchRequest request;
        request.sources = {clip};
        EXPECT_FALSE(f.session.startDecodeBatch(request, std::make_shared<HoldingBatch>()));
    }
}

// close() ends the queue's jobs and joins its thread within its limit: the observer hears the end,
// nothing of the jobs is left, and an earlier file of the same name is untouched.
TEST(HostSessionClose, StopsAndJoinsTheWindowsQueue) {
    const test::TempDir videos;
    const auto clip = writeClip(videos, 600);
    const test::TempDir made;
    test::writeFile(made.path() / "clip.BIN", "earlier frames");
    Fixture f;
    ASSERT_TRUE(f.session.setDeviceType(2));
    auto holding = std::make_shared<HoldingBatch>();
    holding->release.set_value(); // frames go on as they come
    auto ended = holding->end.get_future();
    DecodeBatchRequest request;
    request.sources = {clip};
    request.outputFolder = made.path();
    ASSERT_TRUE(f.session.startDecodeBatch(request, holding));
    holding->reached.get_future().wait();

    const auto began = std::chrono::steady_clock::now();
    f.session.close();
    EXPECT_LT(std::chrono::steady_clock::now() - began, HostSession::closeLimit);
    ASSERT_EQ(ended.wait_for(0s), std::future_status::ready); // told before close() returned
    const auto files = ended.get();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].end, DecodeBatchFile::End::Cancelled);
    EXPECT_FALSE(f.session.decodeBatchRunning());
    EXPECT_EQ(test::readFileText(made.path() / "clip.BIN"), "earlier frames");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(made.path())) {
        left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{"clip.BIN"});
}

// A video is a .BIN in any letter case, and it takes its .mp3 along when there is one; anything else
// goes alone. The upload, its list row, sync and a drop all ask the same rule.
TEST(HostSessionRules, OneRuleForWhatIsAVideo) {
    const struct Case {
        const char* file;
        const char* companion; // beside it, or null
        bool video;
        std::size_t connections; // the file, and its companion when it goes
    } cases[] = {
        {"clip.bin", "clip.mp3", true, 2},    {"CLIP.BIN", "CLIP.mp3", true, 2},
        {"clip.Bin", "clip.mp3", true, 2},    {"x.bin", nullptr, true, 1},
        {"notes.txt", "notes.mp3", false, 1}, {"BIN.txt", nullptr, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(isVideoFileName(c.file), c.video);
        const test::TempDir dir;
        const auto path = dir.path() / c.file;
        test::writeFile(path, std::string(1000, 'v'));
        if (c.companion != nullptr) {
            test::writeFile(dir.path() / c.companion, "sound");
            EXPECT_EQ(std::filesystem::path(soundCompanionOf(path.string())).filename(), c.companion);
        }
        // The fan takes sound (0x80), so a video's companion follows it.
        test::FakeFan uploads({test::replyingFan(0x80), test::replyingFan(0x80)});
        SessionOptions options;
        options.uploadConnector = uploads.connector();
        options.uploadLimits = test::instantLimits();
        Fixture f(options);
        std::atomic<int> rowSaysVideo{-1};
        // What the row is labelled by while the file's bytes go (the greeting goes before it knows).
        uploads.onSend = [&](std::size_t) { rowSaysVideo = f.session.state().upload.uploadIsVideo ? 1 : 0; };
        f.connect();
        ASSERT_TRUE(f.session.uploadFiles({path.string()}));
        const auto outcome = f.observer.waitForUpload();
        ASSERT_TRUE(outcome);
        EXPECT_TRUE(outcome->allUploaded());
        EXPECT_EQ(uploads.connections.size(), c.connections);
        EXPECT_EQ(rowSaysVideo.load(), c.video ? 1 : 0); // "Video" or "File" on the arriving row
    }
}

// What a click in the list did, for the CLI's play and delete and for sync: nothing for a cell that
// takes no click (the status row, the playing row's cells), or the command sent.
TEST(HostSessionRules, AListClickSaysWhatItDid) {
    Fixture f;
    EXPECT_EQ(f.session.onListClick(0, column::play), HostSession::ListClick::nothing); // no list yet
    f.connect();
    f.fan->push(listReportFrame({"a.BIN", "b.BIN"}, 0));
    ASSERT_TRUE(f.observer.waitForList());
    EXPECT_EQ(f.session.onListClick(0, column::play), HostSession::ListClick::nothing); // it plays
    EXPECT_EQ(f.session.onListClick(1, column::name), HostSession::ListClick::nothing);
    EXPECT_EQ(f.session.onListClick(1, column::play), HostSession::ListClick::sent);
    ASSERT_TRUE(f.session.waitUntilSent(20s));
    const Bytes play = *encodeControlFrame(Bytes{'B', 1});
    const Bytes sent = f.fan->sent();
    ASSERT_GE(sent.size(), play.size());
    EXPECT_TRUE(std::equal(play.begin(), play.end(), sent.end() - static_cast<std::ptrdiff_t>(play.size())));
}

// Only the command that erases the card asks first, and it says what it asks.
TEST(HostSessionRules, TheCommandThatErasesTheCardAsksFirst) {
    for (const RemoteCommand& command : remoteCommands()) {
        SCOPED_TRACE(command.name);
        EXPECT_EQ(command.asksFirst(), command.letter == 'j');
        EXPECT_EQ(command.confirm.empty(), !command.asksFirst());
    }
}

// Observers are called outside the session's lock: one that takes its time on the connection thread
// does not hold up what another thread tells.
TEST(HostSessionEvents, ASlowObserverHoldsUpNoOtherThread) {
    struct Slow final : SessionObserver {
        std::promise<void> inLink;
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::atomic<int> devices{0};
        std::once_flag once;
        void linkChanged(LinkEvent) override {
            std::call_once(once, [&] {
                inLink.set_value();
                released.wait_for(5s); // bounded: the old lock would otherwise hang the test
            });
        }
        void deviceChanged(const DeviceSnapshot&) override { ++devices; }
    } slow;
    Fixture f;
    f.session.addObserver(slow);
    f.session.start();
    slow.inLink.get_future().wait(); // the connection thread is inside the observer now
    const auto began = std::chrono::steady_clock::now();
    ASSERT_TRUE(f.session.setDeviceType(4)); // tells deviceChanged on this thread
    EXPECT_LT(std::chrono::steady_clock::now() - began, 2s);
    EXPECT_EQ(slow.devices.load(), 1);
    slow.release.set_value();
    f.session.close();
    f.session.removeObserver(slow);
}

} // namespace
} // namespace talveros
