#pragma once
// What the window's tests do with the mouse: files dropped on the window, presses, moves and wheel
// notches over a widget, and the queue's closing box waited for.
#include "dialog_service_double.h"

#include <QApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QUrl>
#include <QWheelEvent>

#include <filesystem>
#include <vector>

namespace talveros::test {

// Drops these files on the window; whether it took them.
inline bool dropFiles(QWidget* window, const std::vector<std::filesystem::path>& paths) {
    QList<QUrl> urls;
    for (const auto& path : paths) {
        urls.append(QUrl::fromLocalFile(QString::fromStdString(path.string())));
    }
    QMimeData data;
    data.setUrls(urls);
    const QPoint at(window->width() / 2, window->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    if (!enter.isAccepted()) {
        return false;
    }
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &dropped);
    return dropped.isAccepted();
}

inline void sendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
                      Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

inline void sendWheel(QWidget* widget, QPoint at, int angle) {
    QWheelEvent event(QPointF(at), widget->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, angle), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

// The queue's closing box, once it is open; null when it did not come in time.
inline const DialogServiceDouble::Message* queueEndBox(const DialogServiceDouble& dialogs, int timeoutMs) {
    const DialogServiceDouble::Message* box = nullptr;
    const bool open = QTest::qWaitFor(
        [&] {
            for (const auto& message : dialogs.openMessages) {
                if (message.text.contains(QStringLiteral(" videos decoded."))) {
                    box = &message;
                }
            }
            return box != nullptr;
        },
        timeoutMs);
    return open ? box : nullptr;
}

} // namespace talveros::test
