#pragma once
// The window manager's close request (WM_DELETE_WINDOW) for the main window, even while a box or a
// dialog of ours is open over it: Qt drops close requests for a window a modal one blocks, and the
// request must still reach the window as the user's close (which ends the program, or asks first
// while a job runs).
#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>

namespace talveros::app {

class WindowCloseFilter final : public QAbstractNativeEventFilter {
public:
    // `userClose` is what the window does on the user's close; it runs only while `window` exists.
    WindowCloseFilter(QWidget& window, std::function<void()> userClose);
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QPointer<QWidget> window_;
    std::function<void()> userClose_;
    std::uint32_t deleteAtom_ = 0; // 0 where the display is not X11
};

} // namespace talveros::app
