#pragma once
// Pictures for the decode tests: reproducible noise and a picture with recognisable shapes.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdint>

namespace talveros::test {

inline cv::Mat noisePicture(cv::Size size, std::uint64_t seed) {
    cv::Mat picture(size, CV_8UC3);
    cv::RNG rng(seed);
    rng.fill(picture, cv::RNG::UNIFORM, 0, 256);
    return picture;
}

// Quarters in red, green, blue and white, with a black cross through the middle.
inline cv::Mat quartersPicture(cv::Size size) {
    cv::Mat picture(size, CV_8UC3);
    const int w = size.width / 2, h = size.height / 2;
    picture(cv::Rect(0, 0, w, h)).setTo(cv::Scalar(0, 0, 255));
    picture(cv::Rect(w, 0, size.width - w, h)).setTo(cv::Scalar(0, 255, 0));
    picture(cv::Rect(0, h, w, size.height - h)).setTo(cv::Scalar(255, 0, 0));
    picture(cv::Rect(w, h, size.width - w, size.height - h)).setTo(cv::Scalar(255, 255, 255));
    cv::line(picture, {0, h}, {size.width, h}, cv::Scalar(0, 0, 0), 5);
    cv::line(picture, {w, 0}, {w, size.height}, cv::Scalar(0, 0, 0), 5);
    return picture;
}

} // namespace talveros::test
