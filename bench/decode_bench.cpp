// The frame encoder's cost per frame, and the packing step against the floor of copying the same
// bytes. Everything runs on one core: OpenCV's own threads are switched off.
#include "decode/frame_encoder.h"

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>

#include <cstring>
#include <vector>

namespace {

using namespace talveros;

cv::Mat hdFrame() {
    cv::Mat frame(1080, 1920, CV_8UC3);
    cv::RNG rng(1);
    rng.fill(frame, cv::RNG::UNIFORM, 0, 256);
    return frame;
}

// range(0): device type; range(1): region radius (960: the default circle of a 1920 x 1080 picture,
// half of it outside the frame; 540: the largest circle inside the frame, every sample real).
void encodeFrame(benchmark::State& state) {
    const auto type = static_cast<std::uint8_t>(state.range(0));
    const auto geometry = *geometryForType(type);
    const cv::Mat source = hdFrame();
    FrameEncoder encoder(geometry, type, ColourMode::Common,
                         Region{960, 540, static_cast<int>(state.range(1))});
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(geometry.frameBytes));
    for (auto _ : state) {
        encoder.encodeFrame(source, frame);
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * geometry.frameBytes);
}

void encodeFrameArgs(benchmark::internal::Benchmark* b) {
    for (const auto& info : listedDeviceTypes()) {
        b->Args({info.type, 540});
    }
    b->Args({4, 960});
}
BENCHMARK(encodeFrame)->Apply(encodeFrameArgs)->Unit(benchmark::kMicrosecond);

// Only the polar sampling of type 4, the step that dominates a frame: cv::remap alone, then this
// program's exact sampler (which also swaps the colours and applies the levels).
void samplePolarType4(benchmark::State& state) {
    const auto geometry = *geometryForType(4);
    const cv::Mat source = hdFrame();
    FrameEncoder encoder(geometry, 4, ColourMode::Common, Region{960, 540, 540});
    cv::Mat polar = encoder.newPolarImage();
    for (auto _ : state) {
        samplePolar(source, encoder.mapX(), encoder.mapY(), polar);
        benchmark::DoNotOptimize(polar.data);
    }
}
BENCHMARK(samplePolarType4)->Unit(benchmark::kMicrosecond);

void polarSamplerType4(benchmark::State& state) {
    const auto geometry = *geometryForType(4);
    const cv::Mat source = hdFrame();
    FrameEncoder encoder(geometry, 4, ColourMode::Common, Region{960, 540, 540});
    PolarSampler sampler(encoder.mapX(), encoder.mapY());
    sampler.setKernel(static_cast<SamplerKernel>(state.range(0)));
    cv::Mat polar = encoder.newPolarImage();
    for (auto _ : state) {
        sampler.sampleAndLevel(source, polar, encoder.curve());
        benchmark::DoNotOptimize(polar.data);
    }
}
BENCHMARK(polarSamplerType4)
    ->Arg(static_cast<int>(SamplerKernel::Portable))
    ->Arg(static_cast<int>(SamplerKernel::Avx2))
    ->Unit(benchmark::kMicrosecond);

// Packing every line of a type 4 frame with one kernel (range(0) = PackKernel).
void packFrameType4(benchmark::State& state) {
    const auto kernel = static_cast<PackKernel>(state.range(0));
    bool available = false;
    for (const auto k : availablePackKernels()) {
        available = available || k == kernel;
    }
    if (!available) {
        state.SkipWithError("kernel not available on this processor");
        return;
    }
    const auto g = *geometryForType(4);
    cv::Mat polar(g.linesPerFrame, g.pixelsPerLine, CV_8UC3);
    cv::RNG(2).fill(polar, cv::RNG::UNIFORM, 0, 256);
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(g.frameBytes));
    for (auto _ : state) {
        int cursor = 0;
        for (int k = 0; k < g.linesPerFrame; ++k) {
            cursor = (cursor == 0 ? g.frameBytes : cursor) - g.lineBytes;
            packLine(polar.ptr<std::uint8_t>(k), g.planeBytes, frame.data() + cursor, kernel);
        }
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * g.frameBytes);
}
BENCHMARK(packFrameType4)
    ->Arg(static_cast<int>(PackKernel::Portable))
    ->Arg(static_cast<int>(PackKernel::Sse2))
    ->Arg(static_cast<int>(PackKernel::Avx2))
    ->Unit(benchmark::kMicrosecond);

// The floor: a cache-hot copy of one type 4 frame.
void memcpyFrameType4(benchmark::State& state) {
    const auto g = *geometryForType(4);
    std::vector<std::uint8_t> from(static_cast<std::size_t>(g.frameBytes), 7), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * g.frameBytes);
}
BENCHMARK(memcpyFrameType4)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    cv::setNumThreads(0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
