// A batch whose user asks for the region of one file: the order files start in, a decoding file
// started again without its first end being told, the file made with the circle chosen exactly as a
// single decode with that region makes it, and a stop that wakes a file waiting for its turn.
#include "decode/device_geometry.h"
#include "decode/region_selection.h"
#include "decode_job_test_support.h"
#include "session/decode_batch.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>

namespace talveros {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string readAll(const fs::path& path) {
    return test::readFileText(path);
}

bool writeClip(const fs::path& path, int frames, int seed) {
    const cv::Size size(64, 48);
    return test::writeMjpgVideo(path, frames, 24.0, size,
                                [&](int i) { return test::movingPicture(size, i + seed); });
}

DecodeJobSettings typeZero() {
    DecodeJobSettings settings;
    settings.deviceType = 0;
    settings.geometry = *geometryForType(0);
    return settings;
}

// A front end that chooses: `onProgress` and `onCanvas` let a test act at a given point; the region
// preview has a canvas, gives a wheel notch down once, and confirms at its third canvas unless told
// not to.
class ChoosingObserver : public DecodeBatchObserver {
public:
    std::function<void(std::size_t, std::int64_t)> onProgress = [](std::size_t, std::int64_t) {};
    std::function<void(std::size_t)> onChoosing = [](std::size_t) {};
    DecodeBatch* batch = nullptr;
    bool confirms = true;

    void fileProgress(std::size_t index, std::int64_t done, std::int64_t) override {
        {
            std::lock_guard lock(mutex_);
            if (done == 1) {
                starts.push_back(index);
            }
        }
        onProgress(index, done);
    }
    void fileEnded(std::size_t index, const DecodeBatchFile&) override {
        std::lock_guard lock(mutex_);
        ++ends[index];
    }
    void fileChoosingRegion(std::size_t index) override {
        {
            std::lock_guard lock(mutex_);
            choosing.push_back(index);
            canvases = 0;
            wheelGiven = false;
            changed_.notify_all();
        }
        onChoosing(index);
    }
    cv::Size regionCanvasSize(std::size_t) override { return {320, 240}; }
    void showRegionPreview(std::size_t, const cv::Mat&) override {
        std::unique_lock lock(mutex_);
        changed_.notify_all();
        if (++canvases == 3 && confirms) {
            lock.unlock();
            batch->confirmRegion();
        }
    }
    std::vector<PreviewMouseEvent> takeRegionMouseEvents(std::size_t) override {
        std::lock_guard lock(mutex_);
        if (std::exchange(wheelGiven, true)) {
            return {};
        }
        return {PreviewMouseEvent{mouse_event::wheel, 160, 120, -120}};
    }
    void showRegionFanView(std::size_t index, const cv::Mat&, const Region& region) override {
        std::lock_guard lock(mutex_);
        regions[index] = region;
    }

    // Until `count` files have started choosing and the last has shown `shown` canvases.
    bool waitChoosing(std::size_t count, int shown) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 20s, [&] { return choosing.size() >= count && canvases >= shown; });
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::size_t> starts; // the order files wrote their first frame
    std::vector<std::size_t> choosing;
    std::map<std::size_t, int> ends;
    std::map<std::size_t, Region> regions; // the last circle each file's preview showed
    int canvases = 0;
    bool wheelGiven = false;
};

// A single decode of `source` with `region` given, as the command line's --region makes it.
std::string singleDecode(const fs::path& source, const fs::path& folder, const Region& region) {
    class Ui final : public DecodeUi {
    public:
        explicit Ui(fs::path source) : source_(std::move(source)) {}
        std::optional<fs::path> chooseSourceFile() override { return source_; }
        void editDecodeOptions(DecodeOptions& options) override {
            options.setFileName(source_.stem().string());
            options.chooseMode(ColourMode::Colorful);
        }
        void message(std::string_view) override {}
        cv::Size previewCanvasSize() override { return {}; }
        void showPreview(const cv::Mat&) override {}
        std::vector<PreviewMouseEvent> takePreviewMouseEvents() override { return {}; }
        void showProgress(const cv::Mat&, std::int64_t, std::int64_t) override {}
        void audioCompanionMissing(std::string_view) override {}

    private:
        fs::path source_;
    } ui(source);
    DecodeJobSettings settings = typeZero();
    settings.region = region;
    settings.outputFolder = folder;
    settings.audio = false;
    DecodeControl control;
    control.state = DecodeState::decoding;
    EXPECT_EQ(runDecodeJob(control, settings, ui), DecodeOutcome::Finished);
    return readAll(folder / (source.stem().string() + ".BIN"));
}

DecodeBatchRequest requestFor(std::vector<fs::path> sources, int jobs) {
    DecodeBatchRequest request;
    request.sources = std::move(sources);
    request.audio = false;
    request.jobs = jobs;
    return request;
}

// One job: the third file asked for while the first decodes starts next, chooses, and is made with
// its circle; a refused file and one that has ended cannot be asked for.
TEST(DecodeBatchRegion, AWaitingFileGoesFirstAndIsMadeWithTheCircleChosen) {
    test::TempDir work;
    const std::vector<fs::path> clips{work.path() / "one.avi", work.path() / "two.avi",
                                      work.path() / "three.avi", work.path() / "bad..name.avi"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(writeClip(clips[static_cast<std::size_t>(i)], 8, 5 * i));
    }
    DecodeBatch batch(requestFor(clips, 1), typeZero);
    ChoosingObserver observer;
    observer.batch = &batch;
    std::vector<bool> answers;
    observer.onProgress = [&](std::size_t index, std::int64_t done) {
        if (index == 0 && done == 1) {
            answers = {batch.chooseRegion(2), batch.chooseRegion(2), batch.chooseRegion(3)};
        }
        if (index == 1 && done == 1) {
            answers.push_back(batch.chooseRegion(0)); // made already
        }
    };
    const auto files = batch.run(observer);

    EXPECT_EQ(answers, (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(observer.starts, (std::vector<std::size_t>{0, 2, 1}));
    EXPECT_EQ(observer.choosing, (std::vector<std::size_t>{2}));
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(files[i].end, DecodeBatchFile::End::Finished) << i;
        EXPECT_EQ(observer.ends[i], 1) << i;
    }
    const Region chosen = observer.regions.at(2);
    test::TempDir single;
    const std::string bin = readAll(work.path() / "three.BIN");
    EXPECT_EQ(bin, singleDecode(clips[2], single.path(), chosen));
    RegionSelection fitted;
    fitted.reset({64, 48}, {64, 48});
    EXPECT_NE(chosen, fitted.toSourceRegion()); // the wheel made it smaller
    test::TempDir byDefault;
    EXPECT_NE(bin, singleDecode(clips[2], byDefault.path(), fitted.toSourceRegion()));
}

// A file asked for while it decodes stops, is not told as ended, keeps the earlier NAME.BIN while it
// chooses, and starts again from its first frame.
TEST(DecodeBatchRegion, ADecodingFileStartsAgainChoosingAndEndsOnce) {
    test::TempDir work;
    const auto clip = work.path() / "long.avi";
    ASSERT_TRUE(writeClip(clip, 60, 1));
    { std::ofstream(work.path() / "long.BIN") << "earlier frames"; }
    DecodeBatch batch(requestFor({clip}, 1), typeZero);
    ChoosingObserver observer;
    observer.batch = &batch;
    bool asked = false;
    observer.onProgress = [&](std::size_t, std::int64_t done) {
        if (done == 3 && !asked) {
            asked = true;
            EXPECT_TRUE(batch.chooseRegion(0));
            EXPECT_FALSE(batch.chooseRegion(0));
        }
    };
    std::string whileChoosing;
    std::vector<std::string> namesWhileChoosing;
    observer.onChoosing = [&](std::size_t) {
        whileChoosing = readAll(work.path() / "long.BIN");
        for (const auto& entry : fs::directory_iterator(work.path())) {
            namesWhileChoosing.push_back(entry.path().filename().string());
        }
    };
    const auto files = batch.run(observer);

    ASSERT_TRUE(asked);
    EXPECT_EQ(whileChoosing, "earlier frames");
    std::sort(namesWhileChoosing.begin(), namesWhileChoosing.end());
    EXPECT_EQ(namesWhileChoosing, (std::vector<std::string>{"long.BIN", "long.avi"}));
    EXPECT_EQ(observer.ends[0], 1);
    EXPECT_EQ(files[0].end, DecodeBatchFile::End::Finished);
    EXPECT_EQ(observer.starts, (std::vector<std::size_t>{0, 0}));
    test::TempDir single;
    EXPECT_EQ(readAll(work.path() / "long.BIN"), singleDecode(clip, single.path(), observer.regions.at(0)));
}

// Two jobs, two files asked for: the second waits while the first chooses; a stop then ends both,
// the waiting one without starting, and nothing of theirs is left.
TEST(DecodeBatchRegion, AStopWakesAFileWaitingForItsTurnToChoose) {
    test::TempDir work;
    const auto one = work.path() / "one.avi";
    const auto two = work.path() / "two.avi";
    ASSERT_TRUE(writeClip(one, 8, 0));
    ASSERT_TRUE(writeClip(two, 8, 3));
    DecodeBatch batch(requestFor({one, two}, 2), typeZero);
    ASSERT_TRUE(batch.chooseRegion(0));
    ASSERT_TRUE(batch.chooseRegion(1));
    ChoosingObserver observer;
    observer.batch = &batch;
    observer.confirms = false;
    std::vector<DecodeBatchFile> files;
    std::thread running([&] { files = batch.run(observer); });
    // Well into the preview of the first, the other job has had its chance to start choosing too.
    ASSERT_TRUE(observer.waitChoosing(1, 20));
    EXPECT_EQ(observer.choosing.size(), 1u);
    batch.stop();
    running.join();

    EXPECT_FALSE(batch.chooseRegion(0));
    const std::size_t chose = observer.choosing.front();
    EXPECT_EQ(files[chose].end, DecodeBatchFile::End::Cancelled);
    EXPECT_EQ(files[1 - chose].end, DecodeBatchFile::End::NotStarted);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(work.path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"one.avi", "two.avi"}));
}

} // namespace
} // namespace talveros
