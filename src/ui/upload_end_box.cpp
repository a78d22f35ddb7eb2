#include "ui/upload_end_box.h"

#include "host/host_texts.h"
#include "host/video_list.h"
#include "protocol/upload_reply.h"
#include "ui/fan_text.h"
#include "ui/qt_host_ui.h"
#include "ui/qt_session_events.h"
#include "ui/qt_upload_ui.h"
#include "upload/upload_batch.h"

#include <QFile>

#include <filesystem>

namespace talveros {
namespace {

QString lostConnectionText() {
    return messageText(text::lostConnection);
}

// The bare names of `paths`, one a line, indented under their heading.
QString nameLines(const std::vector<std::string>& paths) {
    QStringList lines;
    for (const std::string& path : paths) {
        const std::string name = std::filesystem::path(path).filename().string();
        lines << QStringLiteral("  ") +
                     captionText(QFile::decodeName(QByteArray::fromStdString(name)).toStdString());
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

UploadEndBox::UploadEndBox(QWidget& window, DialogService& dialogs, HostSession& session, QtHostUi& host,
                           QtUploadUi& upload, QtSessionEvents& events)
    : QObject(&window), window_(&window), dialogs_(dialogs), session_(session), host_(host), upload_(upload) {
    upload.setEndBox(
        [this](const UploadBatchOutcome& outcome, const QString& message, std::function<void()> dismissed) {
            show(outcome, message, std::move(dismissed));
        });
    host.setNoticeFilter([this](const QString& text) { return holdNotice(text); });
    connect(&upload, &QtUploadUi::batchStarting, this, [this] {
        batchRunning_ = true;
        lossHeld_ = false;
        listedAtStart_.clear();
        if (session_.state().connected.load()) {
            VideoList& list = session_.videoList();
            for (int row = 0; row < list.rowCount(); ++row) {
                listedAtStart_.push_back(list.cellText(row, column::name));
            }
        }
    });
    connect(&events, &QtSessionEvents::linkEvent, this, &UploadEndBox::followLink);
}

UploadEndBox::~UploadEndBox() {
    upload_.setEndBox({});
    host_.setNoticeFilter({});
}

QString UploadEndBox::sendRestAction() {
    return tr("Send the rest");
}

bool UploadEndBox::tellsFiles(const UploadBatchOutcome& outcome) {
    // A cancel of a batch of one file says all there is to say by itself.
    const bool cancelled = outcome.result == upload_result::cancelled && outcome.files.size() > 1;
    return outcome.end == UploadBatchOutcome::End::Stopped && (cancelled || offersRest(outcome));
}

bool UploadEndBox::offersRest(const UploadBatchOutcome& outcome) {
    return outcome.end == UploadBatchOutcome::End::Stopped &&
           (outcome.result == upload_result::connectionLost ||
            outcome.result == upload_result::cannotConnect);
}

QString UploadEndBox::text(const UploadBatchOutcome& outcome, const QString& message, bool linkLost,
                           const std::vector<std::string>& listedAtStart) {
    QString text = linkLost ? lostConnectionText() + QLatin1Char('\n') + message : message;
    const bool cancelled = outcome.result == upload_result::cancelled;
    const auto sent = filesSent(outcome);
    const auto notSent = filesNotSent(outcome);
    std::vector<std::string> kept;
    std::vector<std::string> missing;
    for (const std::string& path : notSent) {
        (listedByFan(listedAtStart, path) ? kept : missing).push_back(path);
    }
    const auto group = [&text](const QString& heading, const std::vector<std::string>& paths) {
        if (!paths.empty()) {
            text += QStringLiteral("\n\n") + heading + QLatin1Char('\n') + nameLines(paths);
        }
    };
    group(cancelled ? tr("On the fan's card:") : tr("Sent to the fan's card:"), sent);
    group(cancelled ? tr("Not on the card:") : tr("Not sent:"), missing);
    group(tr("Not sent, the card keeps its earlier copy:"), kept);
    if (offersRest(outcome) && !notSent.empty()) {
        text += QStringLiteral("\n\n") +
                tr("Once the fan is there, Send the rest uploads only the files not sent.");
    }
    return text;
}

void UploadEndBox::show(const UploadBatchOutcome& outcome, const QString& message,
                        std::function<void()> dismissed) {
    batchRunning_ = false;
    boxOpen_ = true;
    QPointer<UploadEndBox> self(this);
    if (!tellsFiles(outcome)) {
        dialogs_.showMessage(window_, message, [self, dismissed = std::move(dismissed)] {
            dismissed();
            if (!self) {
                return;
            }
            self->boxOpen_ = false;
            // The loss was held for a box that did not tell it: told now, if the fan is still away.
            if (self->lossHeld_ && !self->session_.closed() && !self->session_.state().connected.load()) {
                self->dialogs_.showMessage(self->window_, lostConnectionText(), [] {});
            }
            self->lossHeld_ = false;
        });
        return;
    }
    const QString shown = text(outcome, message, lossHeld_, listedAtStart_);
    const auto rest = filesNotSent(outcome);
    const auto closed = [self] {
        if (self) {
            self->boxOpen_ = false;
            self->lossHeld_ = false;
            self->offerText_.clear();
        }
    };
    if (!offersRest(outcome) || rest.empty()) {
        dialogs_.showMessage(window_, shown, [closed, dismissed = std::move(dismissed)] {
            closed();
            dismissed();
        });
        return;
    }
    offerText_ = shown;
    dialogs_.offerHeldAction(window_, shown, sendRestAction(), session_.state().connected.load(),
                             [self, closed, rest, dismissed = std::move(dismissed)](bool send) {
                                 closed();
                                 // The batch's thread is released first: it has cleared `uploading`.
                                 dismissed();
                                 if (self && send && !self->session_.closed()) {
                                     self->session_.uploadFiles(rest);
                                 }
                             });
}

bool UploadEndBox::holdNotice(const QString& text) {
    if (text != lostConnectionText() || (!batchRunning_ && !boxOpen_)) {
        return false;
    }
    lossHeld_ = true;
    return true;
}

void UploadEndBox::followLink() {
    if (!offerText_.isEmpty()) {
        dialogs_.showHeldAction(window_, offerText_, session_.state().connected.load());
    }
}

} // namespace talveros
