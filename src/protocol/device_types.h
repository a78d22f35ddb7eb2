#pragma once
// The fan models: the device-type byte the fan reports, the ten listed models with their geometry
// numbers and what the type dialog, the status line and the CLI call them. The one table of them.
#include "protocol/translatable.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace talveros {

inline constexpr std::uint8_t noDeviceType = 255; // none chosen yet

// One listed fan model.
struct DeviceTypeInfo {
    std::uint8_t type;
    int dialogButtonId;            // the button of the type dialog that chooses it
    int pixelsPerLine;             // P
    int linesPerFrame;             // L
    int advance;                   // A, in line slots
    std::string_view diameterCm;   // "45"
    std::string_view diameterInch; // "17.7"
    int blades;
};

// The ten listed types, in type order (0 to 8, then 10).
const std::vector<DeviceTypeInfo>& listedDeviceTypes();

// The listed type's entry, or nullptr for an unlisted one (9, 11 to 255).
const DeviceTypeInfo* deviceTypeInfo(std::uint8_t type);

// The status line's model label: "45cm(17.7inch) 4 blades" for a listed type, one common label for
// 9 and every type above 10.
std::string modelLabel(std::uint8_t deviceType);
// The words of the model labels, which the front ends translate: "inch", "blades", and the label of
// a type the table does not list.
inline constexpr std::string_view modelLabelWords[] = {TALVEROS_TEXT("talveros", "inch"),
                                                       TALVEROS_TEXT("talveros", "blades"),
                                                       TALVEROS_TEXT("talveros", "Unlisted model")};

// The two-line caption of the type dialog's button: "45cm 4 blades\n(17.7inch)".
std::string dialogButtonCaption(const DeviceTypeInfo& info);

} // namespace talveros
