#pragma once
// Where the windows' messages go: a modal box over the window in the program, a recorder in the
// tests (which then answer every message at once, without timers).
#include <QString>

class QWidget;

namespace talveros {

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // Shows `text` over `parent` and returns once the user has dismissed it.
    virtual void message(QWidget* parent, const QString& text) = 0;
};

} // namespace talveros
