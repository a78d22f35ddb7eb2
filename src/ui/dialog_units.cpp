#include "ui/dialog_units.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QStringList>

#include <cstdlib>

namespace talveros {
namespace {

// a * b / c rounded to nearest, halves away from zero (the dialog manager's MulDiv).
int mulDiv(int a, int b, int c) {
    const long long product = static_cast<long long>(a) * b;
    const long long half = c / 2;
    const long long rounded = (std::llabs(product) + half) / c;
    return static_cast<int>(product < 0 ? -rounded : rounded);
}

} // namespace

QFont dialogFont(int pointSize) {
    // "Sans Serif" is fontconfig's alias; asking what it resolves to gives a real family name, which
    // must lead the list so that Latin text and the metrics come from it and not from a CJK font.
    const QString sans = QFontInfo(QFont(QStringLiteral("Sans Serif"), pointSize)).family();
    QFont font(sans, pointSize);
    font.setStyleHint(QFont::SansSerif);
    font.setFamilies({sans, QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("Source Han Sans SC"), QStringLiteral("WenQuanYi Zen Hei"),
                      QStringLiteral("Droid Sans Fallback"), QStringLiteral("AR PL UMing CN")});
    return font;
}

DialogUnits::DialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    baseWidth_ = (letters / 26 + 1) / 2;
    baseHeight_ = metrics.height();
}

DialogUnits::DialogUnits(int baseWidth, int baseHeight) : baseWidth_(baseWidth), baseHeight_(baseHeight) {}

int DialogUnits::x(int units) const {
    return mulDiv(units, baseWidth_, 4);
}

int DialogUnits::y(int units) const {
    return mulDiv(units, baseHeight_, 8);
}

QRect DialogUnits::rect(int x, int y, int width, int height) const {
    return QRect(this->x(x), this->y(y), this->x(width), this->y(height));
}

QSize DialogUnits::size(int width, int height) const {
    return QSize(x(width), y(height));
}

} // namespace talveros
