#pragma once
// SIGTERM, SIGINT and SIGHUP as a Qt signal on the UI thread: the handler only writes a byte to a pipe, and a
// socket notifier on the pipe's other end emits stopRequested() from the event loop, where closing
// the window is safe.
#include <QObject>

class QSocketNotifier;

namespace talveros::app {

class StopSignals final : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; one instance per process.
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;

signals:
    void stopRequested(int signalNumber);

private:
    void onReadable();

    QSocketNotifier* notifier_ = nullptr;
};

} // namespace talveros::app
