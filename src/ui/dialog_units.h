#pragma once
// Dialog-template units to pixels, as dialog templates mean them: one x unit is a quarter of the
// font's average character width, one y unit an eighth of its height. Every window lays its controls
// out from the template's numbers through this, so the layout grows with the font and the screen.
#include <QFont>
#include <QRect>
#include <QSize>

namespace talveros {

// The font the windows are drawn in: the system's sans-serif at `pointSize` (the templates say
// "MS Shell Dlg" 9 pt for the main window and the about box, 8 pt for the other dialogs), with
// CJK-capable families behind it for the Chinese captions.
QFont dialogFont(int pointSize = 9);

class DialogUnits {
public:
    // Base units from `font`: the average character width as the dialog manager computes it (the
    // width of the 52 letters A-Z a-z divided by 52, rounded) and the font's height.
    explicit DialogUnits(const QFont& font);
    // Base units given directly, in pixels.
    DialogUnits(int baseWidth, int baseHeight);

    int baseWidth() const { return baseWidth_; }
    int baseHeight() const { return baseHeight_; }

    // One coordinate or length in pixels, rounded to nearest (halves away from zero).
    int x(int units) const;
    int y(int units) const;
    // A control's rectangle: position and size converted one by one, as a template's controls are.
    QRect rect(int x, int y, int width, int height) const;
    // A client area or a control's size.
    QSize size(int width, int height) const;

private:
    int baseWidth_;
    int baseHeight_;
};

} // namespace talveros
