#include "app/application.h"

#include "app/window_close_filter.h"

#include "protocol/device_types.h"
#include "protocol/wire_log.h"
#include "ui/device_type_dialog.h"
#include "ui/main_window.h"
#include "ui/window_parts.h"

#include <QCoreApplication>

#include <iostream>

namespace talveros::app {

Application::Application(AppOptions options, DialogService& dialogs, QObject* parent)
    : QObject(parent), options_(std::move(options)), dialogs_(dialogs) {
    // Where the settings live (~/.config/talveros/talveros.conf): the folders the file dialogs
    // last chose from.
    QCoreApplication::setOrganizationName(QStringLiteral("talveros"));
    QCoreApplication::setApplicationName(QStringLiteral("talveros"));
}

Application::~Application() {
    delete typeDialog_;
}

void Application::start() {
    if (options_.deviceType) {
        openMainWindow(*options_.deviceType);
        return;
    }
    typeDialog_ = new DeviceTypeDialog();
    connect(typeDialog_, &QDialog::finished, this, [this] {
        const std::uint8_t chosen = typeDialog_->selectedType();
        typeDialog_->deleteLater();
        typeDialog_ = nullptr;
        if (chosen == noDeviceType || deviceTypeInfo(chosen) == nullptr || finished_) {
            finished_ = true;
            emit finished();
            return;
        }
        openMainWindow(chosen);
    });
    typeDialog_->open();
}

void Application::openMainWindow(std::uint8_t deviceType) {
    MainWindowOptions options;
    options.settings = options_.settings;
    options.deviceType = deviceType;
    if (options_.verbose || WireLog::enabledByEnvironment()) {
        options.session.wire = WireLog(&std::cerr);
    }
    windowParts_ = std::make_unique<WindowParts>();
    window_ = std::make_unique<MainWindow>(std::move(options), *windowParts_, dialogs_);
    connect(window_.get(), &MainWindow::windowClosed, this, [this] {
        finished_ = true;
        emit finished();
    });
    window_->show();
    closeFilter_ =
        std::make_unique<WindowCloseFilter>(*window_, [window = window_.get()] { window->closeAsUser(); });
    qApp->installNativeEventFilter(closeFilter_.get());
}

void Application::requestStop() {
    if (window_) {
        window_->close();
    } else if (typeDialog_) {
        finished_ = true;
        typeDialog_->reject();
    } else if (!finished_) {
        finished_ = true;
        emit finished();
    }
}

} // namespace talveros::app
