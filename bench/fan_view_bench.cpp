// The fan-view player's cost per frame against the 12 frames per second it plays at: drawing a frame
// (read, unpack, renderRound, to a QImage) on its drawing thread, and scaling it into an 800-pixel
// view on the UI thread. x12fps is how many times over the player could keep up. Also the region
// preview's live fan view: one 1080p frame encoded, unpacked and drawn round, on its drawing thread;
// and the compose dialog's "On the fan" view: a frame of a spinning 1080p picture with a ring of text
// drawn by the composer, encoded and drawn round.
#include "compose/composer.h"
#include "decode/frame_encoder.h"
#include "ui/compose_live_view.h"
#include "ui/fan_view_player.h"
#include "ui/fan_view_preview.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>

#include <opencv2/core.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

using namespace talveros;

// A two-frame .BIN of random pictures for `type`, in the temporary folder.
std::filesystem::path benchBin(std::uint8_t type) {
    const auto path =
        std::filesystem::temp_directory_path() / ("talveros-fan-view-bench-" + std::to_string(type) + ".BIN");
    cv::Mat source(1080, 1920, CV_8UC3);
    cv::RNG rng(type);
    rng.fill(source, cv::RNG::UNIFORM, 0, 256);
    const auto geometry = *geometryForType(type);
    FrameEncoder encoder(geometry, type, ColourMode::Common, Region{960, 540, 540});
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(geometry.frameBytes));
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < 2; ++i) {
        encoder.encodeFrame(source, frame);
        out.write(reinterpret_cast<const char*>(frame.data()), static_cast<std::streamsize>(frame.size()));
    }
    return path;
}

using Clock = std::chrono::steady_clock;

// Frames per second reached over the loop that started at `start`, as a multiple of 12.
void perFrame(benchmark::State& state, Clock::time_point start) {
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.counters["x12fps"] =
        static_cast<double>(state.iterations()) / seconds / ui::FanViewPlayer::framesPerSecond;
}

// range(0): device type.
void drawFrame(benchmark::State& state) {
    const auto type = static_cast<std::uint8_t>(state.range(0));
    const auto path = benchBin(type);
    std::string error;
    const auto file = BinFile::open(path, type, error);
    const auto start = Clock::now();
    for (auto _ : state) {
        QImage image = ui::FanViewPlayer::drawFrame(*file, 1, error);
        benchmark::DoNotOptimize(image.constBits());
    }
    perFrame(state, start);
    std::filesystem::remove(path);
}

void drawFrameArgs(benchmark::internal::Benchmark* b) {
    for (const auto& info : listedDeviceTypes()) {
        b->Arg(info.type);
    }
}
BENCHMARK(drawFrame)->Apply(drawFrameArgs)->Unit(benchmark::kMillisecond)->UseRealTime();

// range(0): device type. The live view of a 1080p frame's full-height circle.
void drawLiveView(benchmark::State& state) {
    const auto type = static_cast<std::uint8_t>(state.range(0));
    cv::Mat source(1080, 1920, CV_8UC3);
    cv::RNG rng(type);
    rng.fill(source, cv::RNG::UNIFORM, 0, 256);
    const FrameEncoder encoder(*geometryForType(type), type, ColourMode::Common, Region{960, 540, 540});
    std::string error;
    for (auto _ : state) {
        QImage image = ui::FanViewPreview::draw(encoder, source, error);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(drawLiveView)->Apply(drawFrameArgs)->Unit(benchmark::kMillisecond)->UseRealTime();

// range(0): device type. The compose dialog's view of a spinning 1920x1080 picture, pulsing, with a
// ring of text over it, frame after frame.
void drawComposeView(benchmark::State& state) {
    const auto type = static_cast<std::uint8_t>(state.range(0));
    const auto geometry = *geometryForType(type);
    const auto path = std::filesystem::temp_directory_path() / "talveros-compose-view-bench.png";
    std::ofstream(path) << "read by the reader below";
    cv::Mat picture(1080, 1920, CV_8UC3);
    cv::RNG rng(type);
    rng.fill(picture, cv::RNG::UNIFORM, 0, 256);
    compose::Composition composition;
    compose::Layer& logo = composition.layers.emplace_back();
    logo.pictures = {path};
    logo.spin = 0.5;
    logo.pulse = compose::Pulse{1.2, 2.0};
    compose::Layer& ring = composition.layers.emplace_back();
    ring.kind = compose::Layer::Kind::Text;
    ring.text = "OPEN · OPEN · OPEN";
    ring.placement = compose::Placement::Ring;
    std::string why;
    const auto composer = compose::Composer::prepare(composition, geometry.pixelsPerLine, why,
                                                     [&](const std::filesystem::path&) { return picture; });
    std::filesystem::remove(path);
    if (!composer) {
        state.SkipWithError(why.c_str());
        return;
    }
    const FrameEncoder encoder(geometry, type, ColourMode::Colorful, composer->region());
    cv::Mat scratch;
    std::int64_t index = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
        QImage image =
            ui::ComposeLiveView::drawFrame(*composer, encoder, index++ % composer->frameCount(), scratch);
        benchmark::DoNotOptimize(image.constBits());
    }
    perFrame(state, start);
}
BENCHMARK(drawComposeView)->Apply(drawFrameArgs)->Unit(benchmark::kMillisecond)->UseRealTime();

// The UI thread's share: the largest type's picture (512 x 512) scaled smoothly into an 800 x 800 view.
void paintScaled(benchmark::State& state) {
    const auto path = benchBin(4);
    std::string error;
    const QImage frame = ui::FanViewPlayer::drawFrame(*BinFile::open(path, 4, error), 1, error);
    QImage view(800, 800, QImage::Format_RGB32);
    const auto start = Clock::now();
    for (auto _ : state) {
        QPainter painter(&view);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(0, 0, 800, 800), frame);
        painter.end();
        benchmark::DoNotOptimize(view.constBits());
    }
    perFrame(state, start);
    std::filesystem::remove(path);
}
BENCHMARK(paintScaled)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
