#include "decode/frame_source.h"

#include "decode/frame_rate_reduction.h"
#include "decode/processor_count.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <deque>
#include <system_error>
#include <vector>

namespace talveros {

int readerThreads(cv::Size frameSize, int processors, std::size_t budget) {
    const std::size_t pictureBytes = 3 * static_cast<std::size_t>(std::max(frameSize.width, 1)) *
                                     static_cast<std::size_t>(std::max(frameSize.height, 1));
    const auto fit = static_cast<int>(std::min<std::size_t>(budget / pictureBytes, 1024));
    return std::clamp(fit, 1, std::clamp(processors, 1, readerThreadsAtMost));
}

int conversionThreads(int processors) {
    return std::clamp(processors, 1, 8);
}

std::string notAVideoFile(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return errno == ENOENT ? std::string() : std::strerror(errno);
    }
    if (S_ISREG(status.st_mode)) {
        return {};
    }
    if (S_ISDIR(status.st_mode)) {
        return "it is a folder, not a video file";
    }
    if (S_ISFIFO(status.st_mode)) {
        return "it is a named pipe (FIFO), not a video file";
    }
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) {
        return "it is a device, not a video file";
    }
    if (S_ISSOCK(status.st_mode)) {
        return "it is a socket, not a video file";
    }
    return "it is not a regular file";
}

VideoFileSource::VideoFileSource(const std::filesystem::path& path, int share, std::function<bool()> stop,
                                 std::size_t budget) {
    std::error_code error;
    const auto absolute = std::filesystem::absolute(path, error);
    const auto name = error ? path : absolute;
    openError_ = notAVideoFile(name);
    if (!openError_.empty()) {
        return;
    }
    const MediaLibrary* media = mediaLibrary();
    if (!media) {
        openError_ = "the video reader cannot be loaded";
        return;
    }
    reader_ = media->newVideoReader();
    share = std::max(share, 1);
    const int processors = std::max(allowedProcessors() / share, 1);
    budget /= static_cast<std::size_t>(share);
    VideoReaderOptions options;
    options.decoderThreads = [processors, budget](cv::Size size) {
        return readerThreads(size, processors, budget);
    };
    options.interrupted = std::move(stop);
    options.conversionThreads = conversionThreads(processors);
    opened_ = reader_->open(name.string(), options, openError_);
    if (opened_) {
        openError_.clear();
    }
}

const VideoFacts& VideoFileSource::facts() const {
    static const VideoFacts none;
    return reader_ ? reader_->facts() : none;
}

cv::Size VideoFileSource::frameSize() const {
    return opened_ ? facts().displaySize : cv::Size();
}

float VideoFileSource::frameRate() const {
    return opened_ ? static_cast<float>(facts().frameRate) : 0.0f;
}

std::int64_t VideoFileSource::frameCount() const {
    return opened_ ? std::max<std::int64_t>(facts().frameCount, 0) : 0;
}

bool VideoFileSource::retrieve(cv::Mat& frame) {
    if (!opened_) {
        return false;
    }
    try {
        return reader_->retrieve(frame);
    } catch (const cv::Exception&) {
        return false;
    }
}

void VideoFileSource::retrieveOnlyKept() {
    if (!reader_) {
        return;
    }
    // The reduction's choices, made once in order and remembered: the reader asks for positions a
    // few frames ahead of the one it is at, and the pipeline's own reduction makes the same choices.
    // Positions far behind the ones asked for are forgotten: a long video at a high nominal rate
    // would otherwise keep a choice for each of its positions.
    struct Plan {
        explicit Plan(float rate) : reduction(rate) {}
        FrameRateReduction reduction;
        std::deque<bool> kept;
        std::int64_t first = 0; // the position of kept.front()
    };
    auto plan = std::make_shared<Plan>(frameRate());
    reader_->setWanted([plan](std::int64_t position) {
        constexpr std::int64_t remembered = 4096;
        if (position < plan->first || position - plan->first > (std::int64_t{1} << 40)) {
            return true;
        }
        while (plan->first + static_cast<std::int64_t>(plan->kept.size()) <= position) {
            plan->kept.push_back(plan->reduction.keepNext());
        }
        while (position - plan->first > remembered) {
            plan->kept.pop_front();
            ++plan->first;
        }
        return static_cast<bool>(plan->kept[static_cast<std::size_t>(position - plan->first)]);
    });
}

} // namespace talveros
