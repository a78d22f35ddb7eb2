#pragma once
// How many threads the video reader's decoder gets, chosen from the video's frame size while the
// reader opens the file, so that a file is opened once.
//
// OpenCV 4.6's FFmpeg reader has no option for the decoder's threads (the thread property arrived in
// OpenCV 4.7): it gives the decoder one thread per online processor, and a decoding thread holds
// about two decoded frames, 23 MB at 4K. The frame size is known only once the file is open. While
// a DecoderThreadChoice lives, a video decoder that the media library's reader opens on the thread
// that made it gets at most choose(its frame size) threads; every other decoder, and every other
// thread, is left as it was. The choice is applied inside the media library (media_library.h), which
// the choice loads; nothing is replaced in the program.
#include "decode/media_library.h"

#include <opencv2/core.hpp>

#include <functional>

namespace talveros {

class DecoderThreadChoice final : private DecoderThreadChooser {
public:
    explicit DecoderThreadChoice(std::function<int(cv::Size frameSize)> choose);
    ~DecoderThreadChoice();
    DecoderThreadChoice(const DecoderThreadChoice&) = delete;
    DecoderThreadChoice& operator=(const DecoderThreadChoice&) = delete;

    // Whether a video decoder was opened under this choice (false where the media library cannot be
    // loaded, or its FFmpeg cannot be reached this way, a build that links it statically for instance).
    bool applied() const { return applied_; }

private:
    int decoderThreads(cv::Size frameSize) override;

    std::function<int(cv::Size)> choose_;
    bool applied_ = false;
    const MediaLibrary* media_;
    DecoderThreadChooser* previous_ = nullptr;
};

} // namespace talveros
