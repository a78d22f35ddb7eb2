#pragma once
// The one-line device state shown above the video list.
#include "protocol/device_types.h"
#include "protocol/list_report.h"

#include <string>

namespace talveros {

// Model label, sound, then sleeping or brightness, loop mode and playing state.
std::string statusLineText(const ListReport& report);

} // namespace talveros
