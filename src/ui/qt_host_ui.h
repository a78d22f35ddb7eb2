#pragma once
// The main window's side of HostUi: the messages and the Wi-Fi dialog the connection's serving
// helper thread asks for (and the notices of the connection thread), each carried to the UI thread.
// Messages and the dialog are shown through the DialogService; the worker waits for its own answer
// only (see ui_thread_call.h). The connect button's caption and the status line follow the
// session's events (QtSessionEvents).
#include "host/host_ui.h"
#include "session/port_gate.h"
#include "ui/dialog_service.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace talveros {

class QtHostUi final : public QObject, public HostUi {
    Q_OBJECT
public:
    // Boxes and dialogs open over `window`. Lives on the UI thread.
    QtHostUi(QWidget& window, DialogService& dialogs, std::shared_ptr<PortGate> gate);

    // From a worker (the serving helper thread): waits until the box is dismissed (or the gate
    // closes). From the UI thread: shows the box and returns at once, since the UI thread never waits.
    void message(std::string_view text) override;
    // From any thread: shows the box and returns at once; withdrawNotice() closes it again.
    void notice(std::string_view text) override;
    void withdrawNotice(std::string_view text) override;
    // A notice the filter takes (returns true for, on the UI thread) is not shown: the window tells
    // it in a box of its own (a link lost during an upload goes into the upload's closing box).
    void setNoticeFilter(std::function<bool(const QString& text)> filter) {
        noticeFilter_ = std::move(filter);
    }
    // From the serving helper thread: runs the dialog and waits for its answer. The UI thread never
    // asks (nullopt).
    std::optional<WifiSettings> editWifi(std::string_view currentPassword) override;

private:
    QPointer<QWidget> window_;
    DialogService& dialogs_;
    std::shared_ptr<PortGate> gate_;
    std::function<bool(const QString&)> noticeFilter_;
};

// Shows `text` through `dialogs` over `window` and, on a worker, waits until it is dismissed: the
// message() of all three adapters. The first form shows the core's UTF-8 text with translatedMessage().
void showMessageAndWait(QObject& context, QPointer<QWidget> window, DialogService& dialogs,
                        const std::shared_ptr<PortGate>& gate, std::string_view text);
void showMessageAndWait(QObject& context, QPointer<QWidget> window, DialogService& dialogs,
                        const std::shared_ptr<PortGate>& gate, const QString& shown);

} // namespace talveros
