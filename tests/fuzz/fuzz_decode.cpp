// Two properties of the decode side, on arbitrary bytes:
// - the .BIN reader: for any device type and frame index the input, repeated to a whole frame, must
//   unpack and draw without fault, and pack back to exactly the same bytes (the layout is a
//   one-to-one map); a short frame must be refused;
// - the frame encoder: a picture of any size from 1 x 1 up, with its circle anywhere (inside, across
//   any edge, around a corner, outside, of radius 0), must encode without fault, and its polar image
//   must be cv::remap's followed by the colour order, the levels and the thinning.
#include "decode/bin_file.h"
#include "decode/frame_encoder.h"
#include "decode/frame_layout.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using namespace talveros;

void checkReader(const std::uint8_t* data, std::size_t size, std::uint8_t type, const DeviceGeometry& g) {
    const std::int64_t frameIndex = data[1] | (data[2] << 8);
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(g.frameBytes));
    for (std::size_t i = 0; i < frame.size(); ++i) {
        frame[i] = data[3 + i % (size - 3)];
    }
    if (!BinFile::unpackFrame(g, type, frameIndex, std::span(frame).first(frame.size() - 1)).empty()) {
        std::abort();
    }
    const cv::Mat polar = BinFile::unpackFrame(g, type, frameIndex, frame);
    BinFile::renderRound(polar, 1 + data[3] % 64);

    std::vector<std::uint8_t> repacked(frame.size());
    for (int k = 0; k < g.linesPerFrame; ++k) {
        packLine(polar.ptr<std::uint8_t>(k), g.planeBytes,
                 repacked.data() + static_cast<std::size_t>(lineSlot(g, k, frameIndex)) * g.lineBytes);
    }
    if (interleavesPairs(type)) {
        interleavePairs(repacked);
    }
    if (repacked != frame) {
        std::abort();
    }
}

// Bytes 1 to 10 choose the picture (1 to 512 pixels a side) and the circle: a centre from one
// radius before the picture to one radius past it, a radius from 0 to twice the larger side.
void checkEncoder(const std::uint8_t* data, std::size_t size, std::uint8_t type, const DeviceGeometry& g) {
    const auto word = [&](std::size_t at) { return data[at] | (data[at + 1] << 8); };
    const int width = 1 + word(1) % 512;
    const int height = 1 + word(3) % 512;
    const int radius = word(5) % (2 * std::max(width, height) + 1);
    const int centreX = -radius + word(7) % (width + 2 * radius + 1);
    const int centreY = -radius + word(9) % (height + 2 * radius + 1);
    const auto mode = static_cast<ColourMode>(data[size - 1] % 3);

    cv::Mat picture(height, width, CV_8UC3);
    for (std::size_t i = 0; i < picture.total() * 3; ++i) {
        picture.data[i] = data[i % size];
    }
    FrameEncoder encoder(g, type, mode, Region{centreX, centreY, radius});
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(g.frameBytes));
    encoder.encodeFrame(picture, frame);

    cv::Mat reference = encoder.newPolarImage();
    samplePolar(picture, encoder.mapX(), encoder.mapY(), reference);
    finishPolarImage(reference, encoder.curve());
    if (cv::countNonZero(reference.reshape(1) != encoder.polarImage().reshape(1)) != 0) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) {
        return 0;
    }
    const std::uint8_t type = data[0];
    const auto geometry = geometryForType(type);
    if (!geometry) {
        return 0;
    }
    checkReader(data, size, type, *geometry);
    if (size >= 11) {
        checkEncoder(data, size, type, *geometry);
    }
    return 0;
}
