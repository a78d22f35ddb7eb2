#include "decode/region_selection.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace talveros {

bool RegionSelection::fit(cv::Size source, cv::Size canvas) {
    const int ws = source.width, hs = source.height;
    const int wc = canvas.width, hc = canvas.height;
    if (ws <= 0 || hs <= 0 || wc <= 0 || hc <= 0) {
        return false;
    }
    const float widthRatio = static_cast<float>(ws) / static_cast<float>(wc);
    const float heightRatio = static_cast<float>(hs) / static_cast<float>(hc);
    if (widthRatio >= heightRatio) {
        previewScale_ = widthRatio;
        fittedWidth_ = wc;
        fittedHeight_ = static_cast<int>(static_cast<long long>(hs) * wc / ws);
        if (resetPending_) {
            circleRadius_ = wc >> 1;
            circleCentreX_ = wc >> 1;
            pictureOffsetX_ = 0;
            circleMaxRadius_ =
                static_cast<int>(0.5 * std::sqrt(double(wc) * wc + double(fittedHeight_) * fittedHeight_));
            pictureOffsetY_ = (hc - fittedHeight_) >> 1;
            circleCentreY_ = hc >> 1;
            resetPending_ = false;
        }
        fitsWidth_ = true;
    } else {
        previewScale_ = heightRatio;
        fittedHeight_ = hc;
        fittedWidth_ = static_cast<int>(static_cast<long long>(ws) * hc / hs);
        if (resetPending_) {
            circleRadius_ = hc >> 1;
            circleCentreY_ = hc >> 1;
            pictureOffsetY_ = 0;
            circleMaxRadius_ =
                static_cast<int>(0.5 * std::sqrt(double(fittedWidth_) * fittedWidth_ + double(hc) * hc));
            circleCentreX_ = wc >> 1;
            pictureOffsetX_ = (wc - fittedWidth_) >> 1;
            resetPending_ = false;
        }
        fitsWidth_ = false;
    }
    return true;
}

void RegionSelection::onMouse(int event, int x, int y, int wheelDelta) {
    switch (event) {
    case mouse_event::leftButtonDown:
        dragging_ = true;
        circleCentreX_ = x;
        circleCentreY_ = y;
        break;
    case mouse_event::move:
        if (dragging_) {
            circleCentreX_ = x;
            circleCentreY_ = y;
        }
        break;
    case mouse_event::leftButtonUp:
        if (dragging_) {
            dragging_ = false;
            circleCentreX_ = x;
            circleCentreY_ = y;
        }
        break;
    case mouse_event::wheel:
        if (wheelDelta > 0) {
            circleRadius_ = std::min(circleRadius_ + wheelStep, circleMaxRadius_);
        } else {
            circleRadius_ = std::max(circleRadius_ - wheelStep, minRadius);
        }
        break;
    default:
        break;
    }
}

Region RegionSelection::toSourceRegion() const {
    const auto toSource = [this](int canvasPixels) {
        return static_cast<int>(static_cast<float>(canvasPixels) * previewScale_);
    };
    return {toSource(circleCentreX_ - pictureOffsetX_), toSource(circleCentreY_ - pictureOffsetY_),
            toSource(circleRadius_)};
}

cv::Mat RegionSelection::renderPreview(const cv::Mat& sourceFrame, cv::Size canvas) {
    if (sourceFrame.empty() || !fit(sourceFrame.size(), canvas)) {
        return {};
    }
    cv::Mat picture = cv::Mat::zeros(canvas, CV_8UC3);
    if (fittedWidth_ > 0 && fittedHeight_ > 0) {
        cv::Mat resized;
        cv::resize(sourceFrame, resized, cv::Size(fittedWidth_, fittedHeight_), 0, 0, cv::INTER_LANCZOS4);
        if (resized.channels() == 3 && resized.depth() == CV_8U) {
            const int top = fitsWidth_ ? (canvas.height - fittedHeight_) >> 1 : 0;
            const int left = fitsWidth_ ? 0 : (canvas.width - fittedWidth_) >> 1;
            resized.copyTo(picture(cv::Rect(left, top, fittedWidth_, fittedHeight_)));
        }
    }
    cv::circle(picture, circleCentre(), std::max(circleRadius_, 0), cv::Scalar(0, 0, 255), 2, cv::LINE_8, 0);
    return picture;
}

} // namespace talveros
