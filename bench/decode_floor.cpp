// The floor of a decode job: read every frame of a video (grab) and make pictures of the frames a
// 12 fps .BIN keeps (retrieve), nothing more. bench/decode_job.sh compares talveros-cli decode to it.
#include "decode/frame_rate_reduction.h"

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: decode_floor VIDEO\n");
        return 2;
    }
    cv::VideoCapture capture(argv[1], cv::CAP_FFMPEG);
    if (!capture.isOpened()) {
        std::fprintf(stderr, "decode_floor: cannot open %s\n", argv[1]);
        return 1;
    }
    talveros::FrameRateReduction reduction(static_cast<float>(capture.get(cv::CAP_PROP_FPS)));
    cv::Mat frame;
    long kept = 0;
    long frames = 0;
    while (capture.grab()) {
        ++frames;
        if (reduction.keepNext() && capture.retrieve(frame)) {
            ++kept;
        }
    }
    std::printf("%ld frames read, %ld kept\n", frames, kept);
    return 0;
}
