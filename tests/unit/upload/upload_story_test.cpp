#include "upload/upload_story.h"

#include <gtest/gtest.h>

namespace talveros {
namespace {

using std::chrono::seconds;

const UploadClock::time_point t0{};

UploadClock::time_point at(double secondsAfterStart) {
    return t0 + std::chrono::duration_cast<UploadClock::duration>(
                    std::chrono::duration<double>(secondsAfterStart));
}

TEST(UploadStory, TimeLeftIsRoundedToSteadySteps) {
    struct Case {
        double exact;
        seconds shown;
    };
    const Case cases[] = {
        {0.2, seconds(1)},     {1.4, seconds(1)},     {6.6, seconds(7)},     {9.4, seconds(9)},
        {9.6, seconds(10)},    {43, seconds(45)},     {57.4, seconds(55)},   {57.6, seconds(60)},
        {100, seconds(90)},    {136, seconds(150)},   {584, seconds(570)},   {586, seconds(600)},
        {1439, seconds(1440)}, {3569, seconds(3540)}, {3571, seconds(3600)}, {5000, seconds(5100)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(roundedTimeLeft(c.exact), c.shown) << c.exact << " s";
    }
}

// Progress of one transfer as (seconds since start, bytes so far) samples, then the estimate at
// `now` for what is left.
TEST(UploadStory, TimeLeftComesFromTheRecentRate) {
    struct Sample {
        double at;
        std::int64_t bytes;
    };
    struct Case {
        const char* what;
        std::vector<Sample> samples;
        double now;
        std::int64_t remaining;
        std::optional<seconds> left;
    };
    const Case cases[] = {
        {"nothing in the first second", {{0.5, 4'000'000}, {0.9, 8'000'000}}, 0.9, 80'000'000, std::nullopt},
        {"a steady 10 MB/s", {{1, 10'000'000}, {2, 20'000'000}}, 2, 100'000'000, seconds(10)},
        // 8 s at 10 MB/s, then 4 s at 1 MB/s: the whole average (7 MB/s) would say 6 s for 40 MB;
        // the last 5 s (1 s of the fast part and 4 s of the slow one, 14 MB) say 14 s.
        {"a link that slowed down",
         {{4, 40'000'000},
          {8, 80'000'000},
          {9, 81'000'000},
          {10, 82'000'000},
          {11, 83'000'000},
          {12, 84'000'000}},
         12,
         40'000'000,
         seconds(15)},
        // Slow first, fast for the last 5 s.
        {"a link that sped up",
         {{5, 5'000'000}, {6, 15'000'000}, {8, 35'000'000}, {10, 55'000'000}},
         10,
         100'000'000,
         seconds(10)},
        // Nothing has moved for 3 s of the last 5: the rate falls with the waiting.
        {"a stalled link", {{1, 10'000'000}, {7, 70'000'000}}, 10, 20'000'000, seconds(5)},
        {"nothing has moved for the whole span", {{1, 10'000'000}}, 9, 20'000'000, std::nullopt},
        {"nothing left", {{1, 10'000'000}, {2, 20'000'000}}, 2, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        RecentRate rate;
        rate.start(t0);
        for (const auto& sample : c.samples) {
            rate.add(at(sample.at), sample.bytes);
        }
        EXPECT_EQ(timeLeft(c.remaining, rate.bytesPerSecond(at(c.now))), c.left) << c.what;
    }
}

// A batch of three files (10, 20 and 30 MB), the second one with a 5 MB sound companion; each step
// and the story told after it.
TEST(UploadStory, FileOfTheBatchAndItsBytes) {
    UploadStory story;
    story.begin({10'000'000, 20'000'000, 30'000'000}, t0);
    using Snapshot = UploadStory::Snapshot;
    EXPECT_EQ(story.snapshot(t0), (Snapshot{0, 3, 0, 60'000'000, std::nullopt}));

    story.fileStarted(0, t0);
    story.progress(0, 10'000'000, t0);
    story.progress(5'000'000, 10'000'000, at(0.5));
    EXPECT_EQ(story.snapshot(at(0.5)), (Snapshot{1, 3, 5'000'000, 60'000'000, std::nullopt}));
    story.progress(10'000'000, 10'000'000, at(1));
    // 10 MB in the first second: 50 MB to go take 5 s.
    EXPECT_EQ(story.snapshot(at(1)), (Snapshot{1, 3, 10'000'000, 60'000'000, seconds(5)}));

    story.fileStarted(1, at(1));
    story.progress(0, 20'000'000, at(1));
    story.progress(20'000'000, 20'000'000, at(3));
    story.progress(0, 5'000'000, at(3)); // the companion: news for the total
    story.progress(5'000'000, 5'000'000, at(3.5));
    EXPECT_EQ(story.snapshot(at(3.5)), (Snapshot{2, 3, 35'000'000, 65'000'000, seconds(3)}));

    story.fileStarted(2, at(3.5));
    // The third file has grown since the batch began: it goes with its length now.
    story.progress(0, 31'000'000, at(3.5));
    story.progress(1'000'000, 31'000'000, at(3.6));
    EXPECT_EQ(story.snapshot(at(3.6)).fileNumber, 3u);
    EXPECT_EQ(story.snapshot(at(3.6)).sentBytes, 36'000'000);
    EXPECT_EQ(story.snapshot(at(3.6)).totalBytes, 66'000'000);
}

} // namespace
} // namespace talveros
