// HostSession over an in-memory fan: what it tells its observers, and the one device snapshot a job
// takes while the fan switches its model.
#include "decode_job_test_support.h"
#include "host/host_texts.h"
#include "link_fakes.h"
#include "link_test_support.h"
#include "one_fan_session.h"
#include "protocol/frame_codec.h"
#include "protocol/list_report.h"
#include "protocol/wifi_settings.h"
#include "session/decode_batch.h"
#include "session/host_session.h"
#include "temp_dir.h"
#include "upload/upload_texts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace talveros {
namespace {

using namespace std::chrono_literals;
using test::MemoryStream;

Bytes listReportFrame(std::uint8_t type, std::vector<std::string> names = {"a.BIN"}) {
    ListReport report;
    report.names = std::move(names);
    report.playingIndex = noPlayingIndex;
    report.deviceType = type;
    return *encodeControlFrame(test::concat({asBytes("i"), encodeListReportData(report)}));
}

// Everything the session says, in order, as one list.
struct Event {
    enum Kind { link, list, device, decodeState, decodeEnd, uploadEnd, workerEnd } kind;
    int value = 0; // the link event, device type, decode state, outcome or worker
    DeviceGeometry geometry;
};
Event event(Event::Kind kind, int value = 0, DeviceGeometry geometry = {}) {
    Event e{kind, value, geometry};
    return e;
}

class RecordingObserver final : public SessionObserver {
public:
    void linkChanged(LinkEvent e) override { add(event(Event::link, static_cast<int>(e))); }
    void listChanged() override { add(event(Event::list)); }
    void deviceChanged(const DeviceSnapshot& d) override { add(event(Event::device, d.type, d.geometry)); }
    void decodeStateChanged(DecodeState s) override { add(event(Event::decodeState, static_cast<int>(s))); }
    void decodeEnded(const DecodeJobEnd& e) override {
        add(event(Event::decodeEnd, static_cast<int>(e.outcome)));
        std::lock_guard lock(mutex_);
        ends_.push_back(e);
    }
    void uploadEnded(const UploadBatchOutcome& o) override {
        add(event(Event::uploadEnd, static_cast<int>(o.end)));
    }
    void workerEnded(SessionWorker w) override { add(event(Event::workerEnd, static_cast<int>(w))); }

    std::vector<Event> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    std::vector<DecodeJobEnd> ends() const {
        std::lock_guard lock(mutex_);
        return ends_;
    }
    // Waits (generously) until `count` events of `kind` have come.
    bool waitFor(Event::Kind kind, std::size_t count = 1) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 20s, [&] { return countLocked(kind) >= count; });
    }
    std::size_t count(Event::Kind kind) const {
        std::lock_guard lock(mutex_);
        return countLocked(kind);
    }

private:
    std::size_t countLocked(Event::Kind kind) const {
        return static_cast<std::size_t>(
            std::count_if(events_.begin(), events_.end(), [&](const Event& e) { return e.kind == kind; }));
    }
    void add(Event e) {
        std::lock_guard lock(mutex_);
        events_.push_back(e);
        changed_.notify_all();
    }
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Event> events_;
    std::vector<DecodeJobEnd> ends_;
};

using Fixture = test::OneFanSession<RecordingObserver>;

TEST(HostSessionEvents, TheLinkTheListAndTheModelTheFanReports) {
    Fixture f;
    ASSERT_TRUE(f.session.setDeviceType(0));
    f.session.start();
    ASSERT_TRUE(f.observer.waitFor(Event::link));
    f.fan->push(listReportFrame(10));
    ASSERT_TRUE(f.observer.waitFor(Event::list));
    f.fan->push(listReportFrame(10)); // the same model again: no device event
    f.fan->push(listReportFrame(99)); // an unlisted model: its number, the last listed geometry
    ASSERT_TRUE(f.observer.waitFor(Event::list, 3));
    f.fan->closeFromPeer();
    ASSERT_TRUE(f.observer.waitFor(Event::link, 2));

    std::vector<std::pair<Event::Kind, int>> seen;
    for (const Event& e : f.observer.events()) {
        seen.emplace_back(e.kind, e.value);
        if (e.kind == Event::device) {
            EXPECT_EQ(e.geometry, *geometryForType(e.value == 99 ? 10 : static_cast<std::uint8_t>(e.value)));
        }
    }
    const std::vector<std::pair<Event::Kind, int>> expected = {
        {Event::device, 0},
        {Event::link, static_cast<int>(LinkEvent::connected)},
        {Event::device, 10}, // before the list event of the same report
        {Event::list, 0},
        {Event::list, 0},
        {Event::device, 99},
        {Event::list, 0},
        {Event::link, static_cast<int>(LinkEvent::lost)},
    };
    EXPECT_EQ(seen, expected);
    // The one record of the model: the upload's frame check and the status read the same type.
    EXPECT_EQ(f.session.device().type, 99);
    EXPECT_EQ(f.session.device().geometry, *geometryForType(10));
}

TEST(HostSessionEvents, EachDecodeJobTellsItsStatesItsOutcomeAndThenItsEnd) {
    test::TempDir videos;
    const auto clip = videos.path() / "clip.avi";
    ASSERT_TRUE(test::writeMjpgVideo(clip, 2, 12, {64, 48}, [](int i) {
        return test::movingPicture({64, 48}, i);
    }));
    struct Case {
        const char* what;
        std::optional<std::filesystem::path> source;
        std::vector<DecodeState> states;
        DecodeOutcome outcome;
        bool bin;
    } const cases[] = {
        {"no file chosen",
         std::nullopt,
         {DecodeState::decoding, DecodeState::idle},
         DecodeOutcome::NoFileChosen,
         false},
        {"a finished job", clip, {DecodeState::decoding, DecodeState::idle}, DecodeOutcome::Finished, true},
        {"a missing video",
         videos.path() / "gone.avi",
         {DecodeState::decoding, DecodeState::idle},
         DecodeOutcome::OpenFailed,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SessionOptions options;
        options.decodePreview = false; // the job decodes at once
        Fixture f(options);
        ASSERT_TRUE(f.session.setDeviceType(2));
        ASSERT_TRUE(c.source ? f.session.decodeFile(*c.source) : f.session.pressDecodeButton());
        ASSERT_TRUE(f.observer.waitFor(Event::workerEnd));
        EXPECT_TRUE(f.session.canDecode());

        std::vector<DecodeState> states;
        std::vector<Event::Kind> order;
        for (const Event& e : f.observer.events()) {
            if (e.kind == Event::decodeState) {
                states.push_back(static_cast<DecodeState>(e.value));
            } else if (e.kind != Event::device) {
                order.push_back(e.kind);
            }
        }
        EXPECT_EQ(states, c.states);
        EXPECT_EQ(order, (std::vector<Event::Kind>{Event::decodeEnd, Event::workerEnd}));
        const auto ends = f.observer.ends();
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ(ends[0].outcome, c.outcome);
        EXPECT_EQ(ends[0].bin.has_value(), c.bin);
        EXPECT_EQ(ends[0].deviceType, 2);
    }
}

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

TEST(HostSessionButtons, TheWifiRequestAndADropAskTheSessionAndAreRefusedWithoutALink) {
    Fixture f;
    // Not started: no link.
    EXPECT_TRUE(f.session.canUpload());
    EXPECT_FALSE(f.session.requestWifiSettings());
    EXPECT_FALSE(f.session.uploadFiles({"clip.BIN"}));
    EXPECT_FALSE(f.session.uploadRunning());
    EXPECT_EQ(f.hostUi.messages(), std::vector<std::string>{std::string(text::notConnected)});
    EXPECT_EQ(f.jobUi.messages(), std::vector<std::string>{std::string(upload_text::notConnectedMessage)});
    EXPECT_TRUE(f.session.canUpload()); // a refused drop leaves no batch behind

    f.session.start();
    ASSERT_TRUE(f.session.waitForConnection(20s));
    ASSERT_TRUE(f.session.requestWifiSettings());
    const Bytes request = *encodeControlFrame(Bytes{wifiPasswordLetter});
    EXPECT_TRUE(eventually([&] {
        const Bytes sent = f.fan->sent();
        return sent.size() >= request.size() &&
               std::equal(request.begin(), request.end(), sent.end() - request.size());
    }));
    EXPECT_EQ(f.hostUi.messages().size(), 1u);
}

// The fan switches between two models with different geometry and frame rules while jobs start:
// every file made must be exactly the one of a single model, the model the job says it used.
TEST(HostSessionDevice, EveryBinIsOfOneModelWhileTheFanSwitchesBetweenJobs) {
    constexpr std::uint8_t typeA = 2;  // 192 x 700
    constexpr std::uint8_t typeB = 10; // 192 x 1152, pair interleave
    test::TempDir videos;
    const auto clip = videos.path() / "clip.avi";
    ASSERT_TRUE(test::writeMjpgVideo(clip, 2, 12, {64, 48}, [](int i) {
        return test::movingPicture({64, 48}, i);
    }));

    test::TempDir out;
    SessionOptions options;
    options.decodePreview = false;
    options.decodeOutputFolder = out.path();
    Fixture f(options);
    const auto runJob = [&] {
        const std::size_t ended = f.observer.count(Event::workerEnd);
        EXPECT_TRUE(f.session.decodeFile(clip));
        EXPECT_TRUE(f.observer.waitFor(Event::workerEnd, ended + 1));
        return test::readFile(out.path() / "clip.BIN");
    };
    std::map<int, Bytes> reference;
    for (const std::uint8_t type : {typeA, typeB}) {
        ASSERT_TRUE(f.session.setDeviceType(type));
        reference[type] = runJob();
        ASSERT_EQ(reference[type].size() % static_cast<std::size_t>(geometryForType(type)->frameBytes), 0u);
        ASSERT_FALSE(reference[type].empty());
    }
    ASSERT_NE(reference[typeA], reference[typeB]);

    f.session.start();
    ASSERT_TRUE(f.session.waitForConnection(20s));
    std::atomic<bool> switching{true};
    std::thread fan([&] {
        for (int i = 0; switching && i < 100000; ++i) {
            f.fan->push(listReportFrame(i % 2 == 0 ? typeA : typeB));
            std::this_thread::sleep_for(20us);
        }
    });
    constexpr int jobs = 24; // each about 100 ms; a split read of the model shows as a file of neither
    for (int i = 0; i < jobs; ++i) {
        const Bytes bin = runJob();
        const auto ends = f.observer.ends();
        ASSERT_EQ(ends.back().outcome, DecodeOutcome::Finished);
        EXPECT_EQ(bin, reference[ends.back().deviceType])
            << "job " << i << " for type " << int(ends.back().deviceType);
    }
    switching = false;
    fan.join();
    EXPECT_GT(f.observer.count(Event::device), 2u); // the model did switch while the jobs ran
}

// While a batch of the session's runs, no single decode starts: not by a drop, not by the button,
// and canDecode() says so; once it has ended they are welcome again.
TEST(HostSessionDecode, ASingleDecodeWaitsUntilTheSessionsBatchHasEnded) {
    test::TempDir videos;
    const auto clip = videos.path() / "clip.avi";
    ASSERT_TRUE(test::writeMjpgVideo(clip, 4, 12, {64, 48}, [](int i) {
        return test::movingPicture({64, 48}, i);
    }));
    SessionOptions options;
    options.decodePreview = false;
    Fixture f(options);
    ASSERT_TRUE(f.session.setDeviceType(2));

    // The batch's first frame holds it until the checks are done.
    struct Holding final : DecodeBatchObserver {
        std::promise<void> reached;
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        bool first = true;
        void fileProgress(std::size_t, std::int64_t, std::int64_t) override {
            if (std::exchange(first, false)) {
                reached.set_value();
                released.wait();
            }
        }
    } holding;
    DecodeBatchRequest request;
    request.sources = {clip};
    const test::TempDir made;
    request.outputFolder = made.path();
    auto batch = f.session.decodeBatch(std::move(request));
    EXPECT_TRUE(f.session.canDecode()); // made, not yet running
    std::thread running([&] { batch->run(holding); });
    holding.reached.get_future().wait();
    EXPECT_FALSE(f.session.canDecode());
    EXPECT_FALSE(f.session.decodeFile(clip));
    EXPECT_FALSE(f.session.pressDecodeButton());
    EXPECT_EQ(f.session.decodeState(), DecodeState::idle);
    holding.release.set_value();
    running.join();

    EXPECT_TRUE(f.session.canDecode());
    EXPECT_TRUE(f.session.decodeFile(clip));
    ASSERT_TRUE(f.observer.waitFor(Event::workerEnd));
    EXPECT_EQ(f.observer.count(Event::decodeEnd), 1u);
}

} // namespace
} // namespace talveros
