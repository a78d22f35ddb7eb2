#include "ui/decode_name_dialog.h"

#include "decode/decode_texts.h"
#include "i18n/translated_text.h"
#include "ui/qt_text.h"
#include "ui/template_controls.h"
#include "ui/ui_texts.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>

namespace talveros {
namespace {

const QString lastModeKey = QStringLiteral("decode/lastMode");

} // namespace

ColourMode DecodeNameDialog::lastMode() {
    bool read = false;
    const int stored = QSettings().value(lastModeKey).toInt(&read);
    for (const ColourMode mode : {ColourMode::Colorful, ColourMode::Common, ColourMode::Highlight}) {
        if (read && stored == static_cast<int>(mode)) {
            return mode;
        }
    }
    return ColourMode::Colorful;
}

DecodeNameDialog::DecodeNameDialog(DecodeOptions& options, MessageSink& messages, QWidget* parent)
    : QDialog(parent), options_(options), messages_(messages), defaultMode_(lastMode()) {
    const DialogUnits units =
        setUpTemplateDialog(*this, 8, i18n::translatedText(decode_text::optionsDialogTitle), 243, 102);
    addStaticText(*this, units, 1099, {77, 15, 88, 8}, i18n::translatedText(decode_text::optionsNameLabel));
    nameEdit_ = addEdit(*this, units, 1101, {50, 33, 142, 14});
    nameEdit_->setText(fromUtf8(options_.fileName()));
    nameEdit_->setReadOnly(options_.nameFromFiles());

    struct ModeButton {
        int id;
        TemplateRect rect;
        std::string_view caption;
        ColourMode mode;
    };
    const ModeButton buttons[] = {
        {1067, {22, 64, 50, 14}, ui_text::modeColorful, ColourMode::Colorful},
        {1079, {94, 64, 50, 14}, ui_text::modeCommon, ColourMode::Common},
        {1102, {170, 64, 50, 14}, ui_text::modeHighlight, ColourMode::Highlight},
    };
    for (const ModeButton& b : buttons) {
        auto* button = addPushButton(*this, units, b.id, b.rect, i18n::translatedText(b.caption));
        // Enter in the name field means the default button, the mode chosen last; a focused button
        // is pressed by Enter itself (keyPressEvent).
        button->setAutoDefault(false);
        button->setDefault(b.mode == defaultMode_);
        const ColourMode mode = b.mode;
        connect(button, &QPushButton::clicked, this, [this, mode] { chooseMode(mode); });
    }

    connect(nameEdit_, &QLineEdit::textChanged, this,
            [this](const QString& text) { options_.setFileName(toUtf8(text)); });
    nameEdit_->setFocus();
}

void DecodeNameDialog::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QDialog::keyPressEvent(event);
        return;
    }
    // Enter on a focused mode button presses it; anywhere else it chooses the default mode.
    if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
        button->click();
    } else {
        chooseMode(defaultMode_);
    }
}

void DecodeNameDialog::chooseMode(ColourMode mode) {
    if (const auto refusal = options_.chooseMode(mode)) {
        messages_.message(this, i18n::translatedText(*refusal));
        return;
    }
    QSettings().setValue(lastModeKey, static_cast<int>(mode));
    accept();
}

} // namespace talveros
