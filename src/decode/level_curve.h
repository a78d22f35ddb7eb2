#pragma once
// The colour modes and the level curve each one applies to every channel byte sent to the fan.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace talveros {

enum class ColourMode : std::uint8_t { Colorful = 0, Common = 1, Highlight = 2 };

// Entry v is the value the fan gets for channel value v.
using LevelCurve = std::array<std::uint8_t, 256>;

LevelCurve levelCurve(ColourMode mode);

// "colorful", "common", "highlight" (any case) -> the mode; nullopt for anything else.
std::optional<ColourMode> parseColourMode(std::string_view name);

} // namespace talveros
