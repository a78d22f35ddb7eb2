#include "ui/qimage_from_mat.h"

namespace talveros::ui {

QImage qimageFromMat(const cv::Mat& picture) {
    if (picture.empty() || picture.depth() != CV_8U || picture.dims != 2) {
        return {};
    }
    QImage::Format format = QImage::Format_Invalid;
    switch (picture.channels()) {
    case 1:
        format = QImage::Format_Grayscale8;
        break;
    case 3:
        format = QImage::Format_BGR888;
        break;
    case 4:
        format = QImage::Format_RGB32; // blue, green, red, alpha in memory: RGB32's byte order here
        break;
    default:
        return {};
    }
    const QImage view(picture.data, picture.cols, picture.rows, static_cast<qsizetype>(picture.step[0]),
                      format);
    // convertToFormat copies into an image of its own; for RGB32 input it would share, so copy().
    return format == QImage::Format_RGB32 ? view.copy() : view.convertToFormat(QImage::Format_RGB32);
}

} // namespace talveros::ui
