#pragma once
// The main window's side of UploadUi: the upload button's caption, the batch's messages and its file
// dialog, carried from the upload thread to the UI thread. Progress shows in the video list itself.
#include "session/port_gate.h"
#include "ui/dialog_service.h"
#include "upload/upload_ports.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

namespace talveros {

class QtUploadUi final : public QObject, public UploadUi {
    Q_OBJECT
public:
    QtUploadUi(QWidget& window, DialogService& dialogs, std::shared_ptr<PortGate> gate);

    void setUploadCaption(std::string_view caption) override;
    // Waits on a worker, returns at once on the UI thread (see QtHostUi::message).
    void message(std::string_view text) override;
    // A box of its own that the upload does not wait for.
    void warning(std::string_view text) override;
    // The multiple-selection file dialog; nullopt on the UI thread, which never waits.
    std::optional<std::vector<std::string>> chooseFiles() override;

    // The dialog the batch asks with, opening in the folder .BIN files were last chosen from.
    static FileQuestion fileQuestion();

signals:
    void captionChanged(const QString& caption);

private:
    QPointer<QWidget> window_;
    DialogService& dialogs_;
    std::shared_ptr<PortGate> gate_;
};

} // namespace talveros
