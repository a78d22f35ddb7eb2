#include "cli/commands.h"
#include "cli/decode_options.h"
#include "decode/file_output.h"
#include "decode/frame_encoder.h"
#include "decode/media_library.h"
#include "decode/region_selection.h"

#include <opencv2/core/utils/logger.hpp>
#include <opencv2/imgproc.hpp>

#include <filesystem>
#include <ostream>

namespace talveros::cli {
namespace {

// A blue-green-red-alpha picture on black, the fan's "LEDs off": what is transparent stays dark.
cv::Mat overBlack(const cv::Mat& bgra) {
    cv::Mat bgr, alpha;
    cv::cvtColor(bgra, bgr, cv::COLOR_BGRA2BGR);
    cv::extractChannel(bgra, alpha, 3);
    cv::cvtColor(alpha, alpha, cv::COLOR_GRAY2BGR);
    cv::multiply(bgr, alpha, bgr, 1.0 / 255.0);
    return bgr;
}

// The picture as 8-bit blue-green-red: anything the image codecs read, else the first frame the video
// reader gets from it.
cv::Mat readPicture(const std::string& path) {
    const PictureCodecs* pictures = pictureCodecs();
    if (!pictures) {
        return {};
    }
    cv::Mat picture;
    try {
        picture = pictures->readPicture(path);
        const MediaLibrary* media = picture.empty() ? mediaLibrary() : nullptr;
        if (media) {
            auto reader = media->newVideoReader();
            std::string why;
            if (reader->open(path, {}, why) && reader->grab()) {
                reader->retrieve(picture);
            }
        }
    } catch (const cv::Exception&) {
        return {};
    }
    if (picture.empty() || picture.depth() != CV_8U) {
        return {};
    }
    if (picture.channels() == 1) {
        cv::cvtColor(picture, picture, cv::COLOR_GRAY2BGR);
    } else if (picture.channels() == 4) {
        picture = overBlack(picture);
    }
    return picture.channels() == 3 ? picture : cv::Mat();
}

} // namespace

int runEncodeImage(CliContext& context, const ParsedOptions& options) {
    const std::string input = onePositional(options, "picture");
    const std::uint8_t type = listedTypeOption(options);
    const std::string modeText = requiredOption(options, "--mode");
    const auto mode = parseColourMode(modeText);
    if (!mode) {
        throw UsageError("--mode is colorful, common or highlight, not \"" + modeText + "\"");
    }
    const bool regionGiven = options.has("--region");
    Region chosen{};
    if (regionGiven) {
        chosen = regionOption(requiredOption(options, "--region"));
    }
    const std::string output = requiredOption(options, "-o");

    std::error_code ec;
    if (!std::filesystem::is_regular_file(input, ec)) {
        context.err << "talveros-cli encode-image: cannot read " << input << ": no such file\n";
        return exit_code::usage;
    }
    // The video reader's own complaints about files it cannot open would only repeat ours.
    const auto logLevel = cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT);
    const cv::Mat picture = readPicture(input);
    cv::utils::logging::setLogLevel(logLevel);
    if (picture.empty()) {
        context.err << "talveros-cli encode-image: cannot read " << input << " as a picture or video\n";
        return exit_code::usage;
    }

    if (picture.cols > FrameEncoder::maxSourceSide || picture.rows > FrameEncoder::maxSourceSide) {
        context.err << "talveros-cli encode-image: " << input << ": " << sourceTooLarge(picture.size())
                    << '\n';
        return exit_code::usage;
    }

    if (!regionGiven) {
        RegionSelection selection;
        selection.reset(picture.size(), picture.size());
        chosen = selection.toSourceRegion();
    }
    const auto geometry = *geometryForType(type);
    FrameEncoder encoder(geometry, type, *mode, chosen);
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(geometry.frameBytes));
    try {
        encoder.encodeFrame(picture, frame);
    } catch (const std::exception& e) {
        context.err << "talveros-cli encode-image: cannot encode " << input << ": " << e.what() << '\n';
        return exit_code::unreachable;
    }

    std::string error;
    if (!writeFileReplacing(output, frame, error)) {
        context.err << "talveros-cli encode-image: " << error << '\n';
        return exit_code::usage;
    }
    context.out << "wrote " << output << ": 1 frame of type " << int(type) << " (" << geometry.frameBytes
                << " bytes) from " << picture.cols << " x " << picture.rows << ", region centre ("
                << chosen.centreX << ", " << chosen.centreY << ") radius " << chosen.radius << '\n';
    return exit_code::ok;
}

} // namespace talveros::cli
