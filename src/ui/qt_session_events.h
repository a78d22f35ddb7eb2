#pragma once
// The window's side of SessionObserver: each event of the session the window follows becomes a
// signal delivered on the UI thread (queued from the session's threads, direct from the UI thread
// itself). The window reads what changed from the session (its state, device()) when the signal
// arrives, so an event that is late shows the newest state, never an older one.
#include "session/session_observer.h"

#include <QMetaType>
#include <QObject>

namespace talveros {

class QtSessionEvents final : public QObject, public SessionObserver {
    Q_OBJECT
public:
    explicit QtSessionEvents(QObject* parent = nullptr);

    void linkChanged(LinkEvent event) override;
    void listChanged() override;
    void decodeStateChanged(DecodeState state) override;
    void workerEnded(SessionWorker worker) override;

signals:
    // The link came up or was lost (the connect button's caption, the status line), or a Wi-Fi
    // exchange ended.
    void linkEvent(talveros::LinkEvent event);
    // A list report was handled: the list and the status line changed.
    void listReport();
    void decodeState(talveros::DecodeState state);
    void workerFinished(talveros::SessionWorker worker);
};

} // namespace talveros

Q_DECLARE_METATYPE(talveros::DecodeState)
