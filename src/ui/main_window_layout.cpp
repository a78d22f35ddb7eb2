#include "ui/main_window_layout.h"

#include "ui/dialog_units.h"

#include <algorithm>
#include <cmath>

namespace talveros {
namespace {

QRect designRect(ControlId id, const DialogUnits& units) {
    for (const auto& control : mainWindowControls) {
        if (control.id == id) {
            return units.rect(control.x, control.y, control.width, control.height);
        }
    }
    for (const auto& command : commandButtons) {
        if (command.id == id) {
            return units.rect(command.x, command.y, command.width, command.height);
        }
    }
    return {};
}

int designY(ControlId id, const DialogUnits& units) {
    return designRect(id, units).top();
}

bool inTopRow(ControlId id) {
    switch (id) {
    case ControlId::listLoopButton:
    case ControlId::lastOneButton:
    case ControlId::nextOneButton:
    case ControlId::playPauseButton:
    case ControlId::singleLoopButton:
        return true;
    default:
        return false;
    }
}

bool inPlayTimeGroup(ControlId id) {
    switch (id) {
    case ControlId::playTimeGroup:
    case ControlId::playTimeLabel:
    case ControlId::playTimeEdit:
    case ControlId::applyButton:
        return true;
    default:
        return false;
    }
}

} // namespace

QRect controlPlace(ControlId id, const DialogUnits& units, QSize size) {
    const QRect design = designRect(id, units);
    const QSize designSize = units.size(main_window::widthUnits, main_window::heightUnits);
    const int dx = size.width() - designSize.width();
    const int dy = size.height() - designSize.height();
    if (id == ControlId::videoList) {
        return design.adjusted(0, 0, dx, dy);
    }
    if (id == ControlId::statusLine) {
        return design.adjusted(0, 0, dx, 0);
    }
    if (inTopRow(id)) {
        return design;
    }
    if (inPlayTimeGroup(id)) {
        return design.translated(dx, dy);
    }
    // The column of buttons beside the list, from Connect's row down to Format Disk's.
    QRect moved = design.translated(dx, 0);
    if (dy < 0) {
        const int first = designY(ControlId::connectButton, units);
        const int last = designY(ControlId::formatDiskButton, units);
        const double closeUp = std::max(0.0, 1.0 + static_cast<double>(dy) / (last - first));
        moved.moveTop(first + static_cast<int>(std::lround((design.top() - first) * closeUp)));
    }
    return moved;
}

QSize openingSize(QSize design, QSize minimum, QSize available) {
    if (available.isEmpty()) {
        return design;
    }
    return design.expandedTo(minimum).boundedTo(available);
}

} // namespace talveros
