#pragma once
// The one box that ends an upload batch in the window. After a cancel of several files it names the
// files that are on the fan's card and those that are not. After the link was lost (the fan went away, or the
// upload's own connection dropped) it names the files sent and not sent and, whenever the fan is
// there while it is open, offers "Send the rest", which uploads only the files not sent. A "Lost
// connection!" that comes while a batch runs or while its box is open is told in that box, not in
// a box of its own over it.
#include "session/host_session.h"
#include "ui/dialog_service.h"
#include "upload/upload_batch.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace talveros {

class QtHostUi;
class QtSessionEvents;
class QtUploadUi;

class UploadEndBox final : public QObject {
    Q_OBJECT
public:
    // Takes the end of every batch from `upload` and the link-loss notice from `host`; follows the
    // link through `events`. Boxes open over `window`. All of them outlive it.
    UploadEndBox(QWidget& window, DialogService& dialogs, HostSession& session, QtHostUi& host,
                 QtUploadUi& upload, QtSessionEvents& events);
    // After the session has closed: the adapters, which outlive the window, forget it.
    ~UploadEndBox() override;

    // The button that sends the files not sent.
    static QString sendRestAction();
    // The box's text: `linkLost` puts "Lost connection!" first, then `message` (how the batch
    // ended), then which files went to the card and which did not (apart: those whose name the fan
    // listed when the batch began, `listedAtStart`, which keep their earlier copy on the card), and
    // for a loss what Send the rest does.
    static QString text(const UploadBatchOutcome& outcome, const QString& message, bool linkLost,
                        const std::vector<std::string>& listedAtStart);
    // Whether this ending gets the story of its files: a cancel of several files, or a loss of the
    // link (251, 254).
    static bool tellsFiles(const UploadBatchOutcome& outcome);
    static bool offersRest(const UploadBatchOutcome& outcome);

private:
    void show(const UploadBatchOutcome& outcome, const QString& message, std::function<void()> dismissed);
    bool holdNotice(const QString& text);
    void followLink();

    QPointer<QWidget> window_;
    DialogService& dialogs_;
    HostSession& session_;
    QtHostUi& host_;
    QtUploadUi& upload_;
    bool batchRunning_ = false; // its files go; its end box is not open yet
    bool boxOpen_ = false;
    bool lossHeld_ = false; // "Lost connection!" came meanwhile and was not shown
    QString offerText_;     // the open box that holds Send the rest; empty when none
    // The names the fan listed as the batch began (CP936): a file not sent that is among them keeps
    // its earlier copy on the card. Taken then, since the list of the moment the batch ends may
    // still show the file that was arriving.
    std::vector<std::string> listedAtStart_;
};

} // namespace talveros
