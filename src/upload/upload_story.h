#pragma once
// The story of an upload as it runs: which file of the batch goes, how many bytes of the whole batch
// have gone, and about how long the rest will take at the rate of the last few seconds. Both front
// ends tell it (the window's status row, the terminal's progress bar); the times come from the
// caller, so the arithmetic is tested without waiting.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace talveros {

using UploadClock = std::chrono::steady_clock;

// The rate of a transfer over its recent past: what went in the last `span`, so a link that slows
// down or speeds up shows in the estimate within seconds, not after the whole batch's average has
// caught up.
class RecentRate {
public:
    static constexpr std::chrono::milliseconds span{5000};
    // Less than this since the transfer began tells nothing yet: no rate, no estimate.
    static constexpr std::chrono::milliseconds firstEstimate{1000};

    // The transfer starts at `now` with nothing sent.
    void start(UploadClock::time_point now);
    // `total` bytes have gone so far (never fewer than at the last call).
    void add(UploadClock::time_point now, std::int64_t total);
    // Bytes per second over the recent span, up to `now`; nullopt in the first second or before start.
    std::optional<double> bytesPerSecond(UploadClock::time_point now) const;

private:
    struct Sample {
        UploadClock::time_point at;
        std::int64_t total;
    };
    std::optional<UploadClock::time_point> started_;
    std::deque<Sample> samples_; // oldest first; the oldest may lie before the span, as its base
};

// The time left shown to a user: whole seconds under 10 s, 5 s steps under a minute, half minutes
// under 10 min, minutes under an hour, 5 min steps beyond. Never less than one second.
std::chrono::seconds roundedTimeLeft(double seconds);

// The rounded time `remaining` bytes take at `rate`; nullopt without a rate, or when nothing moves.
std::optional<std::chrono::seconds> timeLeft(std::int64_t remaining, std::optional<double> rate);

// One batch of files: begin() with their sizes, fileStarted() as each starts, progress() for every
// part that goes (the file, then its sound companion, which adds its bytes to the batch's total).
class UploadStory {
public:
    struct Snapshot {
        std::size_t fileNumber = 0; // 1 for the first file; 0 before any has started
        std::size_t fileCount = 0;
        std::int64_t sentBytes = 0;
        std::int64_t totalBytes = 0;
        std::optional<std::chrono::seconds> timeLeft; // rounded; see RecentRate

        friend bool operator==(const Snapshot&, const Snapshot&) = default;
    };

    void begin(std::vector<std::int64_t> sizes, UploadClock::time_point now);
    // The files' sizes as they are on disk now (0 for one that cannot be looked at).
    static std::vector<std::int64_t> sizesOf(const std::vector<std::string>& paths);

    void fileStarted(std::size_t index, UploadClock::time_point now);
    // `sent` of `total` bytes of the part under way; sent 0 starts a part.
    void progress(std::int64_t sent, std::int64_t total, UploadClock::time_point now);

    Snapshot snapshot(UploadClock::time_point now) const;

private:
    std::vector<std::int64_t> sizes_;
    std::optional<std::size_t> file_;
    int partsOfFile_ = 0;
    std::int64_t totalBytes_ = 0;
    std::int64_t doneBytes_ = 0; // of the parts that have ended
    std::int64_t partSent_ = 0;
    std::int64_t partTotal_ = 0;
    RecentRate rate_;
};

} // namespace talveros
