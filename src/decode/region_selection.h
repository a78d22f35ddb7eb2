#pragma once
// The arithmetic of choosing the circle a video is cut to: fitting the video into the preview canvas,
// the default circle, the mouse rules (drag the centre, wheel the radius) and the conversion from
// canvas pixels to source pixels. Plain maths so the preview and its tests share it.
//
// Typical use by a preview loop:
//     RegionSelection selection;               // a job starts with a reset pending
//     for each preview frame:
//         selection.fit(frame.size(), canvasSize);   // recomputes the scale; places the default
//                                                    // circle if a reset is pending
//         draw with renderPreview(frame, canvasSize) or the accessors
//     mouse callbacks: selection.onMouse(event, x, y, wheelDelta);
//     when decoding starts: Region region = selection.toSourceRegion();
#include "decode/frame_encoder.h"

#include <opencv2/core.hpp>

namespace talveros {

// Mouse event codes, the same numbers OpenCV's mouse callbacks use.
namespace mouse_event {
inline constexpr int move = 0;
inline constexpr int leftButtonDown = 1;
inline constexpr int leftButtonUp = 4;
inline constexpr int wheel = 10;
} // namespace mouse_event

class RegionSelection {
public:
    static constexpr int wheelStep = 5;  // radius change per wheel notch, in canvas pixels
    static constexpr int minRadius = 90; // the wheel never makes the circle smaller than this

    // Marks the next fit() as the first of a job: it places the default circle.
    void requestReset() { resetPending_ = true; }

    // A job's first fit: requestReset() then fit().
    bool reset(cv::Size source, cv::Size canvas) {
        requestReset();
        return fit(source, canvas);
    }

    // Fits a source frame of `source` into a canvas of `canvas` (both in pixels): recomputes the scale
    // and the fitted size every time, and the circle, its maximum and the margins only when a reset is
    // pending, so the user's changes survive from frame to frame. Returns false (and changes nothing)
    // when either size is empty.
    bool fit(cv::Size source, cv::Size canvas);

    // One mouse event in canvas pixels: left button down starts a drag and moves the centre; moves and
    // the release move it while dragging; the wheel grows the radius by 5 (up to maxRadius()) or shrinks
    // it by 5 (down to 90) depending on the sign of wheelDelta. Other events are ignored. The centre is
    // not kept inside the picture.
    void onMouse(int event, int x, int y, int wheelDelta = 0);

    // The circle in canvas pixels.
    cv::Point circleCentre() const { return {circleCentreX_, circleCentreY_}; }
    int circleRadius() const { return circleRadius_; }
    int maxRadius() const { return circleMaxRadius_; }
    bool dragging() const { return dragging_; }

    // The picture as fitted into the canvas: size, and its top-left corner (the margins).
    cv::Size fittedSize() const { return {fittedWidth_, fittedHeight_}; }
    cv::Point pictureOffset() const { return {pictureOffsetX_, pictureOffsetY_}; }
    bool fitsWidth() const { return fitsWidth_; }
    float scale() const { return previewScale_; } // source pixels per canvas pixel

    // The circle in source pixels, computed in single precision and truncated toward zero.
    Region toSourceRegion() const;

    // The preview picture for `sourceFrame` (8-bit, 3 channels): fit() with the canvas size, the frame
    // resized with Lanczos interpolation and centred on a black canvas, and the red circle (thickness 2)
    // on top. Returns an empty image when fit() refuses the sizes.
    cv::Mat renderPreview(const cv::Mat& sourceFrame, cv::Size canvas);

private:
    bool resetPending_ = true;
    bool dragging_ = false;
    bool fitsWidth_ = false;
    float previewScale_ = 0.0f;
    int fittedWidth_ = 0, fittedHeight_ = 0;
    int pictureOffsetX_ = 0, pictureOffsetY_ = 0;
    int circleCentreX_ = 0, circleCentreY_ = 0;
    int circleRadius_ = 0, circleMaxRadius_ = 0;
};

} // namespace talveros
