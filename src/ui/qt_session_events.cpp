#include "ui/qt_session_events.h"

#include <QFile>

namespace talveros {

QtSessionEvents::QtSessionEvents(QObject* parent) : QObject(parent) {
    // The decode state crosses from the session's threads in queued signals.
    qRegisterMetaType<DecodeState>();
}

void QtSessionEvents::decodeEnded(const DecodeJobEnd& end) {
    const QString bin = end.bin ? QFile::decodeName(end.bin->c_str()) : QString();
    emit decodeFinished(static_cast<int>(end.outcome), bin, end.deviceType);
}

} // namespace talveros
