#pragma once
// OpenCV's video reader and picture codecs, in a library of their own (libtalveros_media.so) that
// is loaded the first time a video or a picture file is read.
//
// Those two OpenCV parts bring FFmpeg, GStreamer and every picture format, some 220 shared
// libraries; binding them took a program about 0.2 s at every start, before it did anything. The
// programs link OpenCV's core and imgproc only, so a command that reads no video (an upload, a list,
// a button) starts in milliseconds, and the first reader pays once.
//
// The library is also where the video reader's decoder threads are chosen (DecoderThreadChooser
// below): it defines FFmpeg's avcodec_open2 for its own dependencies, so OpenCV's reader calls that
// definition first, which may lower the thread count and then hands on to FFmpeg's own. The
// programs link no FFmpeg and replace nothing, so no other code in the process is touched.
//
// The library is looked for at one place only, beside the running program: the same relative path
// in the build tree as in the installed tree (bin/ -> lib/.../talveros/). Nothing from the
// environment can point it elsewhere.
#include <opencv2/core.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace talveros {

// One video file, read by OpenCV's FFmpeg reader.
class MediaCapture {
public:
    virtual ~MediaCapture() = default;
    // False when the file cannot be read as a video; OpenCV's exceptions pass through.
    virtual bool open(const std::string& name) = 0;
    virtual bool isOpened() const = 0;
    virtual bool grab() = 0;
    virtual bool retrieve(cv::Mat& frame) = 0;
    virtual bool read(cv::Mat& frame) = 0;
    virtual void release() = 0;
    // As the reader reports them: pixels, frames a second, frames (0 or less when it does not know).
    virtual double frameWidth() const = 0;
    virtual double frameHeight() const = 0;
    virtual double frameRate() const = 0;
    virtual double frameCount() const = 0;
};

// A video file written through OpenCV's FFmpeg writer (the tests make their clips with it).
class MediaVideoWriter {
public:
    virtual ~MediaVideoWriter() = default;
    // 8-bit blue-green-red pictures of the size the writer was made for.
    virtual void write(const cv::Mat& picture) = 0;
    // Finishes the file; also done by the destructor.
    virtual void release() = 0;
};

// Chooses the threads of a video decoder that FFmpeg opens, once its frame size is known: called
// on the thread that opens the file, while a capture opens, and only for video decoders.
class DecoderThreadChooser {
public:
    virtual int decoderThreads(cv::Size frameSize) = 0;

protected:
    ~DecoderThreadChooser() = default;
};

class MediaLibrary {
public:
    virtual std::unique_ptr<MediaCapture> newCapture() const = 0;
    // A writer of `path` with the codec of `fourcc` ("MJPG"); null when it cannot be opened.
    virtual std::unique_ptr<MediaVideoWriter> newVideoWriter(const std::string& path, const char (&fourcc)[5],
                                                             double fps, cv::Size size) const = 0;
    // Makes `chooser` the one asked for decoders opened on the calling thread from now on (null: none)
    // and returns the one it replaces. A decoder opened on any other thread is left as FFmpeg sets it.
    virtual DecoderThreadChooser* exchangeDecoderThreadChooser(DecoderThreadChooser* chooser) const = 0;
    // The picture in a picture file as 8-bit blue-green-red (cv::IMREAD_COLOR); empty when the file
    // holds no picture these codecs know.
    virtual cv::Mat readPicture(const std::string& path) const = 0;
    // `picture` in the format of `extension` (".png"); false when it cannot be encoded.
    virtual bool encodePicture(const std::string& extension, const cv::Mat& picture,
                               std::vector<std::uint8_t>& bytes) const = 0;

protected:
    ~MediaLibrary() = default;
};

// The library's entry point, and the version of the classes above that both sides must share.
inline constexpr const char* mediaLibraryEntry = "talveros_media_library";
inline constexpr int mediaLibraryVersion = 2;
using MediaLibraryEntry = const MediaLibrary* (*)(int version);

// The library, loaded at the first call (from any thread); null when it cannot be, with the reason
// written to standard error, once.
const MediaLibrary* mediaLibrary();

// Keeps FFmpeg's own log lines ("Invalid NAL unit size", "partial file", ...) off the terminal for
// every video read from now on, unless the user set OPENCV_FFMPEG_LOGLEVEL himself. Call before the
// first video is opened and before other threads start (it sets the environment); the job's own
// messages say what went wrong, and --verbose leaves FFmpeg's lines on.
void quietVideoReaderLogs();

// Where mediaLibrary() looks: the library's path for a program at `programPath`.
std::string mediaLibraryPathFor(const std::string& programPath);

} // namespace talveros
