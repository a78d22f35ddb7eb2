// libtalveros_media.so: the video reader on FFmpeg's libraries, OpenCV's picture codecs and the tests'
// video writer, behind the classes of media_library.h. Only the entry point is visible outside.
#include "decode/ffmpeg_video_reader.h"
#include "decode/media_library.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include <utility>

namespace talveros {
namespace {

class OpenCvVideoWriter final : public MediaVideoWriter {
public:
    explicit OpenCvVideoWriter(cv::VideoWriter writer) : writer_(std::move(writer)) {}
    void write(const cv::Mat& picture) override { writer_.write(picture); }
    void release() override { writer_.release(); }

private:
    cv::VideoWriter writer_;
};

class Media final : public MediaLibrary {
public:
    std::unique_ptr<MediaVideoReader> newVideoReader() const override { return newFfmpegVideoReader(); }
    std::unique_ptr<MediaVideoWriter> newVideoWriter(const std::string& path, const char (&fourcc)[5],
                                                     double fps, cv::Size size) const override {
        cv::VideoWriter writer(path, cv::CAP_FFMPEG,
                               cv::VideoWriter::fourcc(fourcc[0], fourcc[1], fourcc[2], fourcc[3]), fps,
                               size);
        if (!writer.isOpened()) {
            return nullptr;
        }
        return std::make_unique<OpenCvVideoWriter>(std::move(writer));
    }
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
    static const talveros::Media media;
    return version == talveros::mediaLibraryVersion ? &media : nullptr;
}
