#include "ui/qt_session_events.h"

namespace talveros {

void QtSessionEvents::linkChanged(LinkEvent event) {
    emit linkEvent(event);
}

void QtSessionEvents::listChanged() {
    emit listReport();
}

void QtSessionEvents::decodeStateChanged(int state) {
    emit decodeState(state);
}

void QtSessionEvents::workerEnded(SessionWorker worker) {
    emit workerFinished(worker);
}

} // namespace talveros
