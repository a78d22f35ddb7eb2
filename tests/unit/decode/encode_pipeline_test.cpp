// The pipeline must give exactly the bytes of encoding the kept frames one after another.
#include "decode/encode_pipeline.h"
#include "decode_job_test_support.h"

#include <gtest/gtest.h>

#include <atomic>

namespace talveros {
namespace {

// Frames from memory; counts how many pictures were made, to show that skipped frames make none.
class MemoryFrames final : public FrameSource {
public:
    explicit MemoryFrames(std::vector<cv::Mat> frames) : frames_(std::move(frames)) {}
    bool grab() override { return ++position_ < static_cast<int>(frames_.size()); }
    bool retrieve(cv::Mat& frame) override {
        ++retrieved;
        frames_[static_cast<std::size_t>(position_)].copyTo(frame);
        // The first frame came before the pipeline; `written` is counted by the caller's write hook.
        mostInFlight = std::max(mostInFlight, 1 + retrieved - written.load());
        return true;
    }
    void release() override { released = true; }
    std::atomic<int> written{0};
    std::atomic<bool> released{false};
    int mostInFlight = 1;
    // The job reads the first frame itself before the pipeline starts.
    cv::Mat first() {
        position_ = 0;
        return frames_.front().clone();
    }
    int retrieved = 0;

private:
    std::vector<cv::Mat> frames_;
    int position_ = -1;
};

std::vector<cv::Mat> frames(const std::vector<cv::Size>& sizes) {
    std::vector<cv::Mat> out;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        out.push_back(test::movingPicture(sizes[i], static_cast<int>(i)));
    }
    return out;
}

// The single-threaded loop the pipeline must reproduce.
std::vector<std::uint8_t> sequentialBytes(const std::vector<cv::Mat>& source, float fps, std::uint8_t type,
                                          ColourMode mode, Region region) {
    FrameEncoder encoder(*geometryForType(type), type, mode, region);
    FrameRateReduction reduction(fps);
    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(encoder.geometry().frameBytes));
    for (const auto& picture : source) {
        if (reduction.keepNext()) {
            encoder.encodeFrame(picture, frame);
            out.insert(out.end(), frame.begin(), frame.end());
        }
    }
    return out;
}

struct Collected {
    EncodePipelineResult result;
    std::vector<std::uint8_t> bytes;
    int retrieved = 0;
    int mostInFlight = 0;
    bool released = false;                  // the source, by the pipeline
    std::vector<std::int64_t> allWrittenAt; // frames written when hooks.allWritten came
};

Collected runPipeline(const std::vector<cv::Mat>& source, float fps, const FrameEncoder& encoder, int threads,
                      std::function<bool(std::int64_t)> keepGoing = {}, std::int64_t failAtWrite = -1,
                      std::size_t budget = sourcePicturesBudget) {
    MemoryFrames memory(source);
    FrameRateReduction reduction(fps);
    const cv::Mat first = memory.first();
    reduction.keepNext();
    Collected collected;
    std::int64_t writes = 0;
    EncodePipelineHooks hooks;
    hooks.keepGoing = [&] { return !keepGoing || keepGoing(writes); };
    hooks.write = [&](std::span<const std::uint8_t> frame) {
        if (writes == failAtWrite) {
            return false;
        }
        ++writes;
        ++memory.written;
        collected.bytes.insert(collected.bytes.end(), frame.begin(), frame.end());
        return true;
    };
    hooks.allWritten = [&] { collected.allWrittenAt.push_back(writes); };
    collected.result = runEncodePipeline(memory, reduction, first, encoder, threads, hooks, budget);
    collected.retrieved = memory.retrieved;
    collected.mostInFlight = memory.mostInFlight;
    collected.released = memory.released;
    return collected;
}

TEST(EncodePipeline, GivesTheBytesOfTheSequentialLoop) {
    struct Case {
        std::uint8_t type;
        ColourMode mode;
        Region region; // reaching past the picture, so some polar pixels are never sampled
        std::vector<cv::Size> sizes;
        int threads;
    };
    const std::vector<cv::Size> steady(25, cv::Size(96, 64));
    std::vector<cv::Size> changing(12, cv::Size(96, 64));
    changing.insert(changing.end(), 8, cv::Size(64, 40));
    changing.insert(changing.end(), 6, cv::Size(96, 64));
    const Case cases[] = {
        {3, ColourMode::Colorful, {48, 32, 60}, steady, 1},
        {3, ColourMode::Common, {48, 32, 60}, steady, 4},
        {10, ColourMode::Highlight, {20, 50, 70}, steady, 3},
        {4, ColourMode::Colorful, {48, 32, 60}, changing, 3},
        {0, ColourMode::Highlight, {30, 20, 80}, changing, 5},
    };
    for (const auto& c : cases) {
        const auto source = frames(c.sizes);
        const FrameEncoder encoder(*geometryForType(c.type), c.type, c.mode, c.region);
        const auto expected = sequentialBytes(source, 30.0f, c.type, c.mode, c.region);
        const auto got = runPipeline(source, 30.0f, encoder, c.threads);
        EXPECT_EQ(got.result.end, EncodePipelineResult::End::Finished);
        EXPECT_EQ(got.result.framesWritten * encoder.geometry().frameBytes,
                  static_cast<std::int64_t>(expected.size()));
        EXPECT_TRUE(got.bytes == expected)
            << "type " << int(c.type) << ", " << c.threads << " threads, " << c.sizes.size() << " frames";
        // Only the kept frames after the first one are made into pictures.
        EXPECT_EQ(got.retrieved, got.result.framesWritten - 1);
        // The source goes once read; the writer says when the last frame is out.
        EXPECT_TRUE(got.released);
        EXPECT_EQ(got.allWrittenAt, std::vector<std::int64_t>{got.result.framesWritten});
    }
}

TEST(EncodePipeline, HowManyPicturesAreInFlightFollowsTheirBytes) {
    struct Case {
        int encoders;
        cv::Size size;
        std::size_t budget;
        std::size_t pictures;
    };
    const Case cases[] = {
        {6, {1920, 1080}, sourcePicturesBudget, 10}, // every encoder busy
        {6, {3840, 2160}, sourcePicturesBudget, 4},  // 100 MB
        {6, {7680, 4320}, sourcePicturesBudget, 2},  // never fewer than two
        {1, {64, 48}, sourcePicturesBudget, 5},        {3, {1280, 720}, sourcePicturesBudget, 7},
        {6, {3840, 2160}, std::size_t{256} << 20, 10}, {6, {0, 0}, sourcePicturesBudget, 10},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(picturesInFlight(c.encoders, c.size, c.budget), c.pictures) << c.encoders << " " << c.size;
    }
}

TEST(EncodePipeline, HoldsNoMorePicturesThanItsBudgetAndStillGivesTheSameBytes) {
    const auto source = frames(std::vector<cv::Size>(40, cv::Size(96, 64)));
    const FrameEncoder encoder(*geometryForType(4), 4, ColourMode::Common, {48, 32, 60});
    const auto expected = sequentialBytes(source, 30.0f, 4, ColourMode::Common, {48, 32, 60});
    const std::size_t picture = 96 * 64 * 3;
    for (const std::size_t pictures : {2u, 3u}) {
        const auto got = runPipeline(source, 30.0f, encoder, 6, {}, -1, pictures * picture);
        EXPECT_EQ(got.result.end, EncodePipelineResult::End::Finished);
        EXPECT_TRUE(got.bytes == expected) << pictures;
        EXPECT_LE(got.mostInFlight, static_cast<int>(pictures));
    }
    // The default budget holds one picture per encoder and four more.
    EXPECT_GT(runPipeline(source, 30.0f, encoder, 6).mostInFlight, 3);
}

TEST(EncodePipeline, StopsWhenAskedOrWhenWritingFails) {
    const auto source = frames(std::vector<cv::Size>(40, cv::Size(64, 48)));
    const FrameEncoder encoder(*geometryForType(6), 6, ColourMode::Common, {32, 24, 24});
    const auto frameBytes = static_cast<std::size_t>(encoder.geometry().frameBytes);

    const auto stoppedAtOnce = runPipeline(source, 24.0f, encoder, 3, [](std::int64_t) { return false; });
    EXPECT_EQ(stoppedAtOnce.result.end, EncodePipelineResult::End::Stopped);
    EXPECT_EQ(stoppedAtOnce.result.framesWritten, 0);
    EXPECT_TRUE(stoppedAtOnce.released);

    const auto stoppedHalfway =
        runPipeline(source, 24.0f, encoder, 3, [](std::int64_t written) { return written < 5; });
    EXPECT_EQ(stoppedHalfway.result.end, EncodePipelineResult::End::Stopped);
    EXPECT_GE(stoppedHalfway.result.framesWritten, 5);
    EXPECT_LT(stoppedHalfway.result.framesWritten, FrameRateReduction::keptFrames(24.0f, 40));
    // What was written before the stop is the start of the full file.
    const auto whole = sequentialBytes(source, 24.0f, 6, ColourMode::Common, {32, 24, 24});
    EXPECT_TRUE(std::equal(stoppedHalfway.bytes.begin(), stoppedHalfway.bytes.end(), whole.begin()));

    const auto failed = runPipeline(source, 24.0f, encoder, 2, {}, 3);
    EXPECT_EQ(failed.result.end, EncodePipelineResult::End::WriteFailed);
    EXPECT_EQ(failed.bytes.size(), 3 * frameBytes);
    // Only a run that wrote every frame says so: an unfinished file is never flushed to be kept.
    EXPECT_TRUE(stoppedAtOnce.allWrittenAt.empty());
    EXPECT_TRUE(stoppedHalfway.allWrittenAt.empty());
    EXPECT_TRUE(failed.allWrittenAt.empty());
}

} // namespace
} // namespace talveros
