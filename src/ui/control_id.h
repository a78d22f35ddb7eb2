#pragma once
// The control ids of the dialog templates, kept on the widgets that stand for the controls, so that
// code and tests find a control by the id the templates give it.
#include <QWidget>

namespace talveros {

// Marks `widget` as control `id` (its "controlId" property; its object name becomes "control<id>",
// "control-1" for the unnamed labels).
void setControlId(QWidget& widget, int id);

// The control's id, or 0 for a widget that is no template control.
int controlId(const QWidget& widget);

// The first child of `parent` (at any depth) that is control `id`, or nullptr.
template <typename Widget = QWidget> Widget* findControl(const QWidget& parent, int id) {
    for (Widget* child : parent.findChildren<Widget*>()) {
        if (controlId(*child) == id) {
            return child;
        }
    }
    return nullptr;
}

} // namespace talveros
