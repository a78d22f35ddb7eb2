#include "ui/control_id.h"

#include <QVariant>

namespace talveros {
namespace {
constexpr char idProperty[] = "controlId";
}

void setControlId(QWidget& widget, int id) {
    widget.setProperty(idProperty, id);
    widget.setObjectName(QStringLiteral("control%1").arg(id));
}

int controlId(const QWidget& widget) {
    const QVariant id = widget.property(idProperty);
    return id.isValid() ? id.toInt() : 0;
}

} // namespace talveros
