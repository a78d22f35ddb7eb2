#include "ui/framed_group_box.h"

#include <QGroupBox>
#include <QPainter>

#include <algorithm>

namespace talveros {
namespace {

// The frame's top line runs through the middle of the title, which interrupts it, so the title is
// inside the box's rectangle and plainly the frame's own.
class TitleOnFrameGroupBox final : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QFontMetrics metrics = fontMetrics();
        const int indent = metrics.averageCharWidth();
        const int titleWidth =
            std::min(metrics.horizontalAdvance(title()) + indent, std::max(0, width() - 2 * indent));
        const QRect titleRect(indent, 0, titleWidth, metrics.height());

        // Drawn here: the style's own group frame keeps a title's height free above itself.
        painter.save();
        painter.setClipRegion(QRegion(rect()) - QRegion(titleRect));
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(palette().color(QPalette::Window).darker(140));
        painter.drawRoundedRect(QRectF(rect().adjusted(0, metrics.height() / 2, -1, -1)).translated(0.5, 0.5),
                                2, 2);
        painter.restore();
        painter.setPen(
            palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        painter.drawText(titleRect, Qt::AlignCenter | Qt::TextSingleLine, title());
    }
};

} // namespace

QGroupBox* newFramedGroupBox(const QString& title, QWidget& parent) {
    return new TitleOnFrameGroupBox(title, &parent);
}

} // namespace talveros
