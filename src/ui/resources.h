#pragma once
// The program's pictures, compiled into it: the window icon in its sizes and the main window's
// background picture.
#include <QIcon>
#include <QPixmap>

namespace talveros::ui {

QIcon appIcon();
// 1024 x 1009, drawn tiled behind the main window's controls.
QPixmap backgroundPicture();

} // namespace talveros::ui
