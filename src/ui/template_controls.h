#pragma once
// Widgets that stand for a dialog template's controls: each is placed at its template rectangle
// converted to pixels and carries the template's control id.
#include "ui/dialog_units.h"

#include <QFont>
#include <QString>
#include <QStringList>

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace talveros {

// A rectangle of a dialog template, in dialog units.
struct TemplateRect {
    int x;
    int y;
    int width;
    int height;
};

// Gives `dialog` the template's font, caption and client size (fixed: the templates have no sizing
// border) and returns the units its controls are laid out in.
DialogUnits setUpTemplateDialog(QDialog& dialog, int pointSize, const QString& caption, int width,
                                int height);

// A left-aligned static text (its text starts at the top left, as the templates' labels do).
QLabel* addStaticText(QWidget& parent, const DialogUnits& units, int id, TemplateRect rect,
                      const QString& text);
// A single-line edit with a border that scrolls horizontally.
QLineEdit* addEdit(QWidget& parent, const DialogUnits& units, int id, TemplateRect rect);
// A push button whose caption is drawn smaller when it is wider than the button (fittedFont), so that
// a long caption set later ("Cancle uploding") shows whole rather than cut at both ends.
QPushButton* addPushButton(QWidget& parent, const DialogUnits& units, int id, TemplateRect rect,
                           const QString& caption);
QPushButton* newFittedPushButton(const QString& caption, QWidget& parent);
// Every caption a fitted button shows in turn: it then draws each of them in one size, the one the
// widest fits in, so a caption never shrinks or grows as the button changes its text.
void setCaptionSet(QPushButton& button, const QStringList& captions);
// The font a fitted button draws its current caption in.
QFont captionFont(const QPushButton& button);

// `font`, or the largest size of it down to 6 points, in half points, in which `text` is at most
// `width` pixels wide.
QFont fittedFont(const QFont& font, const QString& text, int width);

} // namespace talveros
