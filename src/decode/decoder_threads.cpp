#include "decode/decoder_threads.h"

#include <algorithm>
#include <cerrno>
#include <dlfcn.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace talveros {

struct DecoderThreadChoiceAccess {
    static thread_local DecoderThreadChoice* current;

    static void adjust(AVCodecContext* context) {
        DecoderThreadChoice* choice = current;
        if (!choice || !context || context->codec_type != AVMEDIA_TYPE_VIDEO || context->width <= 0 ||
            context->height <= 0) {
            return;
        }
        const int threads = std::max(1, choice->choose_(cv::Size(context->width, context->height)));
        // 0 asks FFmpeg to choose; a choice never raises a count that was given.
        if (context->thread_count <= 0 || context->thread_count > threads) {
            context->thread_count = threads;
        }
        choice->applied_ = true;
    }
};

thread_local DecoderThreadChoice* DecoderThreadChoiceAccess::current = nullptr;

DecoderThreadChoice::DecoderThreadChoice(std::function<int(cv::Size)> choose)
    : choose_(std::move(choose)), previous_(DecoderThreadChoiceAccess::current) {
    DecoderThreadChoiceAccess::current = this;
}

DecoderThreadChoice::~DecoderThreadChoice() {
    DecoderThreadChoiceAccess::current = previous_;
}

} // namespace talveros

// FFmpeg's own avcodec_open2, which this definition hands every call on to.
extern "C" int avcodec_open2(AVCodecContext* context, const AVCodec* codec, AVDictionary** options) {
    using Open = int (*)(AVCodecContext*, const AVCodec*, AVDictionary**);
    static const auto next = reinterpret_cast<Open>(::dlsym(RTLD_NEXT, "avcodec_open2"));
    if (!next) {
        return AVERROR(ENOSYS);
    }
    talveros::DecoderThreadChoiceAccess::adjust(context);
    return next(context, codec, options);
}
