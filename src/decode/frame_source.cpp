#include "decode/frame_source.h"

#include "decode/decoder_threads.h"
#include "decode/processor_count.h"

#include <algorithm>
#include <cmath>
#include <system_error>

namespace talveros {

int readerThreads(cv::Size frameSize, int processors, std::size_t budget) {
    const std::size_t pictureBytes = 3 * static_cast<std::size_t>(std::max(frameSize.width, 1)) *
                                     static_cast<std::size_t>(std::max(frameSize.height, 1));
    const auto fit = static_cast<int>(std::min<std::size_t>(budget / pictureBytes, 1024));
    return std::clamp(fit, 1, std::max(processors, 1));
}

VideoFileSource::VideoFileSource(const std::filesystem::path& path, int share) {
    const MediaLibrary* media = mediaLibrary();
    if (!media) {
        return;
    }
    capture_ = media->newCapture();
    std::error_code error;
    const auto absolute = std::filesystem::absolute(path, error);
    const std::string name = error ? path.string() : absolute.string();
    share = std::max(share, 1);
    const int processors = std::max(allowedProcessors() / share, 1);
    const std::size_t budget = readerPicturesBudget / static_cast<std::size_t>(share);
    // The decoder's threads are chosen as it opens, once its frame size is known.
    const DecoderThreadChoice choice(
        [processors, budget](cv::Size size) { return readerThreads(size, processors, budget); });
    try {
        capture_->open(name);
    } catch (const cv::Exception&) {
        capture_->release();
    }
}

cv::Size VideoFileSource::frameSize() const {
    if (!capture_) {
        return {};
    }
    return {static_cast<int>(capture_->frameWidth()), static_cast<int>(capture_->frameHeight())};
}

float VideoFileSource::frameRate() const {
    return capture_ ? static_cast<float>(capture_->frameRate()) : 0.0f;
}

std::int64_t VideoFileSource::frameCount() const {
    const double count = capture_ ? capture_->frameCount() : 0.0;
    return std::isfinite(count) && count > 0 ? static_cast<std::int64_t>(count) : 0;
}

} // namespace talveros
