#include "ui/qt_decode_ui.h"

#include "decode/decode_texts.h"
#include "ui/decode_progress_window.h"
#include "ui/fan_text.h"
#include "ui/name_filters.h"
#include "ui/qt_host_ui.h"
#include "ui/region_preview.h"
#include "ui/ui_thread_call.h"

#include <QFile>

namespace talveros {
namespace {

// The decode dialog lists every file under one entry, as the program always has.
constexpr std::string_view decodeFileFilter = "The file to be decoded All Files(*.*)|*.*|";

} // namespace

QtDecodeUi::QtDecodeUi(QWidget& window, Answerer& answerer, std::shared_ptr<PortGate> gate,
                       ui::RegionPreview& preview, ui::DecodeProgressWindow& progress)
    : window_(&window), answerer_(answerer), gate_(std::move(gate)), preview_(preview), progress_(progress) {}

FileQuestion QtDecodeUi::fileQuestion() {
    return FileQuestion{visibleText(decode_text::fileDialogTitle), qtNameFilters(decodeFileFilter), false};
}

QString QtDecodeUi::audioMissingText(const QString& reason) {
    return tr("No .mp3 sound companion was made (%1); the .BIN file is made without it.").arg(reason);
}

std::optional<std::filesystem::path> QtDecodeUi::chooseSourceFile() {
    if (onThreadOf(*this)) {
        return std::nullopt;
    }
    const auto chosen = askAndWait<std::optional<QStringList>>(
        *this, gate_, [this](std::function<void(std::optional<QStringList>)> answer) {
            answerer_.chooseFiles(window_, fileQuestion(), answer);
        });
    if (!chosen || !*chosen || (*chosen)->isEmpty()) {
        return std::nullopt;
    }
    return std::filesystem::path(QFile::encodeName((*chosen)->front()).toStdString());
}

void QtDecodeUi::editDecodeOptions(DecodeOptions& options) {
    if (onThreadOf(*this)) {
        return;
    }
    const DecodeOptions start = options;
    auto edited =
        askAndWait<DecodeOptions>(*this, gate_, [this, start](std::function<void(DecodeOptions)> answer) {
            answerer_.editDecodeOptions(window_, start, answer);
        });
    if (edited) {
        options = std::move(*edited);
    }
}

void QtDecodeUi::setDecodeButtonCaption(std::string_view caption) {
    emit captionChanged(visibleText(caption));
}

void QtDecodeUi::message(std::string_view text) {
    showMessageAndWait(*this, window_, answerer_, gate_, text);
}

cv::Size QtDecodeUi::previewCanvasSize() {
    return preview_.canvasSize();
}

void QtDecodeUi::showPreview(const cv::Mat& canvas) {
    preview_.showCanvas(canvas);
    if (!previewAnnounced_.exchange(true)) {
        emit previewStarted();
    }
}

std::vector<PreviewMouseEvent> QtDecodeUi::takePreviewMouseEvents() {
    return preview_.takePreviewMouseEvents();
}

void QtDecodeUi::showProgress(const cv::Mat& keptFrame, std::int64_t framesDone, std::int64_t expectedTotal) {
    progress_.showProgress(keptFrame, framesDone, expectedTotal);
}

void QtDecodeUi::audioCompanionMissing(std::string_view reason) {
    const QString text = audioMissingText(visibleText(reason));
    post(*this, [this, text] {
        if (!gate_->closed()) {
            answerer_.showMessage(window_, text, [] {});
        }
    });
}

} // namespace talveros
