#include "host/status_line.h"

#include <string>

namespace talveros {
std::string statusLineText(const ListReport& report) {
    std::string text = modelLabel(report.deviceType);
    text += report.audioVersion != 0 ? " Audio version " : " ";
    if (report.sleeping != 0) {
        text += " Sleeping";
        text.append(64, ' ');
        return text;
    }
    switch (report.brightness) {
    case 0:
        text += "Brightness: high ";
        break;
    case 1:
        text += "Brightness: medium ";
        break;
    default:
        text += "Brightness: low ";
        break;
    }
    text += report.loopMode != 0 ? "list loop " : "single loop ";
    if (report.paused != 0) {
        text += "paused";
        text.append(17, ' ');
    } else {
        text += "playing";
        text.append(18, ' ');
    }
    return text;
}

} // namespace talveros
