#include "ui/close_question.h"

#include <QCoreApplication>

namespace talveros::ui {

std::optional<StopQuestion> quitQuestion(bool uploading, bool decoding, bool composing) {
    const QString stop = QCoreApplication::translate("CloseQuestion", "Stop and quit");
    const QString keep = QCoreApplication::translate("CloseQuestion", "Keep working");
    const QString uploadLoss = QCoreApplication::translate(
        "CloseQuestion", "The fan keeps nothing of the file being sent; the files sent before it stay.");
    const QString decodeLoss = QCoreApplication::translate(
        "CloseQuestion",
        "Nothing of the new .BIN file is kept; the files that were there before stay as they were.");
    // A video drawn from pictures is lost as a decoded one is, but the user did not decode it.
    const bool onlyComposing = composing && !decoding;
    if (uploading && (decoding || composing)) {
        return StopQuestion{
            (onlyComposing ? QCoreApplication::translate("CloseQuestion",
                                                         "Files are being uploaded to the fan and a video is "
                                                         "being made from pictures. Stop both and quit?\n\n")
                           : QCoreApplication::translate(
                                 "CloseQuestion", "Files are being uploaded to the fan and a video is being "
                                                  "decoded. Stop both and quit?\n\n")) +
                uploadLoss + QStringLiteral("\n") + decodeLoss,
            stop, keep};
    }
    if (uploading) {
        return StopQuestion{
            QCoreApplication::translate(
                "CloseQuestion", "Files are being uploaded to the fan. Stop the upload and quit?\n\n") +
                uploadLoss,
            stop, keep};
    }
    if (onlyComposing) {
        return StopQuestion{
            QCoreApplication::translate("CloseQuestion",
                                        "A video is being made from pictures. Stop making it and quit?\n\n") +
                decodeLoss,
            stop, keep};
    }
    if (decoding) {
        return StopQuestion{QCoreApplication::translate(
                                "CloseQuestion", "A video is being decoded. Stop decoding and quit?\n\n") +
                                decodeLoss,
                            stop, keep};
    }
    return std::nullopt;
}

StopQuestion stopDecodingQuestion() {
    return StopQuestion{
        QCoreApplication::translate("CloseQuestion",
                                    "Stop decoding this video?\n\nNothing of the new .BIN file is kept; the "
                                    "files that were there before stay as they were."),
        QCoreApplication::translate("CloseQuestion", "Stop decoding"),
        QCoreApplication::translate("CloseQuestion", "Keep working")};
}

CloseQuestion::CloseQuestion(QWidget& window, DialogService& dialogs,
                             std::function<std::optional<StopQuestion>()> question,
                             std::function<void()> stop)
    : window_(&window), dialogs_(dialogs), question_(std::move(question)), stop_(std::move(stop)) {}

bool CloseQuestion::holdBack() {
    if (*asking_) {
        return true;
    }
    const std::optional<StopQuestion> question = question_();
    if (!question || !window_) {
        return false;
    }
    *asking_ = true;
    dialogs_.askBetween(window_, question->text, question->stop, question->keep,
                        [asking = asking_, window = window_, stop = stop_](bool stopIt) {
                            *asking = false;
                            if (stopIt && window) {
                                stop();
                            }
                        });
    return true;
}

} // namespace talveros::ui
