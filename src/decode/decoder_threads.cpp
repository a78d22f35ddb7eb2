#include "decode/decoder_threads.h"

namespace talveros {

DecoderThreadChoice::DecoderThreadChoice(std::function<int(cv::Size)> choose)
    : choose_(std::move(choose)), media_(mediaLibrary()) {
    if (media_) {
        previous_ = media_->exchangeDecoderThreadChooser(this);
    }
}

DecoderThreadChoice::~DecoderThreadChoice() {
    if (media_) {
        media_->exchangeDecoderThreadChooser(previous_);
    }
}

int DecoderThreadChoice::decoderThreads(cv::Size frameSize) {
    applied_ = true;
    return choose_(frameSize);
}

} // namespace talveros
