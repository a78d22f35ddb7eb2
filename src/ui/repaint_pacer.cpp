#include "ui/repaint_pacer.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace talveros::ui {

RepaintPacer::RepaintPacer(QWidget* widget, std::function<void()> deliver)
    : QObject(widget), widget_(widget), deliver_(std::move(deliver)) {
    wait_.setSingleShot(true);
    wait_.setTimerType(Qt::PreciseTimer);
    connect(&wait_, &QTimer::timeout, this, &RepaintPacer::deliverWhenDue);
}

void RepaintPacer::request() {
    if (!requested_.exchange(true)) {
        QMetaObject::invokeMethod(
            this, [this] { deliverWhenDue(); }, Qt::QueuedConnection);
    }
}

void RepaintPacer::deliverWhenDue() {
    if (lastDelivery_.isValid()) {
        const qint64 left = frameMilliseconds() - lastDelivery_.elapsed();
        if (left > 0) {
            wait_.start(static_cast<int>(left));
            return;
        }
    }
    lastDelivery_.start();
    // Cleared before delivering: a request that comes while `deliver_` reads the state schedules
    // the next run, so nothing posted is ever left unshown.
    requested_.store(false);
    deliver_();
}

int RepaintPacer::frameMilliseconds() const {
    const QScreen* screen = widget_ != nullptr ? widget_->screen() : nullptr;
    const double rate = screen != nullptr && screen->refreshRate() > 1.0 ? screen->refreshRate() : 60.0;
    return static_cast<int>(std::ceil(1000.0 / std::clamp(rate, 24.0, 480.0)));
}

} // namespace talveros::ui
