#pragma once
// The fan models (device types) and the frame geometry each one implies: pixels per line, lines per
// revolution, the byte layout of a frame and how far each frame turns against the one before.
#include "protocol/device_types.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talveros {

// Geometry of the frames made for one device type. All sizes are in bytes unless named otherwise.
struct DeviceGeometry {
    int pixelsPerLine = 0;            // P: pixels on one line, pixel 0 at the hub; a multiple of 8
    int linesPerFrame = 0;            // L: lines (line slots) in one revolution
    int lineBytes = 0;                // 3 * P: red, green, blue of every pixel
    int groupsPerLine = 0;            // P / 8: groups of 8 pixels (24 channel bytes)
    int planeBytes = 0;               // 3 * P / 8: one bit plane of a line
    std::array<int, 8> planeOffset{}; // entry k = k * planeBytes: where bit plane k starts in a slot
    int frameBytes = 0;               // L * lineBytes
    int frameAdvance = 0;             // A * lineBytes: how far each frame's slots turn against the last
    int writeCursor = 0;              // offset of the most recently written slot, carried frame to frame

    friend bool operator==(const DeviceGeometry&, const DeviceGeometry&) = default;
};

inline constexpr int lineOffsetCapacity = 2048;  // largest L any type may have
inline constexpr int frameBufferBytes = 1048576; // largest frame any type may have

// The geometry of a listed type with writeCursor 0; nullopt for unlisted types.
std::optional<DeviceGeometry> geometryForType(std::uint8_t type);

// Listed type: writes every field of `geometry` (so writeCursor becomes 0), returns true. Unlisted
// type: changes nothing, returns false, so the previous geometry stays in force.
bool applyDeviceType(std::uint8_t type, DeviceGeometry& geometry);

} // namespace talveros
