// libtalveros_media.so: OpenCV's video reader and picture codecs behind the classes of
// media_library.h. Only the entry point is visible outside the library.
#include "decode/media_library.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

namespace talveros {
namespace {

class OpenCvCapture final : public MediaCapture {
public:
    bool open(const std::string& name) override { return capture_.open(name, cv::CAP_FFMPEG); }
    bool isOpened() const override { return capture_.isOpened(); }
    bool grab() override { return capture_.grab(); }
    bool retrieve(cv::Mat& frame) override { return capture_.retrieve(frame); }
    bool read(cv::Mat& frame) override { return capture_.read(frame); }
    void release() override { capture_.release(); }
    double frameWidth() const override { return capture_.get(cv::CAP_PROP_FRAME_WIDTH); }
    double frameHeight() const override { return capture_.get(cv::CAP_PROP_FRAME_HEIGHT); }
    double frameRate() const override { return capture_.get(cv::CAP_PROP_FPS); }
    double frameCount() const override { return capture_.get(cv::CAP_PROP_FRAME_COUNT); }

private:
    cv::VideoCapture capture_;
};

class OpenCvMedia final : public MediaLibrary {
public:
    std::unique_ptr<MediaCapture> newCapture() const override { return std::make_unique<OpenCvCapture>(); }
    cv::Mat readPicture(const std::string& path) const override { return cv::imread(path, cv::IMREAD_COLOR); }
    bool encodePicture(const std::string& extension, const cv::Mat& picture,
                       std::vector<std::uint8_t>& bytes) const override {
        return cv::imencode(extension, picture, bytes);
    }
};

} // namespace
} // namespace talveros

extern "C" __attribute__((visibility("default"))) const talveros::MediaLibrary*
talveros_media_library(int version) {
    static const talveros::OpenCvMedia media;
    return version == talveros::mediaLibraryVersion ? &media : nullptr;
}
