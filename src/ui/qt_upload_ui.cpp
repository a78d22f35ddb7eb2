#include "ui/qt_upload_ui.h"

#include "ui/fan_text.h"
#include "ui/name_filters.h"
#include "ui/qt_host_ui.h"
#include "ui/recent_folders.h"
#include "ui/ui_thread_call.h"
#include "upload/upload_texts.h"

#include <QFile>

namespace talveros {

QtUploadUi::QtUploadUi(QWidget& window, DialogService& dialogs, std::shared_ptr<PortGate> gate)
    : window_(&window), dialogs_(dialogs), gate_(std::move(gate)) {}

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

} // namespace talveros
