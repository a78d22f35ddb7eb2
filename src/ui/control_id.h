#pragma once
// The control ids of the dialog templates, kept on the widgets that stand for the controls, so that
// code and tests find a control by the id the templates give it.
#include "host/host_ui.h"

#include <QWidget>

namespace talveros {

// Marks `widget` as control `id` (its "controlId" property; its object name becomes "control<id>",
// "control-1" for the unnamed labels).
void setControlId(QWidget& widget, int id);

// The main window's controls go by their typed ids; this is the one place they become Qt's numbers.
constexpr int templateId(ControlId id) {
    return static_cast<int>(id);
}
inline void setControlId(QWidget& widget, ControlId id) {
    setControlId(widget, templateId(id));
}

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
template <typename Widget = QWidget> Widget* findControl(const QWidget& parent, ControlId id) {
    return findControl<Widget>(parent, templateId(id));
}

} // namespace talveros
