#include "ui/qt_decode_ui.h"

#include "decode/decode_texts.h"
#include "i18n/translated_text.h"
#include "ui/decode_progress_window.h"
#include "ui/fan_text.h"
#include "ui/name_filters.h"
#include "ui/qt_host_ui.h"
#include "ui/recent_folders.h"
#include "ui/region_preview.h"
#include "ui/ui_thread_call.h"

#include <QFile>

namespace talveros {
namespace {

// The decode dialog lists every file under one entry, as the program always has.
constexpr std::string_view decodeFileFilter =
    TALVEROS_TEXT("talveros", "The file to be decoded All Files(*.*)|*.*|");

QString localPath(const std::filesystem::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

} // namespace

QtDecodeUi::QtDecodeUi(QWidget& window, DialogService& dialogs, std::shared_ptr<PortGate> gate,
                       ui::RegionPreview& preview, ui::DecodeProgressWindow& progress)
    : window_(&window), dialogs_(dialogs), gate_(std::move(gate)), preview_(preview), progress_(progress) {}

FileQuestion QtDecodeUi::fileQuestion() {
    return FileQuestion{translatedCaption(decode_text::fileDialogTitle), qtNameFilters(decodeFileFilter),
                        true, recent_folders::folder(recent_folders::Kind::videos)};
}

QString QtDecodeUi::audioMissingText(const QString& reason) {
    return tr("No .mp3 sound companion was made (%1); the .BIN file is made without it.").arg(reason);
}

QString QtDecodeUi::previewOnFanAction() {
    return tr("Preview on fan");
}

QString QtDecodeUi::uploadAction() {
    return tr("Upload");
}

QString QtDecodeUi::madeText(const QString& bin) {
    return tr("Made: %1").arg(bin);
}

std::optional<std::filesystem::path> QtDecodeUi::chooseSourceFile() {
    if (onThreadOf(*this)) {
        return std::nullopt;
    }
    const auto chosen = askAndWait<std::optional<QStringList>>(
        *this, gate_, [this](std::function<void(std::optional<QStringList>)> answer) {
            recent_folders::chooseFiles(dialogs_, window_, recent_folders::Kind::videos, fileQuestion(),
                                        std::move(answer));
        });
    if (!chosen || !*chosen || (*chosen)->isEmpty()) {
        return std::nullopt;
    }
    if ((*chosen)->size() > 1) {
        // Several go to the window's queue; this job ends as if none was chosen.
        emit severalVideosChosen(**chosen);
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
            dialogs_.editDecodeOptions(window_, start, answer);
        });
    if (edited) {
        options = std::move(*edited);
    }
}

void QtDecodeUi::setDecodeButtonCaption(std::string_view caption) {
    emit captionChanged(translatedCaption(caption));
}

void QtDecodeUi::message(std::string_view text) {
    QString shown = translatedMessage(text);
    std::optional<ReadyBin> ready;
    {
        const std::lock_guard lock(pendingMutex_);
        // The job tells of its file only when it has finished it, just before its closing message.
        ready = std::exchange(readyBin_, std::nullopt);
        if (ready) {
            shown += QStringLiteral("\n\n") + madeText(ready->path);
        }
        if (!notes_.isEmpty()) {
            shown += QStringLiteral("\n\n") + notes_.join(u'\n');
            notes_.clear();
        }
    }
    if (!ready || onThreadOf(*this)) {
        showMessageAndWait(*this, window_, dialogs_, gate_, shown);
        return;
    }
    QPointer<QtDecodeUi> self(this);
    askAndWait<bool>(*this, gate_, [this, self, shown, ready](std::function<void(bool)> answer) {
        dialogs_.offerActions(window_, shown, {previewOnFanAction(), uploadAction()},
                              [self, ready, answer](int chosen) {
                                  answer(true);
                                  if (self && chosen == 0) {
                                      emit self->previewOnFanRequested(ready->path, ready->deviceType);
                                  } else if (self && chosen == 1) {
                                      emit self->uploadRequested(ready->path);
                                  }
                              });
    });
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

void QtDecodeUi::previewEncoding(const DeviceGeometry& geometry, std::uint8_t deviceType, ColourMode mode) {
    preview_.setFanViewEncoding(geometry, deviceType, mode);
}

void QtDecodeUi::showFanView(const cv::Mat& frame, const Region& region) {
    preview_.showFanView(frame, region);
}

void QtDecodeUi::showProgress(const cv::Mat& keptFrame, std::int64_t framesDone, std::int64_t expectedTotal) {
    progress_.showProgress(keptFrame, framesDone, expectedTotal);
}

void QtDecodeUi::audioCompanionMissing(std::string_view reason) {
    const QString text = audioMissingText(translatedCaption(reason));
    post(*this, [this, text] {
        if (!gate_->closed()) {
            dialogs_.showMessage(window_, text, [] {});
        }
    });
}

void QtDecodeUi::earlierAudioCompanionKept(const std::filesystem::path& earlier,
                                           const std::filesystem::path& keptAs) {
    const QString note = translatedMessage(earlierAudioCompanionKeptText(earlier, keptAs));
    const std::lock_guard lock(pendingMutex_);
    notes_.append(note);
}

void QtDecodeUi::videoHasNoSound() {
    const QString note = translatedMessage(decode_text::noSound);
    const std::lock_guard lock(pendingMutex_);
    notes_.append(note);
}

void QtDecodeUi::binReady(const std::filesystem::path& bin, std::uint8_t deviceType) {
    const QString path = localPath(bin);
    {
        const std::lock_guard lock(pendingMutex_);
        readyBin_ = ReadyBin{path, deviceType};
    }
    // The next upload (or preview) dialog opens where the new file is.
    post(*this, [path] { recent_folders::rememberFolderOf(recent_folders::Kind::binFiles, path); });
}

void QtDecodeUi::rearmPreview() {
    previewAnnounced_ = false;
    const std::lock_guard lock(pendingMutex_);
    notes_.clear();
    readyBin_.reset();
}

} // namespace talveros
