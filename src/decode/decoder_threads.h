#pragma once
// How many threads the video reader's decoder gets, chosen from the video's frame size while the
// reader opens the file, so that a file is opened once.
//
// OpenCV 4.6's FFmpeg reader has no option for the decoder's threads (ProcessorCountCap in
// processor_count.h explains what it does instead), and the frame size is known only once the file is
// open. While a DecoderThreadChoice lives, a video decoder that FFmpeg opens on the thread that made
// it (avcodec_open2, which this program interposes) gets at most choose(its frame size) threads;
// every other decoder, and every other thread, is left as it was.
#include <opencv2/core.hpp>

#include <functional>

namespace talveros {

class DecoderThreadChoice {
public:
    explicit DecoderThreadChoice(std::function<int(cv::Size frameSize)> choose);
    ~DecoderThreadChoice();
    DecoderThreadChoice(const DecoderThreadChoice&) = delete;
    DecoderThreadChoice& operator=(const DecoderThreadChoice&) = delete;

    // Whether a video decoder was opened under this choice (false where the reader's FFmpeg cannot be
    // reached this way, a build that links it statically for instance).
    bool applied() const { return applied_; }

private:
    friend struct DecoderThreadChoiceAccess;
    std::function<int(cv::Size)> choose_;
    bool applied_ = false;
    DecoderThreadChoice* previous_;
};

} // namespace talveros
