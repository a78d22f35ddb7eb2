#pragma once
// The window's side of SessionObserver: each event of the session becomes a signal delivered on the
// UI thread (queued from the session's threads, direct from the UI thread itself).
#include "session/session_observer.h"

#include <QMetaType>
#include <QObject>
#include <QString>

namespace talveros {

class QtSessionEvents final : public QObject, public SessionObserver {
    Q_OBJECT
public:
    explicit QtSessionEvents(QObject* parent = nullptr);

    void linkChanged(LinkEvent event) override { emit linkEvent(static_cast<int>(event)); }
    void listChanged() override { emit listReport(); }
    void deviceChanged(const DeviceSnapshot& device) override { emit deviceTypeChanged(device.type); }
    void decodeStateChanged(DecodeState state) override { emit decodeState(state); }
    void decodeEnded(const DecodeJobEnd& end) override;
    void uploadEnded(const UploadBatchOutcome& outcome) override {
        emit uploadFinished(outcome.allUploaded(), static_cast<int>(outcome.filesUploaded));
    }
    void workerEnded(SessionWorker worker) override { emit workerFinished(static_cast<int>(worker)); }

signals:
    void linkEvent(int event);
    void listReport();
    void deviceTypeChanged(int deviceType);
    void decodeState(talveros::DecodeState state);
    // `outcome` is a DecodeOutcome; `bin` the file made (Finished only, else empty).
    void decodeFinished(int outcome, const QString& bin, int deviceType);
    void uploadFinished(bool allUploaded, int filesUploaded);
    // A SessionWorker.
    void workerFinished(int worker);
};

} // namespace talveros

Q_DECLARE_METATYPE(talveros::DecodeState)
