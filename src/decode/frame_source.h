#pragma once
// Where the decode job's frames come from: grab() moves to the next frame without making a picture
// of it, retrieve() makes the picture of the frame just grabbed. Skipped frames are only grabbed.
#include "decode/media_library.h"

#include <opencv2/core.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace talveros {

class FrameSource {
public:
    virtual ~FrameSource() = default;
    virtual bool grab() = 0;
    virtual bool retrieve(cv::Mat& frame) = 0;
    // No more frames are wanted: what the source holds to make them may go now.
    virtual void release() {}
};

// Bytes of pictures the video reader's decoding threads may hold, at one picture (8-bit, 3
// channels) a thread: 80 MiB, three threads for a 4K video, all processors for 1080p on most machines.
inline constexpr std::size_t readerPicturesBudget = std::size_t{80} << 20;

// Decoding threads for frames of `frameSize`: one per allowed processor, as many as `budget` holds,
// at least one.
int readerThreads(cv::Size frameSize, int processors, std::size_t budget = readerPicturesBudget);

// A video file through OpenCV's FFmpeg reader. The path is made absolute first, so a file name
// that looks like an option or a protocol ("concat:...") is read as the file it names. The file is
// decoded with readerThreads() threads, chosen as the decoder opens (DecoderThreadChoice). The reader is the
// media library's (media_library.h): where that cannot be loaded, no file opens.
class VideoFileSource final : public FrameSource {
public:
    // `share`: readers open side by side, this one included; each takes that part of the allowed
    // processors and of readerPicturesBudget.
    explicit VideoFileSource(const std::filesystem::path& path, int share = 1);
    bool isOpened() const { return capture_ && capture_->isOpened(); }
    float frameRate() const;         // as the reader reports it, in single precision
    cv::Size frameSize() const;      // as the file gives it; the frames themselves may differ
    std::int64_t frameCount() const; // 0 when the reader does not know
    bool grab() override { return capture_ && capture_->grab(); }
    bool retrieve(cv::Mat& frame) override { return capture_ && capture_->retrieve(frame); }
    void release() override {
        if (capture_) {
            capture_->release();
        }
    }
    bool read(cv::Mat& frame) { return capture_ && capture_->read(frame); }

private:
    std::unique_ptr<MediaCapture> capture_; // null when the media library cannot be loaded
};

} // namespace talveros
