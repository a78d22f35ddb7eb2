#include "link/status_line.h"

#include <array>

namespace talveros {
namespace {

constexpr std::array<const char*, 11> labels = {
    "45cm(17.7inch) 4 blades",  // 0
    "65cm(25.6inch) 4 blades",  // 1
    "85cm(33.5inch) 4 blades",  // 2
    "85cm(33.5inch) 6 blades",  // 3
    "115cm(45.3inch) 6 blades", // 4
    "56cm(22inch) 4 blades",    // 5
    "18cm(7.1inch) 2 blades",   // 6
    "52cm(20.5inch) 4 blades",  // 7
    "30cm(11.8inch) 2 blades",  // 8
    nullptr,                    // 9 is not a model
    "80cm(31.5inch) 4 blades",  // 10
};
constexpr const char* unlistedLabel = "Unlisted model";

} // namespace

std::string modelLabel(std::uint8_t deviceType) {
    if (deviceType < labels.size() && labels[deviceType] != nullptr) {
        return labels[deviceType];
    }
    return unlistedLabel;
}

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
