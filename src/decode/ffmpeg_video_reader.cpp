#include "decode/ffmpeg_video_reader.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <optional>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace talveros {
namespace {

struct FormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecFreer {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct GraphFreer {
    void operator()(AVFilterGraph* graph) const { avfilter_graph_free(&graph); }
};
struct ScalerFreer {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using GraphPtr = std::unique_ptr<AVFilterGraph, GraphFreer>;
using ScalerPtr = std::unique_ptr<SwsContext, ScalerFreer>;

// FFmpeg's log level, once for the process: TALVEROS_FFMPEG_LOGLEVEL when set (quietVideoReaderLogs
// sets it to quiet unless the user chose), else FFmpeg's own default.
void applyLogLevel() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (const char* level = std::getenv("TALVEROS_FFMPEG_LOGLEVEL")) {
            char* end = nullptr;
            const long value = std::strtol(level, &end, 10);
            if (end != level) {
                av_log_set_level(static_cast<int>(std::clamp(value, -8L, 56L)));
            }
        }
    });
}

std::string ffmpegError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

double seconds(std::int64_t timestamp, AVRational timeBase) {
    return timestamp == AV_NOPTS_VALUE ? 0.0 : static_cast<double>(timestamp) * av_q2d(timeBase);
}

// Degrees clockwise that turn the stored pictures upright, as players turn them: the display
// matrix gives the counter-clockwise angle.
int rotationOf(const AVStream& stream) {
    const auto* matrix = reinterpret_cast<const std::int32_t*>(
        av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
    if (!matrix) {
        return 0;
    }
    const double angle = av_display_rotation_get(matrix);
    if (!std::isfinite(angle)) {
        return 0;
    }
    const long clockwise = std::lround(-angle);
    const long quarter = ((std::lround(static_cast<double>(clockwise) / 90.0) % 4) + 4) % 4;
    return static_cast<int>(quarter * 90);
}

// What a file holds instead of a video, for the message that it cannot be decoded.
std::string holdsNoVideo(const AVFormatContext& format) {
    bool sound = false;
    bool subtitles = false;
    bool cover = false;
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        const AVStream& stream = *format.streams[i];
        switch (stream.codecpar->codec_type) {
        case AVMEDIA_TYPE_AUDIO:
            sound = true;
            break;
        case AVMEDIA_TYPE_SUBTITLE:
            subtitles = true;
            break;
        case AVMEDIA_TYPE_VIDEO:
            cover = cover || (stream.disposition & AV_DISPOSITION_ATTACHED_PIC) != 0;
            break;
        default:
            break;
        }
    }
    std::string what = "the file holds no video picture";
    if (sound && cover) {
        return what + " (only sound and its cover picture)";
    }
    if (sound) {
        return what + " (only sound)";
    }
    if (subtitles) {
        return what + " (only subtitles)";
    }
    return what;
}

// Seconds the video stream itself lasts: its own duration, else the one Matroska keeps in its tags
// ("00:00:03.000000000"), else the file's (which a longer sound track makes longer).
double videoDuration(const AVStream& stream, double fileDuration) {
    if (stream.duration > 0 && stream.duration != AV_NOPTS_VALUE) {
        return seconds(stream.duration, stream.time_base);
    }
    if (const AVDictionaryEntry* tag = av_dict_get(stream.metadata, "DURATION", nullptr, 0)) {
        int hours = 0;
        int minutes = 0;
        double secs = 0.0;
        if (std::sscanf(tag->value, "%d:%d:%lf", &hours, &minutes, &secs) == 3 && hours >= 0 &&
            minutes >= 0 && secs >= 0.0) {
            const double total = hours * 3600.0 + minutes * 60.0 + secs;
            if (total > 0.0 && (!(fileDuration > 0.0) || total <= fileDuration + 1.0)) {
                return total;
            }
        }
    }
    return fileDuration;
}

// The matrix that turns the stream's YUV into RGB: its tag, else BT.709 above 576 lines and BT.601
// at or below, as players guess.
int colourMatrix(AVColorSpace space, int height) {
    switch (space) {
    case AVCOL_SPC_BT709:
        return SWS_CS_ITU709;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
        return SWS_CS_ITU601;
    case AVCOL_SPC_SMPTE240M:
        return SWS_CS_SMPTE240M;
    case AVCOL_SPC_FCC:
        return SWS_CS_FCC;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
        return SWS_CS_BT2020;
    default:
        return height > 576 ? SWS_CS_ITU709 : SWS_CS_ITU601;
    }
}

// Turns `stored` clockwise by `degrees` (90, 180 or 270) into `out`, in bands of its rows on up to
// `threads` threads: a portrait phone video turns every kept picture, which on one thread took as long
// as decoding it.
void turnUpright(const cv::Mat& stored, int degrees, cv::Mat& out, int threads) {
    const bool across = degrees != 180;
    out.create(across ? cv::Size(stored.rows, stored.cols) : stored.size(), stored.type());
    const int rows = out.rows;
    const int bands = std::clamp(threads, 1, std::max(1, rows / 16));
    cv::parallel_for_(
        cv::Range(0, bands),
        [&](const cv::Range& range) {
            for (int band = range.start; band < range.end; ++band) {
                const int first = rows * band / bands;
                const int last = rows * (band + 1) / bands;
                cv::Mat part = out.rowRange(first, last);
                if (degrees == 90) {
                    // Row r of the turned picture is column r of the stored one, read from the bottom up.
                    cv::transpose(stored.colRange(first, last), part);
                    cv::flip(part, part, 1);
                } else if (degrees == 270) {
                    // Row r is column (width - 1 - r), read from the top down.
                    cv::transpose(stored.colRange(stored.cols - last, stored.cols - first), part);
                    cv::flip(part, part, 0);
                } else {
                    cv::flip(stored.rowRange(stored.rows - last, stored.rows - first), part, -1);
                }
            }
        },
        bands);
}

// Blends blue-green-red-alpha over black into blue-green-red (transparent shows as LEDs off), in bands
// of rows on up to `threads` threads.
void overBlack(const cv::Mat& bgra, cv::Mat& bgr, int threads) {
    bgr.create(bgra.size(), CV_8UC3);
    const int bands = std::clamp(threads, 1, std::max(1, bgra.rows / 16));
    cv::parallel_for_(
        cv::Range(0, bgra.rows),
        [&](const cv::Range& rows) {
            for (int y = rows.start; y < rows.end; ++y) {
                const std::uint8_t* in = bgra.ptr<std::uint8_t>(y);
                std::uint8_t* out = bgr.ptr<std::uint8_t>(y);
                for (int x = 0; x < bgra.cols; ++x, in += 4, out += 3) {
                    const unsigned alpha = in[3];
                    for (int c = 0; c < 3; ++c) {
                        out[c] = static_cast<std::uint8_t>((in[c] * alpha + 127) / 255);
                    }
                }
            }
        },
        bands);
}

// Seconds a picture may stay on screen over a gap in the timestamps before the gap counts as damaged.
constexpr double longestHeldGap = 10.0;

// A conversion's sizes and formats: a picture of another size or format needs another converter.
struct ScalerKey {
    int width = 0;
    int height = 0;
    int format = -1;
    int targetWidth = 0;
    int targetHeight = 0;
    int target = -1;
    bool operator==(const ScalerKey&) const = default;
};

// Whether an H.264 packet holds only pictures that no other picture refers to (every slice with
// nal_ref_idc 0): such a packet can be left out without changing any other picture. `lengthSize` is
// the size of the NAL lengths of an "avcC" stream (mp4, mkv), 0 for start codes (.ts, .h264).
bool h264PacketIsDisposable(const std::uint8_t* data, int size, int lengthSize) {
    bool slices = false;
    const auto disposable = [&](const std::uint8_t* unit, int unitSize) {
        if (unitSize < 1) {
            return true;
        }
        const int type = unit[0] & 0x1f;
        const int referenced = (unit[0] >> 5) & 3;
        if (type == 1 || type == 5) {
            slices = true;
            return referenced == 0;
        }
        // Parameter sets and the like go to the decoder with the packet that brings them; only
        // supplemental information, delimiters and end marks go with a left-out picture.
        return type == 6 || type == 9 || type == 10 || type == 11 || type == 12;
    };
    if (lengthSize > 0) {
        for (int at = 0; at + lengthSize <= size;) {
            std::int64_t length = 0;
            for (int i = 0; i < lengthSize; ++i) {
                length = (length << 8) | data[at + i];
            }
            at += lengthSize;
            if (length > size - at || !disposable(data + at, static_cast<int>(length))) {
                return false;
            }
            at += static_cast<int>(length);
        }
        return slices;
    }
    // Start codes: 00 00 01 before each unit.
    int start = -1;
    for (int at = 0; at + 2 < size; ++at) {
        if (data[at] == 0 && data[at + 1] == 0 && data[at + 2] == 1) {
            if (start >= 0 && !disposable(data + start, at - start)) {
                return false;
            }
            start = at + 3;
            at += 2;
        }
    }
    if (start < 0 || (start < size && !disposable(data + start, size - start))) {
        return false;
    }
    return slices;
}

class FfmpegVideoReader final : public MediaVideoReader {
public:
    bool open(const std::string& path, const VideoReaderOptions& options, std::string& why) override;
    const VideoFacts& facts() const override { return facts_; }
    bool grab() override;
    bool retrieve(cv::Mat& frame) override;
    void setWanted(std::function<bool(std::int64_t)> wanted) override { wanted_ = std::move(wanted); }
    std::string error() const override { return error_; }
    void release() override;

private:
    static int interruptCallback(void* opaque);
    bool fetch();
    AVFrame* nextPicture();
    bool feedDecoder();
    std::optional<std::int64_t> place(const AVFrame& frame);
    bool packetWanted(const AVPacket& packet) const;
    void startDeinterlacing(const AVFrame& frame);
    bool convert(const AVFrame& frame, cv::Mat& out);
    ScalerPtr newScaler(const ScalerKey& key) const;

    VideoReaderOptions options_;
    VideoFacts facts_;
    FormatPtr format_;
    CodecPtr codec_;
    PacketPtr packet_;
    FramePtr decoded_;
    FramePtr filtered_;
    FramePtr current_; // the picture at position_
    FramePtr pending_; // the next picture placed, at pendingPosition_
    GraphPtr graph_;
    AVFilterContext* graphIn_ = nullptr;
    AVFilterContext* graphOut_ = nullptr;
    bool deinterlaceTried_ = false;
    bool graphFlushed_ = false;
    ScalerPtr scaler_;
    ScalerKey scalerKey_; // what scaler_ was made for
    int stream_ = -1;
    AVRational timeBase_{1, 1};  // of the pictures placed (the filter's output may differ)
    bool intraOnly_ = false;     // every frame stands alone: an unwanted one is not decoded at all
    int h264LengthSize_ = -1;    // an H.264 stream's NAL length size (0: start codes), -1 for others
    bool inputEnded_ = false;    // the decoder was told that no more packets come
    std::int64_t position_ = -1; // the position last grabbed
    std::int64_t pendingPosition_ = 0;
    bool havePending_ = false;
    bool haveCurrent_ = false;
    bool picturesEnded_ = false;
    std::int64_t origin_ = AV_NOPTS_VALUE; // the timestamp at position 0
    std::int64_t lastPlaced_ = -1;         // the position of the last picture placed
    std::int64_t positionLimit_ = std::numeric_limits<std::int64_t>::max();
    std::int64_t longestGap_ = 0; // positions a jump may skip before it counts as damaged timing
    std::function<bool(std::int64_t)> wanted_;
    cv::Mat upright_;
    cv::Mat withAlpha_;
    std::string error_;
};

int FfmpegVideoReader::interruptCallback(void* opaque) {
    const auto* reader = static_cast<const FfmpegVideoReader*>(opaque);
    return reader->options_.interrupted && reader->options_.interrupted() ? 1 : 0;
}

bool FfmpegVideoReader::open(const std::string& path, const VideoReaderOptions& options, std::string& why) {
    applyLogLevel();
    release();
    options_ = options;
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) {
        why = "out of memory";
        return false;
    }
    raw->interrupt_callback = {&FfmpegVideoReader::interruptCallback, this};
    AVDictionary* settings = nullptr;
    // A file only: a playlist or a reference file inside it may not reach the network or a program.
    av_dict_set(&settings, "protocol_whitelist", "file", 0);
    // "file:" so that a name such as "concat:..." or "pipe:1" is the file it names.
    int result = avformat_open_input(&raw, ("file:" + path).c_str(), nullptr, &settings);
    av_dict_free(&settings);
    if (result < 0) {
        why = result == AVERROR_INVALIDDATA || result == AVERROR(EINVAL)
                  ? "the file is no video FFmpeg can read"
                  : ffmpegError(result);
        return false;
    }
    format_.reset(raw);
    result = avformat_find_stream_info(format_.get(), nullptr);
    if (result < 0) {
        why = "its streams cannot be read (" + ffmpegError(result) + ")";
        release();
        return false;
    }
    const AVCodec* decoder = nullptr;
    stream_ = av_find_best_stream(format_.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (stream_ >= 0 && (format_->streams[stream_]->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0) {
        stream_ = -1;
        for (unsigned i = 0; i < format_->nb_streams; ++i) {
            const AVStream& candidate = *format_->streams[i];
            if (candidate.codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
                (candidate.disposition & AV_DISPOSITION_ATTACHED_PIC) == 0) {
                stream_ = static_cast<int>(i);
                decoder = avcodec_find_decoder(candidate.codecpar->codec_id);
                break;
            }
        }
    }
    if (stream_ < 0 && stream_ != AVERROR_DECODER_NOT_FOUND) {
        why = holdsNoVideo(*format_);
        release();
        return false;
    }
    if (stream_ < 0 || !decoder) {
        why = "FFmpeg has no decoder for its pictures";
        release();
        return false;
    }
    AVStream& stream = *format_->streams[stream_];
    // A VP8 or VP9 video with transparency keeps it beside the pictures, where only libvpx's own
    // decoders read it.
    if (const AVDictionaryEntry* alphaMode = av_dict_get(stream.metadata, "alpha_mode", nullptr, 0);
        alphaMode && std::string(alphaMode->value) == "1") {
        const char* withAlpha = stream.codecpar->codec_id == AV_CODEC_ID_VP9   ? "libvpx-vp9"
                                : stream.codecpar->codec_id == AV_CODEC_ID_VP8 ? "libvpx"
                                                                               : nullptr;
        if (const AVCodec* libvpx = withAlpha ? avcodec_find_decoder_by_name(withAlpha) : nullptr) {
            decoder = libvpx;
        }
    }
    // Packets of the other streams are read and dropped at once.
    for (unsigned i = 0; i < format_->nb_streams; ++i) {
        if (static_cast<int>(i) != stream_) {
            format_->streams[i]->discard = AVDISCARD_ALL;
        }
    }
    codec_.reset(avcodec_alloc_context3(decoder));
    if (!codec_ || avcodec_parameters_to_context(codec_.get(), stream.codecpar) < 0) {
        why = "out of memory";
        release();
        return false;
    }
    codec_->pkt_timebase = stream.time_base;
    const cv::Size stored(stream.codecpar->width, stream.codecpar->height);
    codec_->thread_count = options_.decoderThreads ? std::max(1, options_.decoderThreads(stored)) : 0;
    codec_->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    result = avcodec_open2(codec_.get(), decoder, nullptr);
    if (result < 0) {
        why =
            "its " + std::string(decoder->name) + " pictures cannot be decoded (" + ffmpegError(result) + ")";
        release();
        return false;
    }
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(stream.codecpar->codec_id);
    intraOnly_ = descriptor && (descriptor->props & AV_CODEC_PROP_INTRA_ONLY) != 0;
    h264LengthSize_ = -1;
    if (stream.codecpar->codec_id == AV_CODEC_ID_H264) {
        const std::uint8_t* extra = stream.codecpar->extradata;
        h264LengthSize_ = stream.codecpar->extradata_size >= 7 && extra[0] == 1 ? (extra[4] & 3) + 1 : 0;
    }
    packet_.reset(av_packet_alloc());
    decoded_.reset(av_frame_alloc());
    filtered_.reset(av_frame_alloc());
    current_.reset(av_frame_alloc());
    pending_.reset(av_frame_alloc());
    if (!packet_ || !decoded_ || !filtered_ || !current_ || !pending_) {
        why = "out of memory";
        release();
        return false;
    }
    timeBase_ = stream.time_base;

    facts_ = {};
    facts_.rotation = rotationOf(stream);
    const AVRational aspect = av_guess_sample_aspect_ratio(format_.get(), &stream, nullptr);
    facts_.pixelAspect = aspect.num > 0 && aspect.den > 0 ? av_q2d(aspect) : 1.0;
    const AVRational rate = av_guess_frame_rate(format_.get(), &stream, nullptr);
    facts_.frameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0.0;
    if (!(facts_.frameRate > 0.0) || !std::isfinite(facts_.frameRate)) {
        facts_.frameRate = stream.time_base.num > 0 ? 1.0 / av_q2d(stream.time_base) : 25.0;
    }
    double duration = format_->duration > 0 ? static_cast<double>(format_->duration) / AV_TIME_BASE : 0.0;
    if (!(duration > 0.0) && stream.duration > 0) {
        duration = seconds(stream.duration, stream.time_base);
    }
    facts_.duration = videoDuration(stream, duration);
    facts_.frameCount = stream.nb_frames > 0
                            ? stream.nb_frames
                            : static_cast<std::int64_t>(std::floor(duration * facts_.frameRate + 0.5));
    facts_.videoStart = stream.start_time != AV_NOPTS_VALUE ? seconds(stream.start_time, stream.time_base)
                        : format_->start_time != AV_NOPTS_VALUE
                            ? static_cast<double>(format_->start_time) / AV_TIME_BASE
                            : 0.0;
    const int audio = av_find_best_stream(format_.get(), AVMEDIA_TYPE_AUDIO, -1, stream_, nullptr, 0);
    if (audio >= 0) {
        const AVStream& sound = *format_->streams[audio];
        facts_.hasAudio = true;
        facts_.audioStart = sound.start_time != AV_NOPTS_VALUE ? seconds(sound.start_time, sound.time_base)
                                                               : facts_.videoStart;
        facts_.audioSampleRate = sound.codecpar->sample_rate;
    }

    // The shape the pictures show in, before the first one is decoded: stretched to the pixel aspect,
    // then turned upright.
    cv::Size shape = stored;
    if (facts_.pixelAspect > 1.0) {
        shape.width = static_cast<int>(std::lround(stored.width * facts_.pixelAspect));
    } else if (facts_.pixelAspect < 1.0) {
        shape.height = static_cast<int>(std::lround(stored.height / facts_.pixelAspect));
    }
    facts_.displaySize = facts_.rotation % 180 == 90 ? cv::Size(shape.height, shape.width) : shape;

    // No position past the file's duration and one second more, and no gap between two pictures
    // longer than ten seconds: a timestamp that claims a far gap must not make the output hours long
    // (a container's duration is often made from the same timestamps). A longer jump is taken for a
    // damaged clock, and the pictures after it go on from the one before.
    positionLimit_ = duration > 0.0
                         ? static_cast<std::int64_t>(std::ceil((duration + 1.0) * facts_.frameRate))
                         : std::numeric_limits<std::int64_t>::max();
    longestGap_ = static_cast<std::int64_t>(std::ceil(longestHeldGap * facts_.frameRate));
    return true;
}

void FfmpegVideoReader::release() {
    scaler_.reset();
    graph_.reset();
    graphIn_ = graphOut_ = nullptr;
    codec_.reset();
    format_.reset();
    packet_.reset();
    decoded_.reset();
    filtered_.reset();
    current_.reset();
    pending_.reset();
    stream_ = -1;
    inputEnded_ = false;
    deinterlaceTried_ = false;
    graphFlushed_ = false;
    position_ = -1;
    havePending_ = haveCurrent_ = picturesEnded_ = false;
    origin_ = AV_NOPTS_VALUE;
    lastPlaced_ = -1;
    positionLimit_ = std::numeric_limits<std::int64_t>::max();
    upright_.release();
    withAlpha_.release();
}

bool FfmpegVideoReader::grab() {
    if (!format_) {
        return false;
    }
    const std::int64_t next = position_ + 1;
    if (next > positionLimit_) {
        return false;
    }
    if (!havePending_ && !picturesEnded_ && !fetch()) {
        picturesEnded_ = true;
    }
    if (havePending_ && pendingPosition_ <= next) {
        std::swap(current_, pending_);
        av_frame_unref(pending_.get());
        havePending_ = false;
        haveCurrent_ = true;
        position_ = next;
        return true;
    }
    if (haveCurrent_ && havePending_) {
        position_ = next; // the picture before a gap stays on screen
        return true;
    }
    return false;
}

bool FfmpegVideoReader::fetch() {
    while (AVFrame* picture = nextPicture()) {
        const auto position = place(*picture);
        if (!position) {
            av_frame_unref(picture);
            continue;
        }
        av_frame_unref(pending_.get());
        av_frame_move_ref(pending_.get(), picture);
        pendingPosition_ = *position;
        havePending_ = true;
        return true;
    }
    return false;
}

std::optional<std::int64_t> FfmpegVideoReader::place(const AVFrame& frame) {
    std::int64_t timestamp = frame.best_effort_timestamp;
    if (timestamp == AV_NOPTS_VALUE) {
        timestamp = frame.pts;
    }
    if (timestamp == AV_NOPTS_VALUE || options_.everyPicture) {
        // No time at all: one picture a step, as counted.
        return lastPlaced_ = lastPlaced_ + 1;
    }
    if (origin_ == AV_NOPTS_VALUE) {
        origin_ = timestamp;
        return lastPlaced_ = 0;
    }
    const double at = static_cast<double>(timestamp - origin_) * av_q2d(timeBase_) * facts_.frameRate;
    const bool wild = !std::isfinite(at) || at > static_cast<double>(lastPlaced_ + longestGap_) ||
                      at < static_cast<double>(lastPlaced_) - facts_.frameRate;
    if (wild) {
        // A jump no video makes (a damaged or restarted clock): the picture follows the one before,
        // and the clock goes on from there.
        const std::int64_t position = lastPlaced_ + 1;
        origin_ = timestamp - static_cast<std::int64_t>(std::llround(static_cast<double>(position) /
                                                                     facts_.frameRate / av_q2d(timeBase_)));
        return lastPlaced_ = position;
    }
    const auto position = static_cast<std::int64_t>(std::llround(at));
    if (position <= lastPlaced_) {
        return std::nullopt; // behind the last picture, or a second one within the same step
    }
    return lastPlaced_ = position;
}

bool FfmpegVideoReader::packetWanted(const AVPacket& packet) const {
    if (!wanted_ || origin_ == AV_NOPTS_VALUE || packet.pts == AV_NOPTS_VALUE || graph_) {
        return true;
    }
    const double at = static_cast<double>(packet.pts - origin_) * av_q2d(timeBase_) * facts_.frameRate;
    if (!std::isfinite(at) || at < static_cast<double>(position_) ||
        at > static_cast<double>(lastPlaced_ + longestGap_)) {
        return true;
    }
    return wanted_(static_cast<std::int64_t>(std::llround(at)));
}

AVFrame* FfmpegVideoReader::nextPicture() {
    for (;;) {
        if (graph_) {
            const int got = av_buffersink_get_frame(graphOut_, filtered_.get());
            if (got >= 0) {
                return filtered_.get();
            }
            if (got == AVERROR_EOF) {
                return nullptr;
            }
            if (got != AVERROR(EAGAIN)) {
                error_ = "the pictures could not be deinterlaced (" + ffmpegError(got) + ")";
                return nullptr;
            }
        }
        const int received = avcodec_receive_frame(codec_.get(), decoded_.get());
        if (received >= 0) {
            if (!deinterlaceTried_ && decoded_->interlaced_frame) {
                startDeinterlacing(*decoded_);
            }
            if (!graph_) {
                return decoded_.get();
            }
            if (av_buffersrc_add_frame(graphIn_, decoded_.get()) < 0) {
                // A picture the filter cannot take (its size changed): the rest goes unfiltered.
                graph_.reset();
                graphIn_ = graphOut_ = nullptr;
                return decoded_.get();
            }
            continue;
        }
        if (received == AVERROR_EOF) {
            if (graph_ && !graphFlushed_) {
                graphFlushed_ = true;
                if (av_buffersrc_add_frame(graphIn_, nullptr) < 0) {
                    return nullptr;
                }
                continue;
            }
            return nullptr;
        }
        if (received != AVERROR(EAGAIN)) {
            error_ = "a picture could not be decoded (" + ffmpegError(received) + ")";
            return nullptr;
        }
        if (!feedDecoder()) {
            return nullptr;
        }
    }
}

bool FfmpegVideoReader::feedDecoder() {
    for (;;) {
        if (inputEnded_) {
            return false;
        }
        const int read = av_read_frame(format_.get(), packet_.get());
        if (read < 0) {
            if (read == AVERROR_EXIT) {
                error_ = "stopped";
                return false;
            }
            // The end of the file, or a file cut short: what the decoder holds still comes out.
            inputEnded_ = true;
            avcodec_send_packet(codec_.get(), nullptr);
            return true;
        }
        if (packet_->stream_index != stream_) {
            av_packet_unref(packet_.get());
            continue;
        }
        const bool wanted = packetWanted(*packet_);
        // An unwanted picture that no other picture needs is not even handed to the decoder: it
        // would take one of its threads' turns for nothing.
        if (!wanted &&
            (intraOnly_ || (h264LengthSize_ >= 0 &&
                            h264PacketIsDisposable(packet_->data, packet_->size, h264LengthSize_)))) {
            av_packet_unref(packet_.get());
            continue;
        }
        codec_->skip_frame = wanted ? AVDISCARD_DEFAULT : AVDISCARD_NONREF;
        const int sent = avcodec_send_packet(codec_.get(), packet_.get());
        av_packet_unref(packet_.get());
        if (sent >= 0 || sent == AVERROR(EAGAIN)) {
            return true;
        }
        // A damaged packet: skipped, as players skip it.
    }
}

void FfmpegVideoReader::startDeinterlacing(const AVFrame& frame) {
    deinterlaceTried_ = true;
    GraphPtr graph(avfilter_graph_alloc());
    if (!graph) {
        return;
    }
    const AVRational aspect =
        frame.sample_aspect_ratio.num > 0 ? frame.sample_aspect_ratio : AVRational{1, 1};
    const std::string source = "video_size=" + std::to_string(frame.width) + "x" +
                               std::to_string(frame.height) + ":pix_fmt=" + std::to_string(frame.format) +
                               ":time_base=" + std::to_string(timeBase_.num) + "/" +
                               std::to_string(timeBase_.den) + ":pixel_aspect=" + std::to_string(aspect.num) +
                               "/" + std::to_string(aspect.den);
    AVFilterContext* in = nullptr;
    AVFilterContext* out = nullptr;
    if (avfilter_graph_create_filter(&in, avfilter_get_by_name("buffer"), "in", source.c_str(), nullptr,
                                     graph.get()) < 0 ||
        avfilter_graph_create_filter(&out, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                     graph.get()) < 0) {
        return;
    }
    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    if (!outputs || !inputs) {
        avfilter_inout_free(&outputs);
        avfilter_inout_free(&inputs);
        return;
    }
    outputs->name = av_strdup("in");
    outputs->filter_ctx = in;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = out;
    // One picture out for each picture in; only those flagged interlaced are changed.
    const int parsed = avfilter_graph_parse_ptr(
        graph.get(), "bwdif=mode=send_frame:parity=auto:deint=interlaced", &inputs, &outputs, nullptr);
    avfilter_inout_free(&outputs);
    avfilter_inout_free(&inputs);
    if (parsed < 0 || avfilter_graph_config(graph.get(), nullptr) < 0) {
        return;
    }
    graph_ = std::move(graph);
    graphIn_ = in;
    graphOut_ = out;
}

ScalerPtr FfmpegVideoReader::newScaler(const ScalerKey& key) const {
    ScalerPtr scaler(sws_alloc_context());
    if (!scaler) {
        return nullptr;
    }
    SwsContext* context = scaler.get();
    // Each picture is converted in slices on several threads, while the decoder's threads go on:
    // the same pixels as in one piece, in a fraction of the time on the reading thread.
    const int threads = std::max(1, options_.conversionThreads);
    if (av_opt_set_int(context, "srcw", key.width, 0) < 0 ||
        av_opt_set_int(context, "srch", key.height, 0) < 0 ||
        av_opt_set_int(context, "src_format", key.format, 0) < 0 ||
        av_opt_set_int(context, "dstw", key.targetWidth, 0) < 0 ||
        av_opt_set_int(context, "dsth", key.targetHeight, 0) < 0 ||
        av_opt_set_int(context, "dst_format", key.target, 0) < 0 ||
        av_opt_set_int(context, "sws_flags", SWS_BICUBIC, 0) < 0 ||
        av_opt_set_int(context, "threads", threads, 0) < 0 ||
        sws_init_context(context, nullptr, nullptr) < 0) {
        return nullptr;
    }
    return scaler;
}

bool FfmpegVideoReader::retrieve(cv::Mat& frame) {
    if (!haveCurrent_) {
        return false;
    }
    return convert(*current_, frame);
}

bool FfmpegVideoReader::convert(const AVFrame& picture, cv::Mat& out) {
    const auto format = static_cast<AVPixelFormat>(picture.format);
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
    if (!descriptor || picture.width <= 0 || picture.height <= 0) {
        error_ = "a picture has no size or format";
        return false;
    }
    cv::Size shape(picture.width, picture.height);
    if (facts_.pixelAspect > 1.0) {
        shape.width = static_cast<int>(std::lround(picture.width * facts_.pixelAspect));
    } else if (facts_.pixelAspect < 1.0) {
        shape.height = static_cast<int>(std::lround(picture.height / facts_.pixelAspect));
    }
    const bool alpha = (descriptor->flags & AV_PIX_FMT_FLAG_ALPHA) != 0;
    const bool turned = facts_.rotation != 0;
    const AVPixelFormat target = alpha ? AV_PIX_FMT_BGRA : AV_PIX_FMT_BGR24;
    const ScalerKey key{picture.width, picture.height, format, shape.width, shape.height, target};
    if (!scaler_ || !(key == scalerKey_)) {
        scaler_ = newScaler(key);
        scalerKey_ = key;
        if (!scaler_) {
            error_ = std::string("pictures in ") + descriptor->name + " cannot be converted";
            return false;
        }
    }
    if ((descriptor->flags & AV_PIX_FMT_FLAG_RGB) == 0) {
        int* inverse = nullptr;
        int* table = nullptr;
        int sourceFull = 0;
        int targetFull = 0;
        int brightness = 0;
        int contrast = 0;
        int saturation = 0;
        sws_getColorspaceDetails(scaler_.get(), &inverse, &sourceFull, &table, &targetFull, &brightness,
                                 &contrast, &saturation);
        const int matrix = colourMatrix(picture.colorspace, picture.height);
        const int full = picture.color_range == AVCOL_RANGE_JPEG   ? 1
                         : picture.color_range == AVCOL_RANGE_MPEG ? 0
                                                                   : sourceFull;
        // Left as made when nothing differs, so that BT.601 pictures convert exactly as they always have.
        if (matrix != SWS_CS_ITU601 || full != sourceFull) {
            sws_setColorspaceDetails(scaler_.get(), sws_getCoefficients(matrix), full, table, targetFull,
                                     brightness, contrast, saturation);
        }
    }
    cv::Mat& scaled = alpha ? withAlpha_ : turned ? upright_ : out;
    scaled.create(shape, alpha ? CV_8UC4 : CV_8UC3);
    std::uint8_t* planes[4] = {scaled.data, nullptr, nullptr, nullptr};
    int strides[4] = {static_cast<int>(scaled.step[0]), 0, 0, 0};
    if (sws_scale(scaler_.get(), picture.data, picture.linesize, 0, picture.height, planes, strides) <= 0) {
        error_ = "a picture could not be converted";
        return false;
    }
    if (alpha) {
        overBlack(withAlpha_, turned ? upright_ : out, std::max(1, options_.conversionThreads));
    }
    if (turned) {
        turnUpright(upright_, facts_.rotation, out, std::max(1, options_.conversionThreads));
    }
    return true;
}

} // namespace

std::unique_ptr<MediaVideoReader> newFfmpegVideoReader() {
    return std::make_unique<FfmpegVideoReader>();
}

} // namespace talveros
