#pragma once
// Checks of a dialog's finished layout: every control inside the window, every caption drawn whole
// inside its control and not under a neighbour. Each problem comes back as one readable line.
#include <QStringList>

class QWidget;

namespace talveros::test {

QStringList layoutProblems(const QWidget& window);

} // namespace talveros::test
