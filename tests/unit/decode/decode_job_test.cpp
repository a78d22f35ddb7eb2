// The decode job end to end on small generated videos, with the front end and ffmpeg replaced.
#include "decode/decode_job.h"
#include "decode/decode_texts.h"
#include "decode/frame_rate_reduction.h"
#include "decode/region_selection.h"
#include "decode_job_test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <thread>

namespace talveros {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class FakeUi final : public DecodeUi {
public:
    std::optional<fs::path> source;
    std::string name = "show";
    std::optional<ColourMode> mode = ColourMode::Colorful;
    cv::Size canvas{200, 150};
    std::function<void(std::int64_t done)> onProgress;
    std::function<void(int previews, std::vector<PreviewMouseEvent>& events)> onPreview;

    std::vector<std::string> messages;
    std::vector<std::string> ends; // captions ("[...]") and messages, in the order they came
    std::vector<std::string> audioMissing;
    std::vector<cv::Size> previewSizes;
    bool previewHadRed = false;
    std::int64_t lastDone = 0, lastTotal = 0;

    std::optional<fs::path> chooseSourceFile() override { return source; }
    void editDecodeOptions(DecodeOptions& options) override {
        options.setFileName(name);
        if (mode) {
            options.chooseMode(*mode);
        }
    }
    void setDecodeButtonCaption(std::string_view caption) override {
        ends.push_back("[" + std::string(caption) + "]");
    }
    void message(std::string_view text) override {
        messages.emplace_back(text);
        ends.emplace_back(text);
    }
    cv::Size previewCanvasSize() override { return canvas; }
    void showPreview(const cv::Mat& picture) override {
        previewSizes.push_back(picture.size());
        cv::Mat red;
        cv::inRange(picture, cv::Scalar(0, 0, 255), cv::Scalar(0, 0, 255), red);
        previewHadRed = previewHadRed || cv::countNonZero(red) > 0;
        if (onPreview) {
            onPreview(static_cast<int>(previewSizes.size()), pending_);
        }
    }
    std::vector<PreviewMouseEvent> takePreviewMouseEvents() override { return std::exchange(pending_, {}); }
    void showProgress(const cv::Mat&, std::int64_t done, std::int64_t total) override {
        lastDone = done;
        lastTotal = total;
        if (onProgress) {
            onProgress(done);
        }
    }
    void audioCompanionMissing(std::string_view reason) override { audioMissing.emplace_back(reason); }
    void earlierAudioCompanionKept(const fs::path& earlier, const fs::path& keptAs) override {
        keptAside.emplace_back(earlier, keptAs);
    }
    std::vector<std::pair<fs::path, fs::path>> keptAside;
    void binReady(const fs::path& bin, std::uint8_t deviceType) override {
        ready.push_back({bin, deviceType, messages.size()});
    }
    struct Ready {
        fs::path bin;
        std::uint8_t deviceType;
        std::size_t messagesBefore;
    };
    std::vector<Ready> ready;

private:
    std::vector<PreviewMouseEvent> pending_;
};

// ffmpeg as the job sees it: it writes the output named last on its command line, fails, is missing,
// or runs until it is stopped.
class FakeRunner final : public ProcessRunner {
public:
    enum class Behaviour { Writes, Fails, Missing, RunsUntilStopped };
    Behaviour behaviour = Behaviour::Writes;
    std::function<void()> onStart;
    std::function<void()> onWait;
    std::vector<std::string> argv;
    bool stopped = false;

    std::unique_ptr<ChildProcess> start(const std::vector<std::string>& command,
                                        std::string& error) override {
        argv = command;
        if (onStart) {
            onStart();
        }
        if (behaviour == Behaviour::Missing) {
            error = "ffmpeg: No such file or directory";
            return nullptr;
        }
        if (behaviour == Behaviour::Writes) {
            test::writeFile(command.back(), "new sound");
        }
        return std::make_unique<Child>(*this);
    }

private:
    class Child final : public ChildProcess {
    public:
        explicit Child(FakeRunner& runner) : runner_(runner) {}
        std::optional<ProcessStatus> waitFor(std::chrono::milliseconds) override {
            if (runner_.onWait) {
                runner_.onWait();
            }
            if (runner_.behaviour == Behaviour::RunsUntilStopped && !runner_.stopped) {
                return std::nullopt;
            }
            return ProcessStatus{true, runner_.behaviour == Behaviour::Fails ? 1 : 0};
        }
        void stop() override { runner_.stopped = true; }

    private:
        FakeRunner& runner_;
    };
};

// Three frames of ffmpeg's test picture scaled to `size` (OpenCV's writer refuses odd sizes).
bool writeScaledClip(const fs::path& path, cv::Size size) {
    PosixProcessRunner runner;
    std::string error;
    auto child =
        runner.start({"ffmpeg", "-nostdin", "-y", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=12", "-vf",
                      "scale=" + std::to_string(size.width) + ":" + std::to_string(size.height), "-frames:v",
                      "3", "-c:v", "mjpeg", "-pix_fmt", "yuvj444p", path.string()},
                     error);
    const auto status = child ? child->waitFor(std::chrono::minutes(1)) : std::nullopt;
    return status && status->succeeded();
}

class DecodeJobTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::writeMjpgVideo(video, frameCount, 30.0, size,
                                         [&](int i) { return test::movingPicture(size, i); }));
        ASSERT_TRUE(test::addSilentSound(video));
        ui.source = video;
        settings.deviceType = 3;
        settings.geometry = *geometryForType(3);
        settings.processRunner = &runner;
        settings.encoderThreads = 3;
    }

    DecodeOutcome run(DecodeState start = DecodeState::decoding) {
        control.clearStop();
        control.state = start;
        return runDecodeJob(control, settings, ui);
    }

    // The frames the video reader gives, so expectations follow what OpenCV decodes.
    std::vector<cv::Mat> decodedFrames() const { return test::readVideoFrames(video); }

    std::vector<std::uint8_t> expectedBin(Region region) const {
        FrameEncoder encoder(settings.geometry, settings.deviceType, ColourMode::Colorful, region);
        FrameRateReduction reduction(30.0f);
        std::vector<std::uint8_t> out, frame(static_cast<std::size_t>(settings.geometry.frameBytes));
        for (const auto& picture : decodedFrames()) {
            if (reduction.keepNext()) {
                encoder.encodeFrame(picture, frame);
                out.insert(out.end(), frame.begin(), frame.end());
            }
        }
        return out;
    }

    void writeEarlierOutputs() const {
        test::writeFile(folder / "show.BIN", "earlier frames");
        test::writeFile(folder / "show.mp3", "earlier sound");
    }
    void expectEarlierOutputsUntouched() const {
        EXPECT_EQ(folder.names(), (std::set<std::string>{"clip.avi", "show.BIN", "show.mp3"}));
        EXPECT_EQ(test::readFile(folder / "show.BIN").size(), std::string("earlier frames").size());
        EXPECT_EQ(test::readFile(folder / "show.mp3").size(), std::string("earlier sound").size());
    }

public:
    static constexpr int frameCount = 20;
    const cv::Size size{96, 64};
    test::TempDir folder;
    fs::path video = folder / "clip.avi";
    FakeUi ui;
    FakeRunner runner;
    DecodeJobSettings settings;
    DecodeControl control;
};

TEST_F(DecodeJobTest, FinishedJobReplacesBothFilesWithTheWholeVideo) {
    writeEarlierOutputs();
    EXPECT_EQ(run(), DecodeOutcome::Finished);
    EXPECT_EQ(ui.ends, (std::vector<std::string>{"[Decode Video]", "Finished."}));
    EXPECT_EQ(control.state.load(), DecodeState::idle);

    RegionSelection whole;
    whole.reset(size, size);
    const auto bin = test::readFile(folder / "show.BIN");
    EXPECT_EQ(bin.size(), static_cast<std::size_t>(FrameRateReduction::keptFrames(30.0f, frameCount) *
                                                   settings.geometry.frameBytes));
    EXPECT_TRUE(bin == expectedBin(whole.toSourceRegion()));
    EXPECT_EQ(test::readFile(folder / "show.mp3").size(), std::string("new sound").size());
    EXPECT_EQ(folder.names(), (std::set<std::string>{"clip.avi", "show.BIN", "show.mp3"}));
    EXPECT_EQ(ui.lastDone, FrameRateReduction::keptFrames(30.0f, frameCount));
    EXPECT_EQ(ui.lastTotal, ui.lastDone);
    // The front end hears where the new file is, for the type it was made for, before "Finished.".
    ASSERT_EQ(ui.ready.size(), 1u);
    EXPECT_EQ(ui.ready[0].bin, folder / "show.BIN");
    EXPECT_EQ(ui.ready[0].deviceType, settings.deviceType);
    EXPECT_EQ(ui.ready[0].messagesBefore, 0u);

    // ffmpeg wrote a temporary file in the output folder, not the final name.
    ASSERT_GE(runner.argv.size(), 8u);
    EXPECT_EQ(runner.argv[2], video.string());
    EXPECT_EQ(fs::path(runner.argv.back()).parent_path(), folder.path());
    EXPECT_NE(runner.argv.back(), (folder / "show.mp3").string());
}

TEST_F(DecodeJobTest, FailuresReportAndLeaveEarlierFilesUntouched) {
    struct Case {
        std::string what;
        std::function<void(DecodeJobTest&)> arrange;
        DecodeOutcome outcome;
        std::vector<std::string> ends; // captions and messages
    };
    const std::vector<Case> cases = {
        {"no file chosen",
         [](DecodeJobTest& t) { t.ui.source.reset(); },
         DecodeOutcome::NoFileChosen,
         {"[Decode Video]"}},
        {"options closed without a mode",
         [](DecodeJobTest& t) { t.ui.mode.reset(); },
         DecodeOutcome::OptionsCancelled,
         {"[Decode Video]", "Cancle decoding!"}},
        {"not a video",
         [](DecodeJobTest& t) { t.ui.source = t.folder / "show.mp3"; },
         DecodeOutcome::OpenFailed,
         {"[Decode Video]", "Failed to open the video!\nthe file is no video FFmpeg can read"}},
        {"a geometry no type has",
         [](DecodeJobTest& t) { t.settings.geometry = DeviceGeometry{}; },
         DecodeOutcome::DecodeFailed,
         {"[Decode Video]",
          "Failed to decode the video!\nFrameEncoder: the geometry is not one a device type can have"}},
        {"output folder missing",
         [](DecodeJobTest& t) { t.settings.outputFolder = t.folder / "gone"; },
         DecodeOutcome::OutputFailed,
         {"[Decode Video]", "Failed to create the output file!\n" + (folder / "gone").string() +
                                ": No such file or directory"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeEarlierOutputs();
        ui = FakeUi();
        ui.source = video;
        settings.outputFolder.reset();
        settings.geometry = *geometryForType(settings.deviceType);
        c.arrange(*this);
        EXPECT_EQ(run(), c.outcome);
        EXPECT_EQ(ui.ends, c.ends);
        EXPECT_TRUE(ui.ready.empty());
        EXPECT_EQ(control.state.load(), DecodeState::idle);
        expectEarlierOutputsUntouched();
    }
}

TEST_F(DecodeJobTest, TinyVideosAndSmallCirclesAtAnEdgeDecode) {
    struct Case {
        cv::Size size;
        std::optional<Region> region; // nullopt: the default circle
    };
    const Case cases[] = {
        {{1, 1}, std::nullopt},   {{3, 2}, std::nullopt},      {{8, 8}, std::nullopt},
        {{2, 100}, std::nullopt}, {{96, 64}, Region{0, 0, 3}}, {{96, 64}, Region{95, 63, 2}},
    };
    settings.audio = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size);
        const auto tiny = folder / "tiny.avi";
        ASSERT_TRUE(writeScaledClip(tiny, c.size));
        ui = FakeUi();
        ui.source = tiny;
        settings.region = c.region;
        EXPECT_EQ(run(), DecodeOutcome::Finished);
        EXPECT_EQ(ui.messages, std::vector<std::string>{std::string(decode_text::finished)});
        EXPECT_EQ(fs::file_size(folder / "show.BIN"),
                  3u * static_cast<std::uintmax_t>(settings.geometry.frameBytes));
    }
}

TEST_F(DecodeJobTest, CancellingRemovesTheTemporariesAndStopsFfmpeg) {
    struct Case {
        std::string when;
        std::function<void(DecodeJobTest&)> arrange;
    };
    const std::vector<Case> cases = {
        {"before the first frame", [](DecodeJobTest& t) { t.runner.onStart = [&t] { t.control.cancel(); }; }},
        {"halfway",
         [](DecodeJobTest& t) {
             t.ui.onProgress = [&t](std::int64_t done) {
                 if (done == 3) {
                     t.control.cancel();
                 }
             };
         }},
        {"while waiting for the sound",
         [](DecodeJobTest& t) { t.runner.onWait = [&t] { t.control.cancel(); }; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        writeEarlierOutputs();
        ui = FakeUi();
        ui.source = video;
        runner = FakeRunner();
        runner.behaviour = FakeRunner::Behaviour::RunsUntilStopped;
        c.arrange(*this);
        EXPECT_EQ(run(), DecodeOutcome::Cancelled);
        EXPECT_EQ(ui.ends, (std::vector<std::string>{"[Decode Video]", "Cancle the decoding!"}));
        EXPECT_EQ(control.state.load(), DecodeState::idle);
        EXPECT_TRUE(runner.stopped);
        expectEarlierOutputsUntouched();
    }
}

TEST_F(DecodeJobTest, AQuietStopEndsTheJobSilentlyAndLeavesTheButtonAlone) {
    writeEarlierOutputs();
    ui.onProgress = [this](std::int64_t done) {
        if (done == 2) {
            control.stopQuietly();
        }
    };
    EXPECT_EQ(run(), DecodeOutcome::EndedSilently);
    EXPECT_TRUE(ui.ends.empty());
    EXPECT_EQ(control.state.load(), DecodeState::decoding);
    expectEarlierOutputsUntouched();
}

TEST_F(DecodeJobTest, AStopWhileTheRegionIsChosenEndsTheJobWhateverTheStateSays) {
    // The stop is a request of its own: the state still says the region is being chosen.
    struct Case {
        std::string what;
        void (DecodeControl::*stop)();
        DecodeOutcome outcome;
        std::vector<std::string> ends;
        DecodeState after;
    };
    const Case cases[] = {
        {"a cancel",
         &DecodeControl::cancel,
         DecodeOutcome::Cancelled,
         {"[Decode Video]", "Cancle the decoding!"},
         DecodeState::idle},
        {"a quiet stop",
         &DecodeControl::stopQuietly,
         DecodeOutcome::EndedSilently,
         {},
         DecodeState::selectingRegion},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeEarlierOutputs();
        ui = FakeUi();
        ui.source = video;
        runner = FakeRunner();
        runner.behaviour = FakeRunner::Behaviour::RunsUntilStopped;
        ui.onPreview = [&](int previews, std::vector<PreviewMouseEvent>&) {
            if (previews == 3) {
                (control.*c.stop)();
            }
            if (previews == 50) {
                control.state = DecodeState::decoding; // a job blind to the stop ends all the same
            }
        };
        EXPECT_EQ(run(DecodeState::selectingRegion), c.outcome);
        EXPECT_EQ(static_cast<int>(ui.previewSizes.size()), 3);
        EXPECT_EQ(ui.ends, c.ends);
        EXPECT_EQ(control.state.load(), c.after);
        EXPECT_TRUE(runner.stopped) << "ffmpeg was left running";
        expectEarlierOutputsUntouched();
    }
}

// The real process runner on a stand-in for ffmpeg that ignores SIGTERM; says when the job waits for it.
class ScriptRunner final : public ProcessRunner {
public:
    explicit ScriptRunner(fs::path script) : script_(std::move(script)) {}
    std::atomic<bool> waiting{false};

    std::unique_ptr<ChildProcess> start(const std::vector<std::string>& argv, std::string& error) override {
        auto command = argv;
        command.front() = script_.string();
        auto child = posix_.start(command, error);
        return child ? std::make_unique<Watched>(std::move(child), waiting) : nullptr;
    }

private:
    class Watched final : public ChildProcess {
    public:
        Watched(std::unique_ptr<ChildProcess> child, std::atomic<bool>& waiting)
            : child_(std::move(child)), waiting_(waiting) {}
        std::optional<ProcessStatus> waitFor(std::chrono::milliseconds limit) override {
            waiting_ = true;
            return child_->waitFor(limit);
        }
        void stop() override { child_->stop(); }

    private:
        std::unique_ptr<ChildProcess> child_;
        std::atomic<bool>& waiting_;
    };

    fs::path script_;
    PosixProcessRunner posix_;
};

TEST_F(DecodeJobTest, ACancelFromAnotherThreadStopsTheJobWithinASecondInEveryPhase) {
    // What a window's close does: a cancel from its own thread, then it waits for the job.
    const cv::Size longSize{320, 240};
    test::TempDir aside; // what is not the job's: its folder must hold only the clip and earlier outputs
    const auto longVideo = aside / "long.avi";
    ASSERT_TRUE(test::writeMjpgVideo(longVideo, 900, 30.0, longSize,
                                     [&](int i) { return test::movingPicture(longSize, i); }));
    ASSERT_TRUE(test::addSilentSound(longVideo));
    const auto ffmpegPid = aside / "ffmpeg.pid";
    const auto script = aside / "ffmpeg-ignoring-sigterm";
    test::writeFile(script,
                    "#!/bin/sh\necho $$ > '" + ffmpegPid.string() + "'\ntrap '' TERM\nexec sleep 600\n");
    fs::permissions(script, fs::perms::owner_all);

    settings.outputFolder = folder.path(); // the long video's outputs too
    enum class Phase { Preview, Decoding, WaitingForFfmpeg };
    for (const auto phase : {Phase::Preview, Phase::Decoding, Phase::WaitingForFfmpeg}) {
        SCOPED_TRACE(static_cast<int>(phase));
        writeEarlierOutputs();
        fs::remove(ffmpegPid);
        ScriptRunner ffmpeg(script);
        settings.processRunner = &ffmpeg;
        ui = FakeUi();
        ui.source = phase == Phase::Decoding ? longVideo : video;
        std::atomic<int> previews{0}, written{0};
        ui.onPreview = [&](int shown, std::vector<PreviewMouseEvent>&) { previews = shown; };
        ui.onProgress = [&](std::int64_t done) { written = static_cast<int>(done); };
        control.clearStop();
        control.state = phase == Phase::Preview ? DecodeState::selectingRegion : DecodeState::decoding;

        std::optional<DecodeOutcome> outcome;
        std::thread job([&] { outcome = runDecodeJob(control, settings, ui); });
        const auto reached = [&] {
            switch (phase) {
            case Phase::Preview:
                return previews.load() >= 3;
            case Phase::Decoding:
                return written.load() >= 2;
            default:
                return ffmpeg.waiting.load();
            }
        };
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (!reached() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(1ms);
        }
        const bool wasReached = reached();
        const auto stopped = std::chrono::steady_clock::now();
        control.cancel();
        job.join();
        const auto took = std::chrono::steady_clock::now() - stopped;
        ASSERT_TRUE(wasReached);

        EXPECT_LT(took, 1500ms) // inside the window's 2 s close, with room for a loaded machine
            << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
        EXPECT_EQ(outcome, DecodeOutcome::Cancelled);
        EXPECT_EQ(ui.messages, std::vector<std::string>{std::string(decode_text::cancelled)});
        expectEarlierOutputsUntouched();
        if (phase != Phase::Preview) {
            const auto pidText = test::readFileText(ffmpegPid);
            ASSERT_FALSE(pidText.empty());
            EXPECT_NE(::kill(std::stoi(pidText), 0), 0) << "ffmpeg is still running";
        }
    }
}

TEST(DecodeButton, EachPressMovesTheStateAndSetsItsCaption) {
    struct Case {
        DecodeState before;
        DecodeStop stopBefore;
        DecodeState after;
        std::string caption;
        bool startsJob;
        DecodeStop stopAfter;
    };
    const Case cases[] = {
        {DecodeState::idle, DecodeStop::none, DecodeState::selectingRegion, "Start decoding", true,
         DecodeStop::none},
        // The last job's cancel is not the new one's.
        {DecodeState::idle, DecodeStop::cancel, DecodeState::selectingRegion, "Start decoding", true,
         DecodeStop::none},
        {DecodeState::selectingRegion, DecodeStop::none, DecodeState::decoding, "Stop decoding", false,
         DecodeStop::none},
        {DecodeState::decoding, DecodeStop::none, DecodeState::idle, "Decode Video", false,
         DecodeStop::cancel},
        // After a quiet stop the state is the front end's: the press goes on from it.
        {DecodeState::decoding, DecodeStop::quiet, DecodeState::idle, "Decode Video", false,
         DecodeStop::cancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.before));
        SCOPED_TRACE(static_cast<int>(c.stopBefore));
        DecodeControl control;
        control.state = c.before;
        if (c.stopBefore == DecodeStop::cancel) {
            control.cancel();
        } else if (c.stopBefore == DecodeStop::quiet) {
            control.stopQuietly();
        }
        const auto press = pressDecodeButton(control);
        EXPECT_EQ(control.state.load(), c.after);
        EXPECT_EQ(press.newState, c.after);
        EXPECT_EQ(press.caption, c.caption);
        EXPECT_EQ(press.startsJob, c.startsJob);
        EXPECT_EQ(control.stopRequest(), c.stopAfter);
    }
}

TEST_F(DecodeJobTest, WithoutFfmpegTheBinIsMadeAlone) {
    for (const auto behaviour : {FakeRunner::Behaviour::Missing, FakeRunner::Behaviour::Fails}) {
        fs::remove(folder / "show.BIN");
        ui = FakeUi();
        ui.source = video;
        runner.behaviour = behaviour;
        EXPECT_EQ(run(), DecodeOutcome::Finished);
        EXPECT_EQ(ui.messages, std::vector<std::string>{std::string(decode_text::finished)});
        EXPECT_EQ(ui.audioMissing.size(), 1u);
        EXPECT_EQ(folder.names(), (std::set<std::string>{"clip.avi", "show.BIN"}));
    }
}

TEST_F(DecodeJobTest, TheSoundIsMadeWhileTheRegionIsChosen) {
    bool ffmpegRanDuringThePreview = false;
    ui.onPreview = [&](int previews, std::vector<PreviewMouseEvent>&) {
        ffmpegRanDuringThePreview = ffmpegRanDuringThePreview || !runner.argv.empty();
        if (previews == 3) {
            control.state = DecodeState::decoding;
        }
    };
    EXPECT_EQ(run(DecodeState::selectingRegion), DecodeOutcome::Finished);
    EXPECT_TRUE(ffmpegRanDuringThePreview);
    EXPECT_EQ(folder.names(), (std::set<std::string>{"clip.avi", "show.BIN", "show.mp3"}));
}

TEST_F(DecodeJobTest, AFileThatIsNoVideoGetsOnlyItsOwnMessageWhateverFfmpegDoes) {
    // Whatever ffmpeg would do, a file that is no video gets only the message that says so, no
    // ffmpeg is left running and no file of its is left.
    for (const auto behaviour : {FakeRunner::Behaviour::Writes, FakeRunner::Behaviour::Missing,
                                 FakeRunner::Behaviour::RunsUntilStopped}) {
        SCOPED_TRACE(static_cast<int>(behaviour));
        for (const DecodeState startState : {DecodeState::selectingRegion, DecodeState::decoding}) {
            SCOPED_TRACE(static_cast<int>(startState));
            writeEarlierOutputs();
            ui = FakeUi();
            ui.source = folder / "show.mp3";
            runner = FakeRunner();
            runner.behaviour = behaviour;
            EXPECT_EQ(run(startState), DecodeOutcome::OpenFailed);
            EXPECT_EQ(ui.ends, (std::vector<std::string>{
                                   "[Decode Video]",
                                   "Failed to open the video!\nthe file is no video FFmpeg can read"}));
            EXPECT_TRUE(ui.audioMissing.empty());
            const bool started = !runner.argv.empty() && behaviour != FakeRunner::Behaviour::Missing;
            EXPECT_TRUE(!started || runner.stopped) << "ffmpeg was left running";
            expectEarlierOutputsUntouched();
        }
    }
}

TEST_F(DecodeJobTest, WithoutANewSoundTheEarlierOneIsKeptAsideAndNotPairedWithTheNewBin) {
    struct Case {
        std::string what;
        bool audio;
        FakeRunner::Behaviour ffmpeg;
        bool backupTaken; // show.mp3.bak exists already
    };
    const Case cases[] = {
        {"no audio asked", false, FakeRunner::Behaviour::Writes, false},
        {"ffmpeg missing", true, FakeRunner::Behaviour::Missing, false},
        {"ffmpeg failing", true, FakeRunner::Behaviour::Fails, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& name : folder.names()) {
            if (name != "clip.avi") {
                fs::remove(folder / name);
            }
        }
        writeEarlierOutputs();
        std::set<std::string> expectedNames{"clip.avi", "show.BIN"};
        if (c.backupTaken) {
            test::writeFile(folder / "show.mp3.bak", "older sound");
            expectedNames.insert("show.mp3.bak");
        }
        const std::string keptAs = c.backupTaken ? "show.mp3.bak2" : "show.mp3.bak";
        expectedNames.insert(keptAs);
        ui = FakeUi();
        ui.source = video;
        runner = FakeRunner();
        runner.behaviour = c.ffmpeg;
        settings.audio = c.audio;

        EXPECT_EQ(run(), DecodeOutcome::Finished);
        EXPECT_EQ(ui.messages, std::vector<std::string>{std::string(decode_text::finished)});
        EXPECT_EQ(folder.names(), expectedNames);
        EXPECT_EQ(test::readFileText(folder / keptAs), "earlier sound");
        EXPECT_GT(test::readFile(folder / "show.BIN").size(), std::string("earlier frames").size());
        if (c.backupTaken) {
            EXPECT_EQ(test::readFileText(folder / "show.mp3.bak"), "older sound");
        }
        ASSERT_EQ(ui.keptAside.size(), 1u);
        EXPECT_EQ(ui.keptAside[0].first, folder / "show.mp3");
        EXPECT_EQ(ui.keptAside[0].second, folder / keptAs);
    }
    EXPECT_EQ(
        earlierAudioCompanionKeptText(folder / "show.mp3", folder / "show.mp3.bak"),
        "show.mp3 was made with an earlier video: it is kept as show.mp3.bak, so that no upload sends it "
        "with the new show.BIN.");
}

TEST_F(DecodeJobTest, PreviewLoopsTheVideoAndDecodesTheCircleTheMouseChose) {
    // Drag the centre, shrink the circle twice, then press the button again well after the video
    // ended once, so the preview has started over.
    const std::vector<PreviewMouseEvent> gestures = {
        {mouse_event::leftButtonDown, 90, 70}, {mouse_event::move, 110, 60},
        {mouse_event::leftButtonUp, 120, 65},  {mouse_event::wheel, 0, 0, -120},
        {mouse_event::wheel, 0, 0, -120},
    };
    const int switchAt = frameCount + 5;
    ui.onPreview = [&](int previews, std::vector<PreviewMouseEvent>& events) {
        if (previews == 2) {
            events = gestures;
        }
        if (previews == switchAt) {
            control.state = DecodeState::decoding;
        }
    };
    settings.audio = false;
    EXPECT_EQ(run(DecodeState::selectingRegion), DecodeOutcome::Finished);
    EXPECT_EQ(static_cast<int>(ui.previewSizes.size()), switchAt);
    EXPECT_EQ(ui.previewSizes.front(), ui.canvas);
    EXPECT_TRUE(ui.previewHadRed);

    RegionSelection chosen;
    chosen.reset(size, ui.canvas);
    for (const auto& g : gestures) {
        chosen.onMouse(g.event, g.x, g.y, g.wheelDelta);
    }
    const Region region = chosen.toSourceRegion();
    RegionSelection untouched;
    untouched.reset(size, ui.canvas);
    ASSERT_NE(region, untouched.toSourceRegion());
    EXPECT_TRUE(test::readFile(folder / "show.BIN") == expectedBin(region));
}

} // namespace
} // namespace talveros
