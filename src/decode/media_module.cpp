// libtalveros_media.so: OpenCV's video reader and picture codecs behind the classes of
// media_library.h. Only the entry point and avcodec_open2 are visible outside the library.
#include "decode/media_library.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include <algorithm>
#include <cerrno>
#include <dlfcn.h>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace talveros {
namespace {

// The chooser asked for decoders opened on this thread (exchangeDecoderThreadChooser).
thread_local DecoderThreadChooser* threadChooser = nullptr;

void chooseDecoderThreads(AVCodecContext* context) {
    DecoderThreadChooser* chooser = threadChooser;
    if (!chooser || !context || context->codec_type != AVMEDIA_TYPE_VIDEO || context->width <= 0 ||
        context->height <= 0) {
        return;
    }
    const int threads = std::max(1, chooser->decoderThreads(cv::Size(context->width, context->height)));
    // 0 asks FFmpeg to choose; a choice never raises a count that was given.
    if (context->thread_count <= 0 || context->thread_count > threads) {
        context->thread_count = threads;
    }
}

class OpenCvVideoWriter final : public MediaVideoWriter {
public:
    explicit OpenCvVideoWriter(cv::VideoWriter writer) : writer_(std::move(writer)) {}
    void write(const cv::Mat& picture) override { writer_.write(picture); }
    void release() override { writer_.release(); }

private:
    cv::VideoWriter writer_;
};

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
    DecoderThreadChooser* exchangeDecoderThreadChooser(DecoderThreadChooser* chooser) const override {
        return std::exchange(threadChooser, chooser);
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
    static const talveros::OpenCvMedia media;
    return version == talveros::mediaLibraryVersion ? &media : nullptr;
}

// OpenCV's reader opens its decoder through this definition: inside this library's own lookup scope
// the library comes before FFmpeg, which OpenCV brings. It hands every call on to FFmpeg's own.
extern "C" __attribute__((visibility("default"))) int
avcodec_open2(AVCodecContext* context, const AVCodec* codec, AVDictionary** options) {
    using Open = int (*)(AVCodecContext*, const AVCodec*, AVDictionary**);
    static const auto next = reinterpret_cast<Open>(::dlsym(RTLD_NEXT, "avcodec_open2"));
    if (!next) {
        return AVERROR(ENOSYS);
    }
    talveros::chooseDecoderThreads(context);
    return next(context, codec, options);
}
