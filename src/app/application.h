#pragma once
// The program's start and end: asks for the fan model with the type dialog (unless the command line
// named one), then opens the main window on a session with those settings; the program ends when
// the type dialog is closed without a choice or when the main window has closed. A stop request
// (SIGTERM, SIGINT, SIGHUP) closes whichever is open at once, stopping every job cleanly; unlike
// the user's close of the main window it never asks first.
#include "app/app_options.h"
#include "ui/device_type_dialog.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace talveros {
class DialogService;
class MainWindow;
class WindowParts;
} // namespace talveros

namespace talveros::app {

class WindowCloseFilter;

class Application final : public QObject {
    Q_OBJECT
public:
    Application(AppOptions options, DialogService& dialogs, QObject* parent = nullptr);
    ~Application() override;

    // Shows the type dialog, or the main window at once when a type was given.
    void start();
    // The main window once it exists (nullptr before and after).
    MainWindow* mainWindow() const { return window_.get(); }
    DeviceTypeDialog* typeDialog() const { return typeDialog_; }

public slots:
    void requestStop();

signals:
    // The program is done: the type dialog was left without a choice, or the main window closed.
    void finished();

private:
    void openMainWindow(std::uint8_t deviceType);

    AppOptions options_;
    DialogService& dialogs_;
    QPointer<DeviceTypeDialog> typeDialog_;
    // The session and its adapters outlive the window that shows them.
    std::unique_ptr<WindowParts> windowParts_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<WindowCloseFilter> closeFilter_;
    bool finished_ = false;
};

} // namespace talveros::app
