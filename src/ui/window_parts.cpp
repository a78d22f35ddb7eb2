#include "ui/window_parts.h"

#include "ui/qt_decode_ui.h"
#include "ui/qt_host_ui.h"
#include "ui/qt_session_events.h"
#include "ui/qt_upload_ui.h"

namespace talveros {

WindowParts::WindowParts() : gate_(std::make_shared<PortGate>()) {}

WindowParts::~WindowParts() {
    if (session_) {
        session_->close();
        session_->removeObserver(*events_);
    }
}

void WindowParts::build(QWidget& window, DialogService& dialogs, ui::RegionPreview& preview,
                        ui::DecodeProgressWindow& progress, HostSettings settings, SessionOptions options) {
    hostUi_ = std::make_unique<QtHostUi>(window, dialogs, gate_);
    uploadUi_ = std::make_unique<QtUploadUi>(window, dialogs, gate_);
    decodeUi_ = std::make_unique<QtDecodeUi>(window, dialogs, gate_, preview, progress);
    events_ = std::make_unique<QtSessionEvents>();
    options.decodeBudgets = HostSession::windowDecodeBudgets;
    session_ = std::make_unique<HostSession>(
        std::move(settings), SessionPorts{*hostUi_, *uploadUi_, *decodeUi_, *gate_}, std::move(options));
    session_->addObserver(*events_);
}

} // namespace talveros
