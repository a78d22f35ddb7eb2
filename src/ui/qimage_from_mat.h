#pragma once
// OpenCV pictures into Qt ones: a deep copy, so the QImage outlives the cv::Mat it came from and can
// cross to the UI thread.
#include <QImage>

#include <opencv2/core.hpp>

namespace talveros::ui {

// An 8-bit picture (blue-green-red, grey, or blue-green-red-alpha whose alpha is ignored) as an
// opaque QImage::Format_RGB32 image of the same size, sharing nothing with `picture`. A null QImage
// for an empty picture or another pixel type.
QImage qimageFromMat(const cv::Mat& picture);

} // namespace talveros::ui
