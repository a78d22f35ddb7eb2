#include "ui/qt_upload_ui.h"

#include "ui/fan_text.h"
#include "ui/name_filters.h"
#include "ui/qt_host_ui.h"
#include "ui/recent_folders.h"
#include "ui/ui_thread_call.h"
#include "ui/upload_story_text.h"
#include "upload/upload_batch.h"
#include "upload/upload_texts.h"

#include <QFile>

namespace talveros {

QtUploadUi::QtUploadUi(QWidget& window, DialogService& dialogs, std::shared_ptr<PortGate> gate)
    : window_(&window), dialogs_(dialogs), gate_(std::move(gate)) {
    storyTimer_.setInterval(storyInterval);
    connect(&storyTimer_, &QTimer::timeout, this, &QtUploadUi::tellStory);
}

FileQuestion QtUploadUi::fileQuestion() {
    return FileQuestion{translatedCaption(upload_text::dialogTitle), qtNameFilters(upload_text::dialogFilter),
                        true, recent_folders::folder(recent_folders::Kind::binFiles)};
}

void QtUploadUi::setUploadCaption(std::string_view caption) {
    emit captionChanged(translatedCaption(caption));
}

void QtUploadUi::message(std::string_view text) {
    showMessageAndWait(*this, window_, dialogs_, gate_, text);
}

void QtUploadUi::warning(std::string_view text) {
    const QString shown = translatedMessage(text);
    post(*this, [this, shown] {
        if (!gate_->closed()) {
            dialogs_.showMessage(window_, shown, [] {});
        }
    });
}

std::optional<std::vector<std::string>> QtUploadUi::chooseFiles() {
    if (onThreadOf(*this)) {
        return std::nullopt;
    }
    const auto chosen = askAndWait<std::optional<QStringList>>(
        *this, gate_, [this](std::function<void(std::optional<QStringList>)> answer) {
            recent_folders::chooseFiles(dialogs_, window_, recent_folders::Kind::binFiles, fileQuestion(),
                                        std::move(answer));
        });
    if (!chosen || !*chosen || (*chosen)->isEmpty()) {
        return std::nullopt;
    }
    std::vector<std::string> files;
    for (const QString& file : **chosen) {
        files.push_back(QFile::encodeName(file).toStdString());
    }
    return files;
}

void QtUploadUi::batchStarted(const std::vector<std::string>& files) {
    {
        // The sizes are looked at here, on the upload thread: a file on a slow disk holds no window.
        std::lock_guard lock(storyMutex_);
        story_.begin(UploadStory::sizesOf(files), UploadClock::now());
        storyRunning_ = true;
    }
    post(*this, [this] {
        emit batchStarting();
        storyTimer_.start();
        tellStory();
    });
}

void QtUploadUi::fileStarted(std::size_t index) {
    {
        std::lock_guard lock(storyMutex_);
        story_.fileStarted(index, UploadClock::now());
    }
    post(*this, [this] { tellStory(); });
}

void QtUploadUi::onProgress(std::string_view, std::int64_t sent, std::int64_t total) {
    // Every chunk: kept, and told at the timer's pace.
    std::lock_guard lock(storyMutex_);
    story_.progress(sent, total, UploadClock::now());
}

void QtUploadUi::tellStory() {
    std::optional<UploadStory::Snapshot> story;
    {
        std::lock_guard lock(storyMutex_);
        if (storyRunning_) {
            story = story_.snapshot(UploadClock::now());
        }
    }
    if (story && !gate_->closed()) {
        emit storyChanged(UploadStoryText::story(*story));
    }
}

void QtUploadUi::endStory() {
    {
        std::lock_guard lock(storyMutex_);
        storyRunning_ = false;
    }
    post(*this, [this] {
        storyTimer_.stop();
        emit storyChanged(QString());
    });
}

void QtUploadUi::batchEnded(const UploadBatchOutcome& outcome, std::string_view text) {
    endStory();
    if (!endBox_) {
        message(text);
        return;
    }
    const QString shown = messageText(text);
    if (onThreadOf(*this)) {
        if (!gate_->closed()) {
            endBox_(outcome, shown, [] {});
        }
        return;
    }
    askAndWait<bool>(*this, gate_, [this, outcome, shown](std::function<void(bool)> answer) {
        endBox_(outcome, shown, [answer] { answer(true); });
    });
}

} // namespace talveros
