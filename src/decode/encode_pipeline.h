#pragma once
// The decoding phase of a job as a small pipeline: one thread reads every frame and makes pictures
// of the kept ones only, several threads encode them at once, and the calling thread writes them in
// order. The bytes are those of encoding the frames one after another with FrameEncoder::encodeFrame.
// Memory is bounded by bytes: the source pictures in flight stay within a budget (at least two
// frames), so a 4K video holds as little as a smaller one, never the video.
#include "decode/frame_encoder.h"
#include "decode/frame_rate_reduction.h"
#include "decode/frame_source.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace talveros {

struct EncodePipelineHooks {
    std::function<bool()> keepGoing;                                // asked before every frame is read
    std::function<bool(std::span<const std::uint8_t> frame)> write; // false: the output failed
    std::function<void(const cv::Mat& source, std::int64_t framesDone)> progress; // after each write
    std::function<void()> allWritten; // after the last frame of a finished run is written, while the
                                      // pipeline winds down (its threads end, its memory is freed)
};

struct EncodePipelineResult {
    enum class End { Finished, Stopped, WriteFailed, ReadFailed, EncodeFailed };
    End end = End::Finished;
    std::int64_t framesWritten = 0;
    std::string error; // what went wrong for ReadFailed and EncodeFailed
};

// The number of encoding threads for this machine.
int defaultEncoderThreads();

// Bytes of source pictures a job keeps in flight: 96 MiB, enough for every encoder at 1080p, four 4K frames.
inline constexpr std::size_t sourcePicturesBudget = std::size_t{96} << 20;

// How many source pictures of `frameSize` (8-bit, 3 channels) are in flight with `encoderThreads`
// encoders: one per encoder and four more to keep them busy, as many as `budget` holds, at least two.
std::size_t picturesInFlight(int encoderThreads, cv::Size frameSize,
                             std::size_t budget = sourcePicturesBudget);

// Encodes `firstFrame` (already read from `source` and counted by `reduction`; the pipeline keeps it
// instead of a copy) and every frame after it that `reduction` keeps, and hands each frame's bytes to
// hooks.write in order. At most picturesInFlight(encoderThreads, first frame's size, budget) source
// pictures are held at once. Stops at the end of the source, when hooks.keepGoing() turns false, or
// when hooks.write fails; the source is released as soon as no more frames are read from it.
EncodePipelineResult runEncodePipeline(FrameSource& source, FrameRateReduction& reduction, cv::Mat firstFrame,
                                       const FrameEncoder& encoder, int encoderThreads,
                                       const EncodePipelineHooks& hooks,
                                       std::size_t budget = sourcePicturesBudget);

} // namespace talveros
