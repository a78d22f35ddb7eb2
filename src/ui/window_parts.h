#pragma once
// What the main window drives and shows: the session, the gate its ports wait through, and the Qt
// adapters of its ports and events. Owned by whoever owns the window (the application, a test) and
// declared before it, so it outlives the window and every child widget that uses it; the window
// builds it once the widgets the decode job draws in exist, and closes the session when it closes.
#include "session/host_session.h"

#include <memory>

class QWidget;

namespace talveros {

namespace ui {
class DecodeProgressWindow;
class RegionPreview;
} // namespace ui

class DialogService;
class QtDecodeUi;
class QtHostUi;
class QtSessionEvents;
class QtUploadUi;

class WindowParts {
public:
    WindowParts();
    ~WindowParts(); // closes the session (if the window has not) before the adapters go
    WindowParts(const WindowParts&) = delete;
    WindowParts& operator=(const WindowParts&) = delete;

    // Once, by the window: boxes open over `window`, the decode job draws in `preview` and `progress`.
    void build(QWidget& window, DialogService& dialogs, ui::RegionPreview& preview,
               ui::DecodeProgressWindow& progress, HostSettings settings, SessionOptions options);
    bool built() const { return session_ != nullptr; }

    HostSession& session() { return *session_; }
    QtHostUi& hostUi() { return *hostUi_; }
    QtUploadUi& uploadUi() { return *uploadUi_; }
    QtDecodeUi& decodeUi() { return *decodeUi_; }
    QtSessionEvents& events() { return *events_; }

private:
    std::shared_ptr<PortGate> gate_;
    std::unique_ptr<QtHostUi> hostUi_;
    std::unique_ptr<QtUploadUi> uploadUi_;
    std::unique_ptr<QtDecodeUi> decodeUi_;
    std::unique_ptr<QtSessionEvents> events_;
    std::unique_ptr<HostSession> session_; // last: it goes first, while its ports still exist
};

} // namespace talveros
