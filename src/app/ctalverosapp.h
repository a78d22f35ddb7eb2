#pragma once
// The program's start and end: asks for the fan model with the type dialog (unless the command line
// named one), then opens the main window on a session with those settings; the program ends when
// the type dialog is closed without a choice or when the main window has closed. A stop request
// (SIGTERM, SIGINT, SIGHUP) closes whichever is open at once, stopping every job cleanly; unlike
// the user's close of the main window it never asks first.
#include "app/app_options.h"
#include "ui/select_device_type.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace talveros {
class DialogService;
class CTALVEROSDlg;
class WindowSession;
} // namespace talveros

namespace talveros::app {

class WindowCloseFilter;

class CTALVEROSApp final : public QObject {
    Q_OBJECT
public:
    CTALVEROSApp(AppOptions options, DialogService& dialogs, QObject* parent = nullptr);
    ~CTALVEROSApp() override;

    // Shows the type dialog, or the main window at once when a type was given.
    void start();
    // The main window once it exists (nullptr before and after).
    CTALVEROSDlg* mainWindow() const { return window_.get(); }
    Select_Device_Type* typeDialog() const { return typeDialog_; }

public slots:
    void requestStop();

signals:
    // The program is done: the type dialog was left without a choice, or the main window closed.
    void finished();

private:
    void openMainWindow(std::uint8_t deviceType);

    AppOptions options_;
    DialogService& dialogs_;
    QPointer<Select_Device_Type> typeDialog_;
    // The session and its adapters outlive the window that shows them.
    std::unique_ptr<WindowSession> windowSession_;
    std::unique_ptr<CTALVEROSDlg> window_;
    std::unique_ptr<WindowCloseFilter> closeFilter_;
    bool finished_ = false;
};

} // namespace talveros::app
