#include "ui/qt_decode_ui.h"

#include "decode/decode_texts.h"
#include "ui/fan_text.h"
#include "ui/name_filters.h"
#include "ui/qt_host_ui.h"
#include "ui/ui_thread_call.h"

#include <QFile>

#include <algorithm>
#include <utility>

#include <opencv2/imgproc.hpp>

namespace talveros {
namespace {

// The decode dialog lists every file under one entry, as the program always has.
constexpr std::string_view decodeFileFilter = "The file to be decoded All Files(*.*)|*.*|";

// A deep copy of a BGR picture, so the job may reuse its buffer as soon as the call returns.
QImage copyOf(const cv::Mat& picture) {
    if (picture.empty() || picture.type() != CV_8UC3) {
        return {};
    }
    return QImage(picture.data, picture.cols, picture.rows, static_cast<qsizetype>(picture.step),
                  QImage::Format_BGR888)
        .copy();
}

} // namespace

QtDecodeUi::QtDecodeUi(QWidget& window, Answerer& answerer, std::shared_ptr<PortGate> gate)
    : window_(&window), answerer_(answerer), gate_(std::move(gate)) {}

FileQuestion QtDecodeUi::fileQuestion() {
    return FileQuestion{visibleText(decode_text::fileDialogTitle), qtNameFilters(decodeFileFilter), false};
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

void QtDecodeUi::setPreviewCanvasSize(QSize size) {
    canvasWidth_ = size.width();
    canvasHeight_ = size.height();
}

cv::Size QtDecodeUi::previewCanvasSize() {
    return {canvasWidth_.load(), canvasHeight_.load()};
}

void QtDecodeUi::showPreview(const cv::Mat& canvas) {
    QImage picture = copyOf(canvas);
    bool wake = false;
    {
        std::lock_guard lock(pictureMutex_);
        preview_ = std::move(picture);
        wake = !std::exchange(previewPosted_, true);
    }
    if (wake) {
        post(*this, [this] { deliverPreview(); });
    }
}

void QtDecodeUi::deliverPreview() {
    QImage picture;
    {
        std::lock_guard lock(pictureMutex_);
        picture = std::exchange(preview_, QImage());
        previewPosted_ = false;
    }
    if (!picture.isNull() && !gate_->closed()) {
        emit previewReady(picture);
    }
}

void QtDecodeUi::showProgress(const cv::Mat& keptFrame, std::int64_t framesDone, std::int64_t expectedTotal) {
    QImage picture;
    if (!keptFrame.empty()) {
        const double scale = std::min({1.0, static_cast<double>(progressPictureWidth) / keptFrame.cols,
                                       static_cast<double>(progressPictureHeight) / keptFrame.rows});
        cv::Mat small;
        cv::resize(keptFrame, small, cv::Size(), scale, scale, cv::INTER_AREA);
        picture = copyOf(small);
    }
    bool wake = false;
    {
        std::lock_guard lock(pictureMutex_);
        progress_ = Progress{std::move(picture), framesDone, expectedTotal};
        wake = !std::exchange(progressPosted_, true);
    }
    if (wake) {
        post(*this, [this] { deliverProgress(); });
    }
}

void QtDecodeUi::deliverProgress() {
    Progress progress;
    {
        std::lock_guard lock(pictureMutex_);
        progress = std::exchange(progress_, Progress());
        progressPosted_ = false;
    }
    if (!gate_->closed()) {
        emit progressReady(progress.frame, progress.done, progress.total);
    }
}

std::vector<PreviewMouseEvent> QtDecodeUi::takePreviewMouseEvents() {
    std::lock_guard lock(mouseMutex_);
    return std::exchange(mouseEvents_, {});
}

void QtDecodeUi::addPreviewMouseEvent(const PreviewMouseEvent& event) {
    std::lock_guard lock(mouseMutex_);
    mouseEvents_.push_back(event);
}

void QtDecodeUi::audioCompanionMissing(std::string_view reason) {
    emit audioMissing(visibleText(reason));
}

} // namespace talveros
