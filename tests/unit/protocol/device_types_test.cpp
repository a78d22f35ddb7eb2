#include "protocol/device_types.h"

#include <gtest/gtest.h>

namespace talveros {
namespace {

TEST(DeviceTypes, EveryListedTypeWithItsButtonLabelAndCaption) {
    struct Case {
        std::uint8_t type;
        int button;
        const char* label;
        const char* caption;
    } const cases[] = {
        {0, 1096, "45cm(17.7inch) 4 blades", "45cm 4 blades\n(17.7inch)"},
        {1, 1097, "65cm(25.6inch) 4 blades", "65cm 4 blades\n(25.6inch)"},
        {2, 1067, "85cm(33.5inch) 4 blades", "85cm 4 blades\n(33.5inch)"},
        {3, 1079, "85cm(33.5inch) 6 blades", "85cm 6 blades\n(33.5inch)"},
        {4, 1098, "115cm(45.3inch) 6 blades", "115cm 6 blades\n(45.3inch)"},
        {5, 1104, "56cm(22inch) 4 blades", "56cm 4 blades\n(22inch)"},
        {6, 1103, "18cm(7.1inch) 2 blades", "18cm 2 blades\n(7.1inch)"},
        {7, 1106, "52cm(20.5inch) 4 blades", "52cm 4 blades\n(20.5inch)"},
        {8, 1105, "30cm(11.8inch) 2 blades", "30cm 2 blades\n(11.8inch)"},
        {10, 1107, "80cm(31.5inch) 4 blades", "80cm 4 blades\n(31.5inch)"},
    };
    const auto& types = listedDeviceTypes();
    ASSERT_EQ(types.size(), std::size(cases));
    for (std::size_t i = 0; i < types.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(int(c.type));
        EXPECT_EQ(types[i].type, c.type); // in type order
        const DeviceTypeInfo* info = deviceTypeInfo(c.type);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->dialogButtonId, c.button);
        EXPECT_EQ(modelLabel(c.type), c.label);
        EXPECT_EQ(dialogButtonCaption(*info), c.caption);
    }
}

TEST(DeviceTypes, UnlistedTypesShareOneLabel) {
    for (int type : {9, 11, 100, 254, 255}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(deviceTypeInfo(static_cast<std::uint8_t>(type)), nullptr);
        EXPECT_EQ(modelLabel(static_cast<std::uint8_t>(type)), "Unlisted model");
    }
}

} // namespace
} // namespace talveros
