#pragma once
// Helpers for the decode job's tests: videos made on the spot (MJPG in .avi through the media
// library's OpenCV writer, or a clip with sound through ffmpeg), read back the same way, and small
// files; temporary folders come from temp_dir.h. The tests link no video reader or writer of their
// own: FFmpeg comes into a test program only with the media library, as into the programs.
#include "decode/media_library.h"
#include "decode/process_runner.h"
#include "temp_dir.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace talveros::test {

// A picture that differs from frame to frame: a moving bar over a colour ramp.
inline cv::Mat movingPicture(cv::Size size, int frame) {
    cv::Mat picture(size, CV_8UC3);
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            picture.at<cv::Vec3b>(y, x) = cv::Vec3b(static_cast<std::uint8_t>(x * 255 / size.width),
                                                    static_cast<std::uint8_t>(y * 255 / size.height),
                                                    static_cast<std::uint8_t>((x + y + frame * 7) & 255));
        }
    }
    const int barX = (frame * 9) % size.width;
    cv::rectangle(picture, {barX, 0, size.width / 8, size.height}, cv::Scalar(255, 255, 255), cv::FILLED);
    return picture;
}

// Writes `frames` pictures (picture(i) for frame i) as MJPG in an .avi at `fps`; true on success.
inline bool writeMjpgVideo(const std::filesystem::path& path, int frames, double fps, cv::Size size,
                           const std::function<cv::Mat(int)>& picture) {
    const MediaLibrary* media = mediaLibrary();
    const auto writer = media ? media->newVideoWriter(path.string(), "MJPG", fps, size) : nullptr;
    if (!writer) {
        return false;
    }
    for (int i = 0; i < frames; ++i) {
        writer->write(picture(i));
    }
    return true;
}

// Every frame of a video as the media library's reader gives it (empty when it cannot be read).
inline std::vector<cv::Mat> readVideoFrames(const std::filesystem::path& path) {
    const MediaLibrary* media = mediaLibrary();
    const auto reader = media ? media->newVideoReader() : nullptr;
    std::vector<cv::Mat> frames;
    std::string why;
    VideoReaderOptions options;
    options.everyPicture = true;
    if (!reader || !reader->open(path.string(), options, why)) {
        return frames;
    }
    for (cv::Mat frame; reader->grab() && reader->retrieve(frame);) {
        frames.push_back(frame.clone());
    }
    return frames;
}

// Makes a clip with pictures and a sine sound through ffmpeg (started with an argument vector).
inline bool writeClipWithSound(const std::filesystem::path& path, double seconds, cv::Size size, int fps) {
    PosixProcessRunner runner;
    std::string error;
    const std::string duration = std::to_string(seconds);
    auto child =
        runner.start({"ffmpeg", "-nostdin", "-y", "-f", "lavfi", "-i",
                      "testsrc=size=" + std::to_string(size.width) + "x" + std::to_string(size.height) +
                          ":rate=" + std::to_string(fps) + ":duration=" + duration,
                      "-f", "lavfi", "-i", "sine=frequency=440:duration=" + duration, "-shortest", "-c:v",
                      "mjpeg", "-q:v", "5", "-c:a", "aac", path.string()},
                     error);
    if (!child) {
        return false;
    }
    const auto status = child->waitFor(std::chrono::minutes(2));
    return status && status->succeeded();
}

// Gives the video at `path` a silent sound track (its pictures copied as they are), so that a decode
// job makes a sound companion for it.
inline bool addSilentSound(const std::filesystem::path& path) {
    const auto withSound = path.parent_path() / ("sound-" + path.filename().string());
    PosixProcessRunner runner;
    std::string error;
    auto child = runner.start({"ffmpeg",
                               "-nostdin",
                               "-loglevel",
                               "error",
                               "-y",
                               "-i",
                               path.string(),
                               "-f",
                               "lavfi",
                               "-i",
                               "anullsrc=r=8000:cl=mono",
                               "-shortest",
                               "-map",
                               "0:v",
                               "-map",
                               "1:a",
                               "-c:v",
                               "copy",
                               "-c:a",
                               "pcm_s16le",
                               withSound.string()},
                              error);
    const auto status = child ? child->waitFor(std::chrono::minutes(2)) : std::nullopt;
    std::error_code renamed;
    if (status && status->succeeded()) {
        std::filesystem::rename(withSound, path, renamed);
        return !renamed;
    }
    return false;
}

} // namespace talveros::test
