#pragma once
// The user's close of a window while a job runs in it asks first whether to stop the job: "Stop and
// quit" / "Keep working" for the main window during an upload or a decode, "Stop decoding" / "Keep
// working" for the decode progress window, so one click on the wrong box loses no work. What the
// program closes by itself (a stop signal, the end of the session) is never asked about.
#include "ui/dialog_service.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace talveros::ui {

struct StopQuestion {
    QString text;
    QString stop; // the button that stops the job
    QString keep; // the default, also Escape and the box's close button
};

// What closing the main window would stop: the files of an upload being sent, a decode writing its
// file, a video being composed from pictures; nullopt when none runs.
std::optional<StopQuestion> quitQuestion(bool uploading, bool decoding, bool composing = false);
// Closing the progress window while the job decodes.
StopQuestion stopDecodingQuestion();

class CloseQuestion {
public:
    // `question` says what a close would stop now (nullopt: nothing, the window closes at once);
    // `stop` runs when the user answers with the stop button, while `window` still exists.
    CloseQuestion(QWidget& window, DialogService& dialogs,
                  std::function<std::optional<StopQuestion>()> question, std::function<void()> stop);

    // The user's close: false when it may go ahead now; true when it is held back for the
    // question, asked now or still open from an earlier close.
    bool holdBack();

private:
    QPointer<QWidget> window_;
    DialogService& dialogs_;
    std::function<std::optional<StopQuestion>()> question_;
    std::function<void()> stop_;
    std::shared_ptr<bool> asking_ = std::make_shared<bool>(false); // shared with the open question
};

} // namespace talveros::ui
