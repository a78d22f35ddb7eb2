// libtalveros_pictures.so: OpenCV's picture codecs behind the class of media_library.h. Only the entry
// point is visible outside.
#include "decode/media_library.h"

#include <opencv2/imgcodecs.hpp>

namespace talveros {
namespace {

class Pictures final : public PictureCodecs {
public:
    cv::Mat readPicture(const std::string& path) const override { return cv::imread(path, cv::IMREAD_COLOR); }
    bool encodePicture(const std::string& extension, const cv::Mat& picture,
                       std::vector<std::uint8_t>& bytes) const override {
        return cv::imencode(extension, picture, bytes);
    }
};

} // namespace
} // namespace talveros

extern "C" __attribute__((visibility("default"))) const talveros::PictureCodecs*
talveros_picture_codecs(int version) {
    static const talveros::Pictures pictures;
    return version == talveros::mediaLibraryVersion ? &pictures : nullptr;
}
