#include "decode/level_curve.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace talveros {

LevelCurve levelCurve(ColourMode mode) {
    LevelCurve curve{};
    for (unsigned v = 0; v < 256; ++v) {
        unsigned level = 0;
        switch (mode) {
        case ColourMode::Colorful:
            level = (v * (v + 1) * (v + 1)) >> 16;
            break;
        case ColourMode::Common:
            level = (v * (v + 1)) >> 8;
            break;
        case ColourMode::Highlight:
            level = v <= 180 ? (v * (v + 1)) >> 7 : 255;
            break;
        }
        curve[v] = static_cast<std::uint8_t>(level);
    }
    return curve;
}

std::optional<ColourMode> parseColourMode(std::string_view name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "colorful") {
        return ColourMode::Colorful;
    }
    if (lower == "common") {
        return ColourMode::Common;
    }
    if (lower == "highlight") {
        return ColourMode::Highlight;
    }
    return std::nullopt;
}

} // namespace talveros
