#pragma once
// The decode options dialog: the output's base name and the colour mode. A mode button confirms
// (when DecodeOptions accepts the name). The mode chosen last (Colorful the first time, kept in the
// settings) is the default button: Enter in the name field chooses it. Escape or the close box end
// the dialog without a mode.
#include "decode/decode_options.h"
#include "ui/message_sink.h"

#include <QDialog>

class QLineEdit;

namespace talveros {

class DecodeNameDialog : public QDialog {
    Q_OBJECT

public:
    // The dialog edits `options` (an empty name and no mode when the job asks). The dialog's result
    // is Accepted exactly when a mode was chosen.
    explicit DecodeNameDialog(DecodeOptions& options, MessageSink& messages, QWidget* parent = nullptr);

    // The mode the settings remember as chosen last, Colorful when none is.
    static ColourMode lastMode();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void chooseMode(ColourMode mode);

    DecodeOptions& options_;
    MessageSink& messages_;
    ColourMode defaultMode_;
    QLineEdit* nameEdit_;
};

} // namespace talveros
