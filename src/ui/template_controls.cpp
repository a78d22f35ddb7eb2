#include "ui/template_controls.h"

#include "ui/control_id.h"

#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

namespace talveros {
namespace {

// Draws its caption in fittedFont() of the room the style leaves inside the button; the button's own
// font, and so its size and its neighbours', stay as they are.
class FittedPushButton final : public QPushButton {
public:
    using QPushButton::QPushButton;

    QStringList captions;

    QFont captionFont() const {
        QStyleOptionButton option;
        initStyleOption(&option);
        const int room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).width() - 4;
        QFont smallest = fittedFont(font(), text(), room);
        for (const QString& caption : captions) {
            const QFont fitted = fittedFont(font(), caption, room);
            if (fitted.pointSizeF() < smallest.pointSizeF()) {
                smallest = fitted;
            }
        }
        return smallest;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        // The style draws the label with the painter's font.
        painter.setFont(captionFont());
        painter.drawControl(QStyle::CE_PushButton, option);
    }
};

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

QFont fittedFont(const QFont& font, const QString& text, int width) {
    QFont fitted = font;
    while (QFontMetrics(fitted).horizontalAdvance(text) > width && fitted.pointSizeF() > 6.0) {
        fitted.setPointSizeF(std::max(6.0, fitted.pointSizeF() - 0.5));
    }
    return fitted;
}

QPushButton* newFittedPushButton(const QString& caption, QWidget& parent) {
    return new FittedPushButton(caption, &parent);
}

void setCaptionSet(QPushButton& button, const QStringList& captions) {
    if (auto* fitted = dynamic_cast<FittedPushButton*>(&button)) {
        fitted->captions = captions;
        fitted->update();
    }
}

QFont captionFont(const QPushButton& button) {
    if (const auto* fitted = dynamic_cast<const FittedPushButton*>(&button)) {
        return fitted->captionFont();
    }
    return button.font();
}

QPushButton* addPushButton(QWidget& parent, const DialogUnits& units, int id, TemplateRect rect,
                           const QString& caption) {
    return place(newFittedPushButton(caption, parent), units, id, rect);
}

} // namespace talveros
