// The media library's video writer: MJPEG pictures in a file whose container its name gives
// (".avi"), on FFmpeg's libraries. The tests make their clips with it.
#include "decode/ffmpeg_video_writer.h"

#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace talveros {
namespace {

class FfmpegVideoWriter final : public MediaVideoWriter {
public:
    ~FfmpegVideoWriter() override { release(); }

    bool open(const std::string& path, double fps, cv::Size size) {
        if (size.width <= 0 || size.height <= 0 || !(fps > 0.0)) {
            return false;
        }
        size_ = size;
        if (avformat_alloc_output_context2(&format_, nullptr, nullptr, path.c_str()) < 0 || !format_) {
            return false;
        }
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
        AVStream* stream = codec ? avformat_new_stream(format_, nullptr) : nullptr;
        codec_ = codec ? avcodec_alloc_context3(codec) : nullptr;
        if (!stream || !codec_) {
            return false;
        }
        const AVRational rate = av_d2q(fps, 100000);
        codec_->width = size.width;
        codec_->height = size.height;
        codec_->time_base = av_inv_q(rate);
        codec_->framerate = rate;
        codec_->pix_fmt = AV_PIX_FMT_YUVJ420P;
        codec_->flags |= AV_CODEC_FLAG_QSCALE;
        codec_->global_quality = FF_QP2LAMBDA * 2;
        if (format_->oformat->flags & AVFMT_GLOBALHEADER) {
            codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
        if (avcodec_open2(codec_, codec, nullptr) < 0 ||
            avcodec_parameters_from_context(stream->codecpar, codec_) < 0) {
            return false;
        }
        stream->time_base = codec_->time_base;
        if (!(format_->oformat->flags & AVFMT_NOFILE) &&
            avio_open(&format_->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) {
            return false;
        }
        if (avformat_write_header(format_, nullptr) < 0) {
            return false;
        }
        headerWritten_ = true;
        frame_ = av_frame_alloc();
        packet_ = av_packet_alloc();
        scaler_ = sws_getContext(size.width, size.height, AV_PIX_FMT_BGR24, size.width, size.height,
                                 AV_PIX_FMT_YUVJ420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
        if (!frame_ || !packet_ || !scaler_) {
            return false;
        }
        frame_->format = AV_PIX_FMT_YUVJ420P;
        frame_->width = size.width;
        frame_->height = size.height;
        return av_frame_get_buffer(frame_, 0) >= 0;
    }

    void write(const cv::Mat& picture) override {
        if (!headerWritten_ || picture.size() != size_ || picture.type() != CV_8UC3 ||
            av_frame_make_writable(frame_) < 0) {
            return;
        }
        const std::uint8_t* planes[1] = {picture.data};
        const int strides[1] = {static_cast<int>(picture.step[0])};
        sws_scale(scaler_, planes, strides, 0, size_.height, frame_->data, frame_->linesize);
        frame_->pts = next_++;
        if (avcodec_send_frame(codec_, frame_) >= 0) {
            drain();
        }
    }

    void release() override {
        if (headerWritten_) {
            if (avcodec_send_frame(codec_, nullptr) >= 0) {
                drain();
            }
            av_write_trailer(format_);
            headerWritten_ = false;
        }
        if (format_ && !(format_->oformat->flags & AVFMT_NOFILE)) {
            avio_closep(&format_->pb);
        }
        avformat_free_context(format_);
        format_ = nullptr;
        avcodec_free_context(&codec_);
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        sws_freeContext(scaler_);
        scaler_ = nullptr;
    }

private:
    void drain() {
        while (avcodec_receive_packet(codec_, packet_) >= 0) {
            av_packet_rescale_ts(packet_, codec_->time_base, format_->streams[0]->time_base);
            packet_->stream_index = 0;
            av_interleaved_write_frame(format_, packet_);
        }
    }

    cv::Size size_;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwsContext* scaler_ = nullptr;
    std::int64_t next_ = 0;
    bool headerWritten_ = false;
};

} // namespace

std::unique_ptr<MediaVideoWriter> newFfmpegVideoWriter(const std::string& path, const char (&fourcc)[5],
                                                       double fps, cv::Size size) {
    if (std::strcmp(fourcc, "MJPG") != 0) {
        return nullptr;
    }
    auto writer = std::make_unique<FfmpegVideoWriter>();
    if (!writer->open(path, fps, size)) {
        return nullptr;
    }
    return writer;
}

} // namespace talveros
