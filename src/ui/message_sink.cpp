#include "ui/message_sink.h"

#include "ui/ui_texts.h"

#include <QMessageBox>

namespace talveros {
namespace {

class MessageBoxSink final : public MessageSink {
public:
    void message(QWidget* parent, const QString& text) override {
        QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(ui_text::messageTitle), text, QMessageBox::Ok,
                        parent);
        box.exec();
    }
};

} // namespace

MessageSink& messageBoxSink() {
    static MessageBoxSink sink;
    return sink;
}

} // namespace talveros
