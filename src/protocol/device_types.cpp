#include "protocol/device_types.h"

#include <algorithm>

namespace talveros {

const std::vector<DeviceTypeInfo>& listedDeviceTypes() {
    static const std::vector<DeviceTypeInfo> types = {
        {0, 1096, 128, 1024, 0, "45", "17.7", 4},    {1, 1097, 144, 1020, 0, "65", "25.6", 4},
        {2, 1067, 192, 700, 0, "85", "33.5", 4},     {3, 1079, 224, 1152, 966, "85", "33.5", 6},
        {4, 1098, 256, 1020, 856, "115", "45.3", 6}, {5, 1104, 144, 1020, 0, "56", "22", 4},
        {6, 1103, 80, 768, 0, "18", "7.1", 2},       {7, 1106, 136, 1024, 0, "52", "20.5", 4},
        {8, 1105, 128, 1024, 0, "30", "11.8", 2},    {10, 1107, 192, 1152, 728, "80", "31.5", 4},
    };
    return types;
}

const DeviceTypeInfo* deviceTypeInfo(std::uint8_t type) {
    const auto& types = listedDeviceTypes();
    const auto it =
        std::find_if(types.begin(), types.end(), [type](const auto& t) { return t.type == type; });
    return it == types.end() ? nullptr : &*it;
}

std::string modelLabel(std::uint8_t deviceType) {
    const DeviceTypeInfo* info = deviceTypeInfo(deviceType);
    if (info == nullptr) {
        return std::string(modelLabelWords[2]);
    }
    return std::string(info->diameterCm) + "cm(" + std::string(info->diameterInch) +
           std::string(modelLabelWords[0]) + ") " + std::to_string(info->blades) + " " +
           std::string(modelLabelWords[1]);
}

std::string dialogButtonCaption(const DeviceTypeInfo& info) {
    return std::string(info.diameterCm) + "cm " + std::to_string(info.blades) + " " +
           std::string(modelLabelWords[1]) + "\n(" + std::string(info.diameterInch) +
           std::string(modelLabelWords[0]) + ")";
}

} // namespace talveros
