#pragma once
// The program's pictures, compiled into the library: the window icon and the main window's
// background picture (tiled behind its controls).
#include <QIcon>
#include <QPixmap>

namespace talveros {

QIcon appIcon();
QPixmap backgroundPicture();

} // namespace talveros
