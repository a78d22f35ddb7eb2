#include "ui/template_controls.h"

#include "ui/control_id.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace talveros {
namespace {

template <typename Widget>
Widget* place(Widget* widget, const DialogUnits& units, int id, TemplateRect rect) {
    setControlId(*widget, id);
    widget->setGeometry(units.rect(rect.x, rect.y, rect.width, rect.height));
    return widget;
}

} // namespace

DialogUnits setUpTemplateDialog(QDialog& dialog, int pointSize, const QString& caption, int width,
                                int height) {
    const QFont font = dialogFont(pointSize);
    dialog.setFont(font);
    dialog.setWindowTitle(caption);
    const DialogUnits units(font);
    dialog.setFixedSize(units.size(width, height));
    return units;
}

QLabel* addStaticText(QWidget& parent, const DialogUnits& units, int id, TemplateRect rect,
                      const QString& text) {
    auto* label = new QLabel(text, &parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextFormat(Qt::PlainText);
    return place(label, units, id, rect);
}

QLineEdit* addEdit(QWidget& parent, const DialogUnits& units, int id, TemplateRect rect) {
    return place(new QLineEdit(&parent), units, id, rect);
}

QPushButton* addPushButton(QWidget& parent, const DialogUnits& units, int id, TemplateRect rect,
                           const QString& caption) {
    return place(new QPushButton(caption, &parent), units, id, rect);
}

} // namespace talveros
