#pragma once
// Reads a .BIN file back: how many frames it holds for a device type, each frame unpacked to the
// polar image it was packed from, and that image drawn as the round picture the fan shows. This is how
// a user checks a conversion before uploading it.
#include "decode/device_geometry.h"

#include <opencv2/core.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace talveros {

class BinFile {
public:
    // Opens `path` as a file made for `deviceType`. nullopt with `error` set for an unlisted type or a
    // file that cannot be read. A size that is not a whole number of frames still opens: frameCount()
    // counts the whole frames and trailingBytes() reports the rest, for the caller to report.
    static std::optional<BinFile> open(const std::filesystem::path& path, std::uint8_t deviceType,
                                       std::string& error);

    const DeviceGeometry& geometry() const { return geometry_; }
    std::uint8_t deviceType() const { return deviceType_; }
    std::uintmax_t fileBytes() const { return fileBytes_; }
    std::int64_t frameCount() const { return frameCount_; }
    std::uintmax_t trailingBytes() const {
        return fileBytes_ % static_cast<std::uintmax_t>(geometry_.frameBytes);
    }
    bool wholeFrames() const { return trailingBytes() == 0; }

    // Frame `frameIndex` unpacked to its polar image (CV_8UC3, L rows x P columns, red-green-blue,
    // pixel 0 at the hub). nullopt with `error` set for an index outside the file or a read failure.
    std::optional<cv::Mat> readPolarFrame(std::int64_t frameIndex, std::string& error) const;

    // The inverse of packing: frame bytes (frameBytes of them) of frame `frameIndex` of a file to the
    // polar red-green-blue image. An empty image when `frame` holds fewer than frameBytes bytes.
    static cv::Mat unpackFrame(const DeviceGeometry& geometry, std::uint8_t deviceType,
                               std::int64_t frameIndex, std::span<const std::uint8_t> frame);

    // The round picture the fan shows for a polar red-green-blue image: a square of `diameter` pixels
    // (default 2P) in blue-green-red order, ready for imwrite, black outside the disc, line 0 pointing
    // along +x and lines following towards +y, as the encoder sampled them. An empty image for an empty
    // or non-8-bit 3-channel input.
    static cv::Mat renderRound(const cv::Mat& polarRgb, int diameter = 0);

private:
    std::filesystem::path path_;
    DeviceGeometry geometry_;
    std::uint8_t deviceType_ = noDeviceType;
    std::uintmax_t fileBytes_ = 0;
    std::int64_t frameCount_ = 0;
};

} // namespace talveros
