#include "app/ctalverosapp.h"

#include "app/window_close_filter.h"

#include "protocol/device_types.h"
#include "protocol/wire_log.h"
#include "ui/ctalverosdlg.h"
#include "ui/select_device_type.h"
#include "ui/window_session.h"

#include <QCoreApplication>

#include <iostream>

namespace talveros::app {

CTALVEROSApp::CTALVEROSApp(AppOptions options, DialogService& dialogs, QObject* parent)
    : QObject(parent), options_(std::move(options)), dialogs_(dialogs) {
    // Where the settings live (~/.config/talveros/talveros.conf): the folders the file dialogs
    // last chose from.
    QCoreApplication::setOrganizationName(QStringLiteral("talveros"));
    QCoreApplication::setApplicationName(QStringLiteral("talveros"));
}

CTALVEROSApp::~CTALVEROSApp() {
    delete typeDialog_;
}

void CTALVEROSApp::start() {
    if (options_.deviceType) {
        openMainWindow(*options_.deviceType);
        return;
    }
    typeDialog_ = new Select_Device_Type();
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

void CTALVEROSApp::openMainWindow(std::uint8_t deviceType) {
    MainWindowOptions options;
    options.settings = options_.settings;
    options.deviceType = deviceType;
    if (options_.verbose || WireLog::enabledByEnvironment()) {
        options.session.wire = WireLog(&std::cerr);
    }
    windowSession_ = std::make_unique<WindowSession>();
    window_ = std::make_unique<CTALVEROSDlg>(std::move(options), *windowSession_, dialogs_);
    connect(window_.get(), &CTALVEROSDlg::windowClosed, this, [this] {
        finished_ = true;
        emit finished();
    });
    window_->show();
    closeFilter_ =
        std::make_unique<WindowCloseFilter>(*window_, [window = window_.get()] { window->closeAsUser(); });
    qApp->installNativeEventFilter(closeFilter_.get());
}

void CTALVEROSApp::requestStop() {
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
