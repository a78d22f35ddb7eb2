// libtalveros_pictures.so: OpenCV's picture codecs behind the class of media_library.h. Only the entry
// point is visible outside.
#include "decode/media_library.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace talveros {
namespace {

// The picture with its alpha channel, 8 bits a channel; empty when the file has no alpha channel.
cv::Mat withAlpha(const std::string& path) {
    cv::Mat picture = cv::imread(path, cv::IMREAD_UNCHANGED);
    if (picture.empty() || (picture.channels() != 2 && picture.channels() != 4)) {
        return {};
    }
    if (picture.depth() == CV_16U) {
        picture.convertTo(picture, CV_8U, 1.0 / 257.0);
    } else if (picture.depth() != CV_8U) {
        return {};
    }
    if (picture.channels() == 2) {
        // Grey and alpha: OpenCV has no conversion of its own for it.
        cv::Mat planes[2];
        cv::split(picture, planes);
        const cv::Mat bgra[4] = {planes[0], planes[0], planes[0], planes[1]};
        cv::merge(bgra, 4, picture);
    }
    return picture;
}

class Pictures final : public PictureCodecs {
public:
    cv::Mat readPicture(const std::string& path) const override {
        // IMREAD_COLOR drops the alpha channel (transparent parts would show whatever colour they
        // hold), so a file that has one is read as it is; the others keep IMREAD_COLOR's EXIF turn.
        cv::Mat picture = withAlpha(path);
        return picture.empty() ? cv::imread(path, cv::IMREAD_COLOR) : picture;
    }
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
