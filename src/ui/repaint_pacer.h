#pragma once
// Coalesces "there is something new to show" from any thread into at most one call per screen
// frame on the UI thread, where the widget takes its latest state and repaints.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <functional>

class QWidget;

namespace talveros::ui {

class RepaintPacer final : public QObject {
public:
    // `widget`'s screen sets the pace (its refresh rate; 60 Hz when it tells none); `deliver` runs on
    // the pacer's (the UI) thread. The pacer must outlive every request() call.
    RepaintPacer(QWidget* widget, std::function<void()> deliver);

    // Any thread, never blocks: `deliver` runs once soon, no sooner than one screen frame after the
    // last run. Requests made before that run are folded into it.
    void request();

private:
    void deliverWhenDue();
    int frameMilliseconds() const;

    QWidget* widget_;
    std::function<void()> deliver_;
    std::atomic<bool> requested_{false};
    QElapsedTimer lastDelivery_;
    QTimer wait_;
};

} // namespace talveros::ui
