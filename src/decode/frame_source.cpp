#include "decode/frame_source.h"

#include <cmath>
#include <system_error>

namespace talveros {

VideoFileSource::VideoFileSource(const std::filesystem::path& path) {
    std::error_code error;
    const auto absolute = std::filesystem::absolute(path, error);
    try {
        capture_.open(error ? path.string() : absolute.string(), cv::CAP_FFMPEG);
    } catch (const cv::Exception&) {
        capture_.release();
    }
}

float VideoFileSource::frameRate() const {
    return static_cast<float>(capture_.get(cv::CAP_PROP_FPS));
}

std::int64_t VideoFileSource::frameCount() const {
    const double count = capture_.get(cv::CAP_PROP_FRAME_COUNT);
    return std::isfinite(count) && count > 0 ? static_cast<std::int64_t>(count) : 0;
}

} // namespace talveros
