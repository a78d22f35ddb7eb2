#pragma once
// Where the decode job's frames come from: grab() moves to the next frame without making a picture
// of it, retrieve() makes the picture of the frame just grabbed. Skipped frames are only grabbed.
#include "decode/media_library.h"

#include <opencv2/core.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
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
// channels) a thread: 200 MiB, eight threads for a 4K video (a decode then peaks under 400 MB),
// readerThreadsAtMost for 1080p.
inline constexpr std::size_t readerPicturesBudget = std::size_t{200} << 20;
// FFmpeg's frame threads decode a 1080p H.264 video no faster past ten (each more delays the first
// picture and holds pictures of its own).
inline constexpr int readerThreadsAtMost = 10;

// Decoding threads for frames of `frameSize`: one per allowed processor, as many as `budget` holds,
// at least one and at most readerThreadsAtMost.
int readerThreads(cv::Size frameSize, int processors, std::size_t budget = readerPicturesBudget);

// Threads that convert each picture in slices: one per allowed processor, at most eight.
int conversionThreads(int processors);

// Why `path` cannot be a video to read, before anything opens it: a named pipe, a device or a folder
// would block or mislead the reader. Empty for a regular file (or one that does not exist: opening
// it says so).
std::string notAVideoFile(const std::filesystem::path& path);

// A video file through the media library's reader (media_library.h): frames at the video's nominal
// rate by their timestamps, upright, in their display shape and colours. The path is made absolute
// first. The file is decoded with readerThreads() threads. Where the media library cannot be loaded,
// no file opens.
class VideoFileSource final : public FrameSource {
public:
    // `share`: readers open side by side, this one included; each takes that part of the allowed
    // processors and of readerPicturesBudget. `stop`: true ends any wait of the reader at once.
    // `budget`: the readerPicturesBudget of a front end that takes less.
    explicit VideoFileSource(const std::filesystem::path& path, int share = 1,
                             std::function<bool()> stop = {}, std::size_t budget = readerPicturesBudget);
    bool isOpened() const { return opened_; }
    // Why the file did not open, in plain words ("the file holds no video picture (only sound)").
    const std::string& openError() const { return openError_; }
    const VideoFacts& facts() const;
    float frameRate() const;         // the nominal rate, in single precision
    cv::Size frameSize() const;      // the upright picture in its display shape
    std::int64_t frameCount() const; // 0 when the reader does not know
    // Only the frames a FrameRateReduction at frameRate() keeps will be retrieved: the reader may
    // leave out what only the others need.
    void retrieveOnlyKept();
    bool grab() override { return opened_ && reader_->grab(); }
    bool retrieve(cv::Mat& frame) override;
    void release() override {
        if (reader_) {
            reader_->release();
        }
        opened_ = false;
    }
    bool read(cv::Mat& frame) { return grab() && retrieve(frame); }
    // What went wrong when a frame could not be read before the end (empty at the end).
    std::string readError() const { return reader_ ? reader_->error() : std::string(); }

private:
    std::unique_ptr<MediaVideoReader> reader_; // null when the media library cannot be loaded
    bool opened_ = false;
    std::string openError_;
};

} // namespace talveros
