// Feeds arbitrary bytes to the .BIN reader: for any device type and frame index the input, repeated
// to a whole frame, must unpack and draw without fault, and pack back to exactly the same bytes
// (the layout is a one-to-one map). A short frame must be refused.
#include "decode/bin_file.h"
#include "decode/frame_layout.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace talveros;
    if (size < 4) {
        return 0;
    }
    const std::uint8_t type = data[0];
    const std::int64_t frameIndex = data[1] | (data[2] << 8);
    const auto geometry = geometryForType(type);
    if (!geometry) {
        return 0;
    }
    const auto g = *geometry;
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
    return 0;
}
