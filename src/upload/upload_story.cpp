#include "upload/upload_story.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numeric>
#include <system_error>

namespace talveros {

void RecentRate::start(UploadClock::time_point now) {
    started_ = now;
    samples_.clear();
    samples_.push_back({now, 0});
}

void RecentRate::add(UploadClock::time_point now, std::int64_t total) {
    if (!started_) {
        start(now);
    }
    samples_.push_back({now, total});
    // One sample at or before the span's start stays, as the base the span is measured from.
    while (samples_.size() > 2 && samples_[1].at <= now - span) {
        samples_.pop_front();
    }
}

std::optional<double> RecentRate::bytesPerSecond(UploadClock::time_point now) const {
    if (!started_ || now - *started_ < firstEstimate || samples_.empty()) {
        return std::nullopt;
    }
    // What had gone when the span began, between the samples on either side of that moment: time
    // that passed with nothing sent since the last sample counts, so a stalled link slows down.
    const UploadClock::time_point from = std::max(now - span, samples_.front().at);
    double base = static_cast<double>(samples_.front().total);
    for (std::size_t i = 0; i < samples_.size(); ++i) {
        if (samples_[i].at > from) {
            if (i > 0) {
                const Sample& before = samples_[i - 1];
                const Sample& after = samples_[i];
                const double part = std::chrono::duration<double>(from - before.at).count() /
                                    std::chrono::duration<double>(after.at - before.at).count();
                base = static_cast<double>(before.total) +
                       part * static_cast<double>(after.total - before.total);
            }
            break;
        }
        base = static_cast<double>(samples_[i].total);
    }
    const double seconds = std::chrono::duration<double>(now - from).count();
    if (seconds <= 0) {
        return std::nullopt;
    }
    return (static_cast<double>(samples_.back().total) - base) / seconds;
}

std::chrono::seconds roundedTimeLeft(double seconds) {
    const auto steps = [seconds](double step) {
        return std::chrono::seconds(static_cast<std::int64_t>(std::round(seconds / step) * step));
    };
    if (seconds < 9.5) {
        return std::max(std::chrono::seconds(1), steps(1));
    }
    if (seconds < 57.5) {
        return steps(5);
    }
    if (seconds < 585) {
        return steps(30);
    }
    if (seconds < 3570) {
        return steps(60);
    }
    return steps(300);
}

std::optional<std::chrono::seconds> timeLeft(std::int64_t remaining, std::optional<double> rate) {
    if (!rate || *rate <= 0 || remaining <= 0) {
        return std::nullopt;
    }
    return roundedTimeLeft(static_cast<double>(remaining) / *rate);
}

void UploadStory::begin(std::vector<std::int64_t> sizes, UploadClock::time_point now) {
    sizes_ = std::move(sizes);
    file_.reset();
    partsOfFile_ = 0;
    totalBytes_ = std::accumulate(sizes_.begin(), sizes_.end(), std::int64_t{0});
    doneBytes_ = 0;
    partSent_ = 0;
    partTotal_ = 0;
    rate_.start(now);
}

std::vector<std::int64_t> UploadStory::sizesOf(const std::vector<std::string>& paths) {
    std::vector<std::int64_t> sizes;
    sizes.reserve(paths.size());
    for (const std::string& path : paths) {
        std::error_code error;
        const auto size = std::filesystem::file_size(path, error);
        sizes.push_back(error ? 0 : static_cast<std::int64_t>(size));
    }
    return sizes;
}

void UploadStory::fileStarted(std::size_t index, UploadClock::time_point now) {
    doneBytes_ += partSent_;
    partSent_ = 0;
    partTotal_ = 0;
    file_ = index;
    partsOfFile_ = 0;
    rate_.add(now, doneBytes_);
}

void UploadStory::progress(std::int64_t sent, std::int64_t total, UploadClock::time_point now) {
    if (sent == 0) {
        doneBytes_ += partSent_;
        partSent_ = 0;
        partTotal_ = total;
        // The file itself was counted at begin() with its size then; a sound companion is news.
        if (++partsOfFile_ == 1 && file_ && *file_ < sizes_.size()) {
            totalBytes_ += total - sizes_[*file_];
        } else {
            totalBytes_ += total;
        }
    }
    partSent_ = std::clamp(sent, std::int64_t{0}, partTotal_);
    rate_.add(now, doneBytes_ + partSent_);
}

UploadStory::Snapshot UploadStory::snapshot(UploadClock::time_point now) const {
    Snapshot story;
    story.fileNumber = file_ ? *file_ + 1 : 0;
    story.fileCount = sizes_.size();
    story.sentBytes = doneBytes_ + partSent_;
    story.totalBytes = std::max(totalBytes_, story.sentBytes);
    story.timeLeft = timeLeft(story.totalBytes - story.sentBytes, rate_.bytesPerSecond(now));
    return story;
}

} // namespace talveros
