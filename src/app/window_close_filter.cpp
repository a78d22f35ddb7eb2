#include "app/window_close_filter.h"

#include <QGuiApplication>
#include <QMetaObject>

#include <xcb/xcb.h>

#include <cstdlib>

namespace talveros::app {

WindowCloseFilter::WindowCloseFilter(QWidget& window, std::function<void()> userClose)
    : window_(&window), userClose_(std::move(userClose)) {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) {
        return;
    }
    xcb_connection_t* connection = x11->connection();
    const char name[] = "WM_DELETE_WINDOW";
    const auto cookie = xcb_intern_atom(connection, 1, sizeof name - 1, name);
    if (xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr)) {
        deleteAtom_ = reply->atom;
        std::free(reply);
    }
}

bool WindowCloseFilter::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (deleteAtom_ == 0 || eventType != "xcb_generic_event_t" || window_.isNull()) {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) {
        return false;
    }
    const auto* request = reinterpret_cast<const xcb_client_message_event_t*>(event);
    if (request->format != 32 || request->data.data32[0] != deleteAtom_ ||
        request->window != static_cast<xcb_window_t>(window_->winId()) ||
        QGuiApplication::modalWindow() == nullptr) {
        return false; // Qt's own handling closes an unblocked window
    }
    // A close from the program itself is not dropped for a blocked window; queued, so it runs
    // outside the native event's dispatch.
    QMetaObject::invokeMethod(
        window_.data(),
        [window = window_, userClose = userClose_] {
            if (window) {
                userClose();
            }
        },
        Qt::QueuedConnection);
    return true;
}

} // namespace talveros::app
