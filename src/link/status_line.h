#pragma once
// The one-line device state shown above the video list, and the fan model labels it starts with.
#include "link/list_report.h"

#include <string>

namespace talveros {

// One label per listed device type (0 to 8 and 10): diameter in cm and inches and the blade count;
// one common label for 9 and every type above 10.
std::string modelLabel(std::uint8_t deviceType);

// Model label, sound, then sleeping or brightness, loop mode and playing state.
std::string statusLineText(const ListReport& report);

} // namespace talveros
