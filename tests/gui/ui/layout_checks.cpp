#include "layout_checks.h"

#include "ui/control_id.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

namespace talveros::test {
namespace {

QString nameOf(const QWidget& widget) {
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        text = label->text();
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
        text = button->text();
    }
    return QStringLiteral("control %1 \"%2\"").arg(controlId(widget)).arg(text);
}

QSize textSize(const QFontMetrics& metrics, const QString& text) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    int width = 0;
    for (const QString& line : lines) {
        width = std::max(width, metrics.horizontalAdvance(line));
    }
    return QSize(width, static_cast<int>(lines.size()) * metrics.height());
}

QString cutOff(const QWidget& control, QSize needed, QSize room) {
    return nameOf(control) + QStringLiteral(" is cut off: needs %1 x %2 px, has %3 x %4")
                                 .arg(needed.width())
                                 .arg(needed.height())
                                 .arg(room.width())
                                 .arg(room.height());
}

bool fits(QSize needed, QSize room) {
    return needed.width() <= room.width() && needed.height() <= room.height();
}

// A button's caption is drawn centred in the style's contents rectangle; the lines of a two-line
// caption may reach into the frame's rows, so their height is measured against the whole button.
QStringList buttonProblems(const QAbstractButton& button, QStyle::SubElement contentsElement) {
    QStyleOptionButton option;
    option.initFrom(&button);
    option.rect = button.rect();
    const QRect contents = button.style()->subElementRect(contentsElement, &option, &button);
    const QSize needed =
        textSize(QFontMetrics(button.font()), QString(button.text()).remove(QLatin1Char('&')));
    const QSize room(contents.width(), button.height());
    return fits(needed, room) ? QStringList() : QStringList{cutOff(button, needed, room)};
}

// A label's text starts at its top left; it must end inside the label and not under a neighbour.
QStringList labelProblems(const QLabel& label, const QList<QWidget*>& controls) {
    if (label.text().isEmpty()) {
        return {};
    }
    QStringList problems;
    const QSize needed = textSize(QFontMetrics(label.font()), label.text());
    if (!fits(needed, label.size())) {
        problems << cutOff(label, needed, label.size());
    }
    const QRect text(label.geometry().topLeft(), needed);
    for (const QWidget* other : controls) {
        if (other != &label && other->geometry().intersects(text)) {
            problems << nameOf(label) + QStringLiteral(" runs under ") + nameOf(*other);
        }
    }
    return problems;
}

} // namespace

QStringList layoutProblems(const QWidget& window) {
    QStringList problems;
    const auto controls = window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (const QWidget* control : controls) {
        if (!window.rect().contains(control->geometry())) {
            problems << nameOf(*control) + QStringLiteral(" lies outside the window");
        }
        if (const auto* label = qobject_cast<const QLabel*>(control)) {
            problems << labelProblems(*label, controls);
        } else if (const auto* button = qobject_cast<const QPushButton*>(control)) {
            problems << buttonProblems(*button, QStyle::SE_PushButtonContents);
        } else if (const auto* box = qobject_cast<const QCheckBox*>(control)) {
            problems << buttonProblems(*box, QStyle::SE_CheckBoxContents);
        }
    }
    return problems;
}

QStringList controlOverlaps(const QWidget& window, int frameId) {
    QList<const QWidget*> controls;
    for (const QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isWindow() && child->isVisible() && controlId(*child) != 0) {
            controls << child;
        }
    }
    const auto framed = [frameId](const QWidget* frame, const QWidget* inside) {
        return controlId(*frame) == frameId && frame->geometry().contains(inside->geometry());
    };
    QStringList problems;
    for (qsizetype i = 0; i < controls.size(); ++i) {
        if (!window.rect().contains(controls[i]->geometry())) {
            problems << nameOf(*controls[i]) + QStringLiteral(" lies outside the window");
        }
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            const QWidget* a = controls[i];
            const QWidget* b = controls[j];
            if (a->geometry().intersects(b->geometry()) && !framed(a, b) && !framed(b, a)) {
                problems << nameOf(*a) + QStringLiteral(" overlaps ") + nameOf(*b);
            }
        }
    }
    return problems;
}

} // namespace talveros::test
