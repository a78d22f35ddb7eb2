#include "decode/region_selection.h"

#include <gtest/gtest.h>

namespace talveros {
namespace {

TEST(RegionSelection, FitsAndPlacesTheDefaultCircle) {
    struct Case {
        cv::Size source, canvas;
        bool fitsWidth;
        float scale;
        cv::Size fitted;
        cv::Point offset, centre;
        int radius, maxRadius;
        Region region;
    };
    const Case cases[] = {
        {{1280, 720}, {640, 480}, true, 2.0f, {640, 360}, {0, 60}, {320, 240}, 320, 367, {640, 360, 640}},
        // A tall picture fills the height; the circle's diameter is the picture's height.
        {{480, 960}, {640, 480}, false, 2.0f, {240, 480}, {200, 0}, {320, 240}, 240, 268, {240, 480, 480}},
        // The encode-image default: the canvas is the picture itself.
        {{1920, 1080},
         {1920, 1080},
         true,
         1.0f,
         {1920, 1080},
         {0, 0},
         {960, 540},
         960,
         1101,
         {960, 540, 960}},
        {{101, 51}, {101, 51}, true, 1.0f, {101, 51}, {0, 0}, {50, 25}, 50, 56, {50, 25, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.source << " in " << c.canvas);
        RegionSelection selection;
        ASSERT_TRUE(selection.reset(c.source, c.canvas));
        EXPECT_EQ(selection.fitsWidth(), c.fitsWidth);
        EXPECT_FLOAT_EQ(selection.scale(), c.scale);
        EXPECT_EQ(selection.fittedSize(), c.fitted);
        EXPECT_EQ(selection.pictureOffset(), c.offset);
        EXPECT_EQ(selection.circleCentre(), c.centre);
        EXPECT_EQ(selection.circleRadius(), c.radius);
        EXPECT_EQ(selection.maxRadius(), c.maxRadius);
        EXPECT_EQ(selection.toSourceRegion(), c.region);
    }
}

TEST(RegionSelection, WheelLimits) {
    struct Case {
        cv::Size source, canvas;
        int downSteps; // wheel notches down from the default circle first
        int delta;     // then this one
        int expected;
    };
    const Case cases[] = {
        // 1280 x 720 in 646 x 480: default radius 323, maximum 370.
        {{1280, 720}, {646, 480}, 46, -120, 90}, // 93 -> 90
        {{1280, 720}, {646, 480}, 45, -1, 93},
        // 1280 x 720 in 640 x 480: default radius 320, maximum 367.
        {{1280, 720}, {640, 480}, 46, -120, 90}, // 90 -> 90
        {{1280, 720}, {640, 480}, 0, 0, 315},    // no delta counts as down
        {{1280, 720}, {640, 480}, 0, 120, 325},
        // 128 x 72 in 128 x 96: default radius 64, maximum 73, below 90.
        {{128, 72}, {128, 96}, 0, -120, 90},
        {{128, 72}, {128, 96}, 1, 120, 73}, // from 90 up to the maximum
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.canvas << " after " << c.downSteps << " down, delta " << c.delta);
        RegionSelection selection;
        ASSERT_TRUE(selection.reset(c.source, c.canvas));
        for (int i = 0; i < c.downSteps; ++i) {
            selection.onMouse(mouse_event::wheel, 0, 0, -120);
        }
        selection.onMouse(mouse_event::wheel, 0, 0, c.delta);
        EXPECT_EQ(selection.circleRadius(), c.expected);
    }

    // Wheel up from 365 with maximum 367 gives 367, and stays there.
    RegionSelection selection;
    ASSERT_TRUE(selection.reset({1280, 720}, {640, 480}));
    for (int i = 0; i < 9; ++i) {
        selection.onMouse(mouse_event::wheel, 0, 0, 120);
    }
    ASSERT_EQ(selection.circleRadius(), 365);
    selection.onMouse(mouse_event::wheel, 0, 0, 120);
    EXPECT_EQ(selection.circleRadius(), 367);
    selection.onMouse(mouse_event::wheel, 0, 0, 120);
    EXPECT_EQ(selection.circleRadius(), 367);
}

TEST(RegionSelection, DragRules) {
    RegionSelection selection;
    ASSERT_TRUE(selection.reset({1280, 720}, {640, 480}));
    const cv::Point start = selection.circleCentre();

    selection.onMouse(mouse_event::move, 10, 10);
    selection.onMouse(mouse_event::leftButtonUp, 11, 11);
    selection.onMouse(7, 12, 12); // a double click, say
    EXPECT_EQ(selection.circleCentre(), start);

    selection.onMouse(mouse_event::leftButtonDown, 100, 50);
    EXPECT_TRUE(selection.dragging());
    selection.onMouse(mouse_event::move, -30, 700); // outside the canvas is allowed
    EXPECT_EQ(selection.circleCentre(), cv::Point(-30, 700));
    selection.onMouse(mouse_event::leftButtonUp, 200, 100);
    EXPECT_FALSE(selection.dragging());
    EXPECT_EQ(selection.circleCentre(), cv::Point(200, 100));
    selection.onMouse(mouse_event::move, 300, 300);
    EXPECT_EQ(selection.circleCentre(), cv::Point(200, 100));
    EXPECT_EQ(selection.toSourceRegion(), (Region{400, 80, 640}));
}

TEST(RegionSelection, TheCircleSurvivesLaterFramesUntilTheNextReset) {
    RegionSelection selection;
    ASSERT_TRUE(selection.reset({1280, 720}, {640, 480}));
    selection.onMouse(mouse_event::leftButtonDown, 100, 100);
    selection.onMouse(mouse_event::wheel, 0, 0, -1);
    // The list grows: the scale and fitted size follow, the circle keeps its canvas coordinates.
    ASSERT_TRUE(selection.fit({1280, 720}, {800, 600}));
    EXPECT_FLOAT_EQ(selection.scale(), 1.6f);
    EXPECT_EQ(selection.fittedSize(), cv::Size(800, 450));
    EXPECT_EQ(selection.circleCentre(), cv::Point(100, 100));
    EXPECT_EQ(selection.circleRadius(), 315);
    // Single precision, truncated: (100 - 0) * 1.6, (100 - 60) * 1.6, 315 * 1.6.
    EXPECT_EQ(selection.toSourceRegion(), (Region{160, 64, 504}));

    selection.requestReset();
    ASSERT_TRUE(selection.fit({1280, 720}, {800, 600}));
    EXPECT_EQ(selection.circleCentre(), cv::Point(400, 300));
    EXPECT_EQ(selection.circleRadius(), 400);
    EXPECT_FALSE(selection.fit({0, 720}, {800, 600}));
    EXPECT_FALSE(selection.fit({1280, 720}, {800, 0}));
}

TEST(RegionSelection, PreviewShowsThePictureAndTheRedCircle) {
    cv::Mat source(720, 1280, CV_8UC3, cv::Scalar(0, 255, 0));
    RegionSelection selection;
    selection.requestReset();
    const cv::Mat canvas = selection.renderPreview(source, {640, 480});
    ASSERT_EQ(canvas.size(), cv::Size(640, 480));
    EXPECT_EQ(canvas.at<cv::Vec3b>(10, 320), cv::Vec3b(0, 0, 0));    // top margin
    EXPECT_EQ(canvas.at<cv::Vec3b>(240, 320), cv::Vec3b(0, 255, 0)); // the picture
    EXPECT_EQ(canvas.at<cv::Vec3b>(240, 1), cv::Vec3b(0, 0, 255));   // the circle's left edge
    EXPECT_TRUE(selection.renderPreview(cv::Mat(), {640, 480}).empty());
}

} // namespace
} // namespace talveros
