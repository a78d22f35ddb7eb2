#pragma once
// Helpers for the decode job's tests: a temporary folder, videos made on the spot (MJPG in .avi
// through OpenCV, or a clip with sound through ffmpeg), and file contents.
#include "decode/process_runner.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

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

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "talveros_decode_XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    // Names of everything in the folder.
    std::set<std::string> names() const {
        std::set<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(path_)) {
            found.insert(entry.path().filename().string());
        }
        return found;
    }

private:
    std::filesystem::path path_;
};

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
    cv::VideoWriter writer(path.string(), cv::CAP_FFMPEG, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), fps,
                           size);
    if (!writer.isOpened()) {
        return false;
    }
    for (int i = 0; i < frames; ++i) {
        writer.write(picture(i));
    }
    return true;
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

inline std::vector<std::uint8_t> fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void writeBytes(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace talveros::test
