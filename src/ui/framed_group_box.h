#pragma once
// A group box whose title sits on the top line of its frame, inside the box's rectangle, as the
// window's layout was drawn: a style that puts the title above the frame would push it out over
// the controls above.
class QGroupBox;
class QString;
class QWidget;

namespace talveros {

QGroupBox* newFramedGroupBox(const QString& title, QWidget& parent);

} // namespace talveros
