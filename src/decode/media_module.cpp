// libtalveros_media.so: the video reader and the tests' video writer on FFmpeg's libraries, behind the
// classes of media_library.h. Only the entry point is visible outside.
#include "decode/ffmpeg_video_reader.h"
#include "decode/ffmpeg_video_writer.h"
#include "decode/media_library.h"

namespace talveros {
namespace {

class Media final : public MediaLibrary {
public:
    std::unique_ptr<MediaVideoReader> newVideoReader() const override { return newFfmpegVideoReader(); }
    std::unique_ptr<MediaVideoWriter> newVideoWriter(const std::string& path, const char (&fourcc)[5],
                                                     double fps, cv::Size size) const override {
        return newFfmpegVideoWriter(path, fourcc, fps, size);
    }
};

} // namespace
} // namespace talveros

extern "C" __attribute__((visibility("default"))) const talveros::MediaLibrary*
talveros_media_library(int version) {
    static const talveros::Media media;
    return version == talveros::mediaLibraryVersion ? &media : nullptr;
}
