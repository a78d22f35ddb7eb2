// The region preview's frame rate on a real clip, with and without the live fan view beside it: the
// decode job's own preview loop feeding a RegionPreview on the UI thread, as in the window. Prints the
// clip's frame rate, the canvases the job showed per second and the fan views painted per second.
//   build/release/bin/region_preview_rate CLIP [SECONDS] [TYPE]
// (a 1080p clip: ffmpeg -f lavfi -i testsrc2=size=1920x1080:rate=30:duration=10 -pix_fmt yuv420p clip.mp4)
#include "decode/decode_job.h"
#include "decode/frame_source.h"
#include "ui/region_preview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

using namespace talveros;

class PreviewUi final : public DecodeUi {
public:
    PreviewUi(ui::RegionPreview& preview, std::filesystem::path clip, bool fanView)
        : preview_(preview), clip_(std::move(clip)), fanView_(fanView) {}

    std::optional<std::filesystem::path> chooseSourceFile() override { return clip_; }
    void editDecodeOptions(DecodeOptions& options) override {
        options.setFileName("region-preview-rate");
        options.chooseMode(ColourMode::Common);
    }
    void message(std::string_view) override {}
    cv::Size previewCanvasSize() override { return preview_.canvasSize(); }
    void showPreview(const cv::Mat& canvas) override {
        preview_.showCanvas(canvas);
        ++canvases;
    }
    std::vector<PreviewMouseEvent> takePreviewMouseEvents() override {
        return preview_.takePreviewMouseEvents();
    }
    void previewEncoding(const DeviceGeometry& geometry, std::uint8_t type, ColourMode mode) override {
        if (fanView_) {
            preview_.setFanViewEncoding(geometry, type, mode);
        }
    }
    void showFanView(const cv::Mat& frame, const Region& region) override {
        if (fanView_) {
            preview_.showFanView(frame, region);
        }
    }
    void showProgress(const cv::Mat&, std::int64_t, std::int64_t) override {}
    void audioCompanionMissing(std::string_view) override {}

    std::atomic<long> canvases{0};

private:
    ui::RegionPreview& preview_;
    std::filesystem::path clip_;
    bool fanView_;
};

// One run of `seconds` of preview; prints its figures.
void measure(QApplication& app, const std::filesystem::path& clip, double seconds, std::uint8_t type,
             bool fanView) {
    QWidget window;
    window.resize(906, 542);
    QWidget list(&window);
    list.setGeometry(51, 82, 604, 412); // the window's video list
    ui::RegionPreview preview(&window);
    preview.placeOver(&list);
    window.show();
    preview.show();

    PreviewUi previewUi(preview, clip, fanView);
    DecodeJobSettings settings;
    settings.deviceType = type;
    settings.geometry = *geometryForType(type);
    settings.outputFolder = std::filesystem::temp_directory_path();
    settings.audio = false;
    DecodeControl control;
    control.state = DecodeState::selectingRegion;
    std::thread job([&] { runDecodeJob(control, settings, previewUi); });

    long fanViews = 0;
    qint64 lastKey = 0;
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const qint64 key = preview.shownFanView().cacheKey();
        if (!preview.shownFanView().isNull() && key != lastKey) {
            lastKey = key;
            ++fanViews;
        }
    });
    watch.start();
    // The first second warms up (the file opens, the first frames decode); the rest is measured.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 1000) {
        app.processEvents(QEventLoop::AllEvents, 5);
    }
    const long startCanvases = previewUi.canvases.load();
    const long startViews = fanViews;
    clock.restart();
    while (clock.elapsed() < static_cast<qint64>(seconds * 1000)) {
        app.processEvents(QEventLoop::AllEvents, 5);
    }
    const double elapsed = static_cast<double>(clock.elapsed()) / 1000.0;
    const long shown = previewUi.canvases.load() - startCanvases;
    const long views = fanViews - startViews;
    control.cancel();
    job.join();
    std::printf("fan view %-3s: %7.1f preview frames/s, %6.1f fan views painted/s (%ld frames in %.1f s)\n",
                fanView ? "on" : "off", static_cast<double>(shown) / elapsed,
                static_cast<double>(views) / elapsed, shown, elapsed);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: region_preview_rate CLIP [SECONDS] [TYPE]\n");
        return 2;
    }
    const std::filesystem::path clip = argv[1];
    const double seconds = argc > 2 ? std::atof(argv[2]) : 5.0;
    const auto type = static_cast<std::uint8_t>(argc > 3 ? std::atoi(argv[3]) : 4);
    VideoFileSource source(clip);
    if (!source.isOpened() || !geometryForType(type)) {
        std::fprintf(stderr, "region_preview_rate: cannot open %s, or type %d is not listed\n", argv[1],
                     type);
        return 2;
    }
    std::printf("%s: %dx%d at %.2f frames/s, type %d\n", argv[1], source.frameSize().width,
                source.frameSize().height, static_cast<double>(source.frameRate()), type);
    measure(app, clip, seconds, type, false);
    measure(app, clip, seconds, type, true);
    return 0;
}
