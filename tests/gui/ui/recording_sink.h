#pragma once
// A message sink that records what a dialog would show and answers at once.
#include "ui/message_sink.h"

#include <QStringList>

namespace talveros::test {

class RecordingSink final : public MessageSink {
public:
    void message(QWidget* /*parent*/, const QString& text) override { messages << text; }
    QStringList messages;
};

} // namespace talveros::test
