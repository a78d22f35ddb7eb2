#include "decode/bin_file.h"

#include "decode/frame_layout.h"

#include <cmath>
#include <fstream>
#include <numbers>
#include <system_error>
#include <vector>

namespace talveros {

std::optional<BinFile> BinFile::open(const std::filesystem::path& path, std::uint8_t deviceType,
                                     std::string& error) {
    const auto geometry = geometryForType(deviceType);
    if (!geometry) {
        error = "device type " + std::to_string(deviceType) + " is not a listed type";
        return std::nullopt;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = "cannot read " + path.string() + ": not a file";
        return std::nullopt;
    }
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        error = "cannot read " + path.string() + ": " + ec.message();
        return std::nullopt;
    }
    std::ifstream probe(path, std::ios::binary);
    if (!probe) {
        error = "cannot open " + path.string();
        return std::nullopt;
    }
    BinFile file;
    file.path_ = path;
    file.geometry_ = *geometry;
    file.deviceType_ = deviceType;
    file.fileBytes_ = size;
    file.frameCount_ = static_cast<std::int64_t>(size / static_cast<std::uintmax_t>(geometry->frameBytes));
    return file;
}

std::optional<cv::Mat> BinFile::readPolarFrame(std::int64_t frameIndex, std::string& error) const {
    if (frameIndex < 0 || frameIndex >= frameCount_) {
        error = "frame " + std::to_string(frameIndex) + " is not in the file (it holds " +
                std::to_string(frameCount_) + " frames)";
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(geometry_.frameBytes));
    std::ifstream in(path_, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(frameIndex) * geometry_.frameBytes);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!in || in.gcount() != static_cast<std::streamsize>(bytes.size())) {
        error = "cannot read frame " + std::to_string(frameIndex) + " of " + path_.string();
        return std::nullopt;
    }
    return unpackFrame(geometry_, deviceType_, frameIndex, bytes);
}

cv::Mat BinFile::unpackFrame(const DeviceGeometry& geometry, std::uint8_t deviceType, std::int64_t frameIndex,
                             std::span<const std::uint8_t> frame) {
    if (geometry.frameBytes <= 0 || frame.size() < static_cast<std::size_t>(geometry.frameBytes)) {
        return {};
    }
    std::vector<std::uint8_t> bytes(frame.begin(), frame.begin() + geometry.frameBytes);
    if (interleavesPairs(deviceType)) {
        deinterleavePairs(bytes);
    }
    cv::Mat polar(geometry.linesPerFrame, geometry.pixelsPerLine, CV_8UC3);
    for (int k = 0; k < geometry.linesPerFrame; ++k) {
        const int slot = lineSlot(geometry, k, frameIndex);
        unpackLine(bytes.data() + static_cast<std::size_t>(slot) * geometry.lineBytes, geometry.planeBytes,
                   polar.ptr<std::uint8_t>(k));
    }
    return polar;
}

cv::Mat BinFile::renderRound(const cv::Mat& polarRgb, int diameter) {
    const int p = polarRgb.cols;
    const int l = polarRgb.rows;
    if (polarRgb.empty() || polarRgb.type() != CV_8UC3) {
        return {};
    }
    if (diameter <= 0) {
        diameter = 2 * p;
    }
    cv::Mat round = cv::Mat::zeros(diameter, diameter, CV_8UC3);
    const double half = diameter / 2.0;
    const double pixelsPerOutput = p / half;
    for (int y = 0; y < diameter; ++y) {
        auto* out = round.ptr<std::uint8_t>(y);
        for (int x = 0; x < diameter; ++x, out += 3) {
            const double dx = x + 0.5 - half;
            const double dy = y + 0.5 - half;
            const int pixel = static_cast<int>(std::floor(std::hypot(dx, dy) * pixelsPerOutput + 0.5));
            if (pixel >= p) {
                continue;
            }
            double turn = std::atan2(dy, dx) / (2 * std::numbers::pi);
            if (turn < 0) {
                turn += 1;
            }
            const int line = static_cast<int>(std::floor(turn * l + 0.5)) % l;
            const auto* rgb = polarRgb.ptr<std::uint8_t>(line) + 3 * pixel;
            out[0] = rgb[2];
            out[1] = rgb[1];
            out[2] = rgb[0];
        }
    }
    return round;
}

} // namespace talveros
