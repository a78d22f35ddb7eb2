#pragma once
// The one-line device state shown above the video list.
#include "protocol/device_types.h"
#include "protocol/list_report.h"

#include <span>
#include <string>
#include <string_view>

namespace talveros {

// Model label, sound, then sleeping or brightness, loop mode and playing state.
std::string statusLineText(const ListReport& report);

// The words the status line is made of (the model label's among them), each a text of its own: the
// front ends translate the line word by word, as it is built.
std::span<const std::string_view> statusLinePhrases();

} // namespace talveros
