#include "decode/device_geometry.h"

#include <algorithm>
#include <string>

namespace talveros {

std::optional<DeviceGeometry> geometryForType(std::uint8_t type) {
    const DeviceTypeInfo* info = deviceTypeInfo(type);
    if (info == nullptr) {
        return std::nullopt;
    }
    DeviceGeometry g;
    g.pixelsPerLine = info->pixelsPerLine;
    g.linesPerFrame = info->linesPerFrame;
    g.lineBytes = 3 * g.pixelsPerLine;
    g.groupsPerLine = g.pixelsPerLine / 8;
    g.planeBytes = 3 * g.pixelsPerLine / 8;
    for (int k = 0; k < 8; ++k) {
        g.planeOffset[k] = k * g.planeBytes;
    }
    g.frameBytes = g.linesPerFrame * g.lineBytes;
    g.frameAdvance = info->advance * g.lineBytes;
    g.writeCursor = 0;
    return g;
}

bool applyDeviceType(std::uint8_t type, DeviceGeometry& geometry) {
    const auto g = geometryForType(type);
    if (!g) {
        return false;
    }
    geometry = *g;
    return true;
}

} // namespace talveros
