#pragma once
// Keeps 12 frames per second of source time. Each kept frame adds (fps - 12) / 12 to a credit, each
// skipped frame takes 1 from it, and a frame is skipped while the credit is above 1. The sums are in
// single precision, as the fan's files have always been made, so the same frames are kept.
#include <cstdint>

namespace talveros {

class FrameRateReduction {
public:
    explicit FrameRateReduction(float sourceFrameRate) : step_((sourceFrameRate - 12.0f) / 12.0f) {}

    // Decides for the next frame of the source: true to encode it, false to skip it.
    bool keepNext() {
        if (credit_ > 1.0f) {
            credit_ -= 1.0f;
            return false;
        }
        credit_ += step_;
        return true;
    }

    // How many of the first `sourceFrames` frames are kept (0 for an unknown count below 1). Counts
    // beyond any real video (a damaged file's header) get the long-run estimate instead of the count.
    static std::int64_t keptFrames(float sourceFrameRate, std::int64_t sourceFrames) {
        constexpr std::int64_t countedUpTo = 100'000'000;
        if (sourceFrames > countedUpTo) {
            const double share = sourceFrameRate > 12.0f ? 12.0 / sourceFrameRate : 1.0;
            return static_cast<std::int64_t>(static_cast<double>(sourceFrames) * share);
        }
        FrameRateReduction reduction(sourceFrameRate);
        std::int64_t kept = 0;
        for (std::int64_t i = 0; i < sourceFrames; ++i) {
            kept += reduction.keepNext() ? 1 : 0;
        }
        return kept;
    }

private:
    float step_;
    float credit_ = 0.0f;
};

} // namespace talveros
