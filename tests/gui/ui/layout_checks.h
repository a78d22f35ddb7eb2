#pragma once
// Checks of a dialog's finished layout: every control inside the window, every caption drawn whole
// inside its control and not under a neighbour, no control over another. Each problem comes back as one
// readable line.
#include <QStringList>

class QWidget;

namespace talveros::test {

QStringList layoutProblems(const QWidget& window);

// The window's visible controls (those with a control id) that overlap one another or reach outside
// it, one line each; a control framed whole by the group box `frameId` is no overlap.
QStringList controlOverlaps(const QWidget& window, int frameId);

} // namespace talveros::test
