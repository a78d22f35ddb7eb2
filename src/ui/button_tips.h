#pragma once
// What each push button of the main window does, in a sentence (its tooltip), and every caption a
// button can show in turn.
#include "ui/control_id.h"

#include <QString>
#include <QStringList>

namespace talveros {

// The tooltip of the main window's button with this control id; empty for any other id.
QString buttonToolTip(ControlId controlId);
// Every caption the button with this control id shows at one time or another (its first one
// included); empty for a button whose caption never changes.
QStringList buttonCaptions(ControlId controlId);

} // namespace talveros
