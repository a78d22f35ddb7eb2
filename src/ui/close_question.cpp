#include "ui/close_question.h"

namespace talveros::ui {

std::optional<StopQuestion> quitQuestion(bool uploading, bool decoding) {
    const QString stop = QStringLiteral("Stop and quit");
    const QString keep = QStringLiteral("Keep working");
    const QString uploadLoss =
        QStringLiteral("The fan keeps nothing of the file being sent; the files sent before it stay.");
    const QString decodeLoss = QStringLiteral(
        "Nothing of the new .BIN file is kept; the files that were there before stay as they were.");
    if (uploading && decoding) {
        return StopQuestion{
            QStringLiteral("Files are being uploaded to the fan and a video is being decoded. "
                           "Stop both and quit?\n\n") +
                uploadLoss + QStringLiteral("\n") + decodeLoss,
            stop, keep};
    }
    if (uploading) {
        return StopQuestion{
            QStringLiteral("Files are being uploaded to the fan. Stop the upload and quit?\n\n") + uploadLoss,
            stop, keep};
    }
    if (decoding) {
        return StopQuestion{
            QStringLiteral("A video is being decoded. Stop decoding and quit?\n\n") + decodeLoss, stop, keep};
    }
    return std::nullopt;
}

StopQuestion stopDecodingQuestion() {
    return StopQuestion{
        QStringLiteral("Stop decoding this video?\n\nNothing of the new .BIN file is kept; the "
                       "files that were there before stay as they were."),
        QStringLiteral("Stop decoding"), QStringLiteral("Keep working")};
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
