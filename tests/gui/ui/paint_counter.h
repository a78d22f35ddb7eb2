#pragma once
// Counts the paint events a widget receives, for the tests of repaint pacing.
#include <QEvent>
#include <QObject>
#include <QWidget>

namespace talveros::test {

class PaintCounter final : public QObject {
public:
    explicit PaintCounter(QWidget* widget) : QObject(widget) { widget->installEventFilter(this); }
    int count() const { return count_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++count_;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    int count_ = 0;
};

// The most repaints pacing to one per screen frame allows in `elapsedMs`, with room for the first
// paint and a late one.
inline int pacedPaintLimit(qint64 elapsedMs, double refreshRate) {
    const double rate = refreshRate > 1.0 ? refreshRate : 60.0;
    return static_cast<int>(static_cast<double>(elapsedMs) * rate / 1000.0) + 3;
}

} // namespace talveros::test
