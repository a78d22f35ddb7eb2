#pragma once
// The window manager's close request (WM_DELETE_WINDOW) for the main window, even while a box or a
// dialog of ours is open over it: Qt drops close requests for a window a modal one blocks, and the
// program must still end at once.
#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>

#include <cstdint>

namespace talveros::app {

class WindowCloseFilter final : public QAbstractNativeEventFilter {
public:
    explicit WindowCloseFilter(QWidget& window);
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QPointer<QWidget> window_;
    std::uint32_t deleteAtom_ = 0; // 0 where the display is not X11
};

} // namespace talveros::app
