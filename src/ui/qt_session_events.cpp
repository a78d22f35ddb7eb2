#include "ui/qt_session_events.h"

namespace talveros {

QtSessionEvents::QtSessionEvents(QObject* parent) : QObject(parent) {
    // The decode state crosses from the session's threads in queued signals.
    qRegisterMetaType<DecodeState>();
}

void QtSessionEvents::linkChanged(LinkEvent event) {
    emit linkEvent(event);
}

void QtSessionEvents::listChanged() {
    emit listReport();
}

void QtSessionEvents::decodeStateChanged(DecodeState state) {
    emit decodeState(state);
}

void QtSessionEvents::workerEnded(SessionWorker worker) {
    emit workerFinished(worker);
}

} // namespace talveros
