#pragma once
// The video reader (on FFmpeg's libraries), in a library of their own (libtalveros_media.so) that is
// loaded the first time a video is read, and OpenCV's picture codecs in another, loaded the first time
// a picture file is.
//
// FFmpeg and the picture formats bring some 200 shared libraries; binding them took a program about
// 0.2 s at every start, before it did anything. The programs link OpenCV's core and imgproc only, so a
// command that reads no video (an upload, a list, a button) starts in milliseconds, and the first
// reader pays once.
//
// The library is looked for at one place only, beside the running program: the same relative path
// in the build tree as in the installed tree (bin/ -> lib/.../talveros/). Nothing from the
// environment can point it elsewhere.
#include <opencv2/core.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace talveros {

// What the reader found in a media file, once it opened.
struct VideoFacts {
    cv::Size displaySize;        // the upright picture in its display shape: what retrieve() gives
    int rotation = 0;            // degrees clockwise applied to the stored pictures: 0, 90, 180, 270
    double pixelAspect = 1.0;    // width of a stored pixel over its height
    double frameRate = 0.0;      // the nominal rate: grab() steps through the video at it
    std::int64_t frameCount = 0; // frames the file announces at that rate, 0 when unknown
    double videoStart = 0.0;     // seconds: presentation time of the first picture
    double duration = 0.0;       // seconds the video stream lasts (not a longer sound), 0 when unknown
    bool hasAudio = false;       // the file holds a sound track
    double audioStart = 0.0;     // seconds: presentation time of its first sound (when hasAudio)
    int audioSampleRate = 0;     // its samples a second (when hasAudio)
};

struct VideoReaderOptions {
    // Decoding threads for pictures of the stored size, asked once as the decoder opens.
    std::function<int(cv::Size storedSize)> decoderThreads;
    // True ends any wait of the reader at once (a stop was asked for): open() and grab() then fail.
    std::function<bool()> interrupted;
    // Threads that convert each picture (slices of it at once); 0 or 1: the reading thread alone.
    int conversionThreads = 0;
    // Every decoded picture is a position of its own, whatever its timestamp (for looking at a
    // file's pictures one by one, not for playing it).
    bool everyPicture = false;
};

// One video file, read through FFmpeg's libraries. grab() steps through the video at its nominal
// rate: position k is the picture on screen at k / frameRate seconds after the first one (a picture
// held over a gap, extra ones within a step dropped), so uneven timestamps keep their time. retrieve()
// makes the picture of the position just grabbed, as players show it: rotated upright, in its display
// shape, in the colours its tags give, transparent parts black, interlaced pictures deinterlaced.
class MediaVideoReader {
public:
    virtual ~MediaVideoReader() = default;
    // False when the file holds no video that can be read; `why` then says why in plain words.
    virtual bool open(const std::string& path, const VideoReaderOptions& options, std::string& why) = 0;
    virtual const VideoFacts& facts() const = 0;
    virtual bool grab() = 0;
    // 8-bit blue-green-red of facts().displaySize (a stream whose pictures change size mid-way gives
    // its new size); false when the picture cannot be made.
    virtual bool retrieve(cv::Mat& frame) = 0;
    // Positions for which retrieve() will be called; the pictures only other positions would show
    // need not be decoded where the codec allows (frames no other frame refers to). Null: every one.
    virtual void setWanted(std::function<bool(std::int64_t position)> wanted) = 0;
    // What went wrong when grab() or retrieve() failed before the end of the video (empty at the end).
    virtual std::string error() const = 0;
    virtual void release() = 0;
};

// A video file written as MJPEG pictures (the tests make their clips with it).
class MediaVideoWriter {
public:
    virtual ~MediaVideoWriter() = default;
    // 8-bit blue-green-red pictures of the size the writer was made for.
    virtual void write(const cv::Mat& picture) = 0;
    // Finishes the file; also done by the destructor.
    virtual void release() = 0;
};

class MediaLibrary {
public:
    virtual std::unique_ptr<MediaVideoReader> newVideoReader() const = 0;
    // A writer of `path` with the codec of `fourcc` ("MJPG"); null when it cannot be opened.
    virtual std::unique_ptr<MediaVideoWriter> newVideoWriter(const std::string& path, const char (&fourcc)[5],
                                                             double fps, cv::Size size) const = 0;

protected:
    ~MediaLibrary() = default;
};

// OpenCV's picture codecs, in a library of their own (libtalveros_pictures.so) beside the media
// library, loaded the first time a picture file is read or written: a video's decode does not pay
// for them.
class PictureCodecs {
public:
    // The picture in a picture file as 8-bit blue-green-red (cv::IMREAD_COLOR: turned upright by its
    // EXIF orientation), or blue-green-red-alpha (not premultiplied) when the file has an alpha
    // channel; empty when the file holds no picture these codecs know.
    virtual cv::Mat readPicture(const std::string& path) const = 0;
    // `picture` in the format of `extension` (".png"); false when it cannot be encoded.
    virtual bool encodePicture(const std::string& extension, const cv::Mat& picture,
                               std::vector<std::uint8_t>& bytes) const = 0;

protected:
    ~PictureCodecs() = default;
};

// The library's entry point, and the version of the classes above that both sides must share.
inline constexpr const char* mediaLibraryEntry = "talveros_media_library";
inline constexpr int mediaLibraryVersion = 4;
using MediaLibraryEntry = const MediaLibrary* (*)(int version);
inline constexpr const char* pictureCodecsEntry = "talveros_picture_codecs";
using PictureCodecsEntry = const PictureCodecs* (*)(int version);

// The library, loaded at the first call (from any thread); null when it cannot be, with the reason
// written to standard error, once.
const MediaLibrary* mediaLibrary();
// The picture codecs, the same way.
const PictureCodecs* pictureCodecs();

// Keeps FFmpeg's own log lines ("Invalid NAL unit size", "partial file", ...) off the terminal for
// every video read from now on, unless the user set TALVEROS_FFMPEG_LOGLEVEL (FFmpeg's numbers: 32 for
// its information lines) himself. Call before the first video is opened and before other threads start
// (it sets the environment); the job's own
// messages say what went wrong, and --verbose leaves FFmpeg's lines on.
void quietVideoReaderLogs();

// The entry point `entryName` of the private library `fileName` in the media library's folder, loaded
// (and kept) on first use; null with the reason in `problem` when it cannot be.
void* privateModuleEntry(const char* fileName, const char* entryName, std::string& problem);

// Where mediaLibrary() looks: the library's path for a program at `programPath`; pictureCodecs()
// looks beside it for libtalveros_pictures.so.
std::string mediaLibraryPathFor(const std::string& programPath);

} // namespace talveros
