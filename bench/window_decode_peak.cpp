// The window's decode of one video, driven without a user, for its peak memory: the file is dropped
// on the window, the options dialog answered (NAME, colourful), the preview ended as soon as it shows
// a picture, and the program ends at "Finished." (or any other closing box), printing that box and
// its peak resident size. bench/window_decode_memory.sh runs it beside talveros-cli on the same clip.
//   QT_QPA_PLATFORM=offscreen window_decode_peak VIDEO OUTPUT_DIR PORT
// PORT is a talveros-sim on 127.0.0.1 (or a port nobody listens on: the decode needs no fan).
#include "decode/decode_options.h"
#include "decode/decode_ui.h"
#include "decode/heap_arenas.h"
#include "decode/media_library.h"
#include "ui/dialog_service.h"
#include "ui/main_window.h"
#include "ui/region_preview.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace {

using namespace talveros;

long residentMb() {
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(statm);
    }
    return resident * 4096 / (1024 * 1024);
}

class ScriptedDialogs final : public DialogService {
public:
    explicit ScriptedDialogs(std::string name) : name_(std::move(name)) {}
    void showMessage(QWidget*, const QString& text, std::function<void()> done) override {
        end(text);
        done();
    }
    void withdrawMessage(QWidget*, const QString&) override {}
    void offerAction(QWidget*, const QString& text, const QString&, std::function<void(bool)> done) override {
        end(text);
        done(false);
    }
    void offerActions(QWidget*, const QString& text, const QStringList&,
                      std::function<void(int)> done) override {
        end(text);
        done(-1);
    }
    void askBetween(QWidget*, const QString&, const QString&, const QString&,
                    std::function<void(bool)> done) override {
        done(false);
    }
    void askToConfirmWithOptOut(QWidget*, const QString&, const QString&, const QString&,
                                std::function<void(bool, bool)> done) override {
        done(false, false);
    }
    void runWifiDialog(QWidget*, const std::string&,
                       std::function<void(std::optional<WifiSettings>)> done) override {
        done(std::nullopt);
    }
    void chooseFiles(QWidget*, const FileQuestion&,
                     std::function<void(std::optional<QStringList>)> done) override {
        done(std::nullopt);
    }
    void editDecodeOptions(QWidget*, const DecodeOptions& options,
                           std::function<void(DecodeOptions)> done) override {
        DecodeOptions answered = options;
        answered.setFileName(name_);
        answered.chooseMode(ColourMode::Colorful);
        done(answered);
    }

private:
    void end(const QString& text) {
        std::printf("%s\n", text.toLocal8Bit().constData());
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
    std::string name_;
};

} // namespace

int main(int argc, char** argv) {
    talveros::limitHeapArenas(); // as the window's own main does
    if (argc != 4) {
        std::fprintf(stderr, "usage: window_decode_peak VIDEO OUTPUT_DIR PORT\n");
        return 2;
    }
    quietVideoReaderLogs();
    QApplication application(argc, argv);
    ScriptedDialogs dialogs("out");
    MainWindowOptions options;
    options.settings.deviceHost = "127.0.0.1";
    options.settings.controlPort = std::atoi(argv[3]);
    options.settings.uploadPort = options.settings.controlPort;
    options.deviceType = 4;
    options.session.decodeOutputFolder = std::filesystem::path(argv[2]);
    WindowParts parts; // outlives the window, as the application's does
    MainWindow window(std::move(options), parts, dialogs);
    window.show();
    std::fprintf(stderr, "resident size with the window open: %ld MB\n", residentMb());
    window.session().decodeFile(argv[1]);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (window.session().decodeState() == DecodeState::selectingRegion &&
            !window.regionPreview().shownCanvas().isNull()) {
            rusage usage{};
            ::getrusage(RUSAGE_SELF, &usage);
            std::fprintf(stderr, "peak resident size before decoding: %ld MB (now %ld MB)\n",
                         usage.ru_maxrss / 1024, residentMb());
            window.session().pressDecodeButton();
        }
    });
    poll.start(50);
    const int status = QApplication::exec();
    window.close();
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("peak resident size: %ld MB\n", usage.ru_maxrss / 1024);
    return status;
}
