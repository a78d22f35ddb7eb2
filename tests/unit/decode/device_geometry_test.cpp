#include "decode/device_geometry.h"

#include <gtest/gtest.h>

namespace talveros {
namespace {

struct SizeCase {
    std::uint8_t type;
    int p, l, lineBytes, planeBytes, frameBytes, frameAdvance;
};

TEST(DeviceGeometry, SizesOfEveryListedType) {
    const SizeCase cases[] = {
        {0, 128, 1024, 384, 48, 393216, 0},      {1, 144, 1020, 432, 54, 440640, 0},
        {2, 192, 700, 576, 72, 403200, 0},       {3, 224, 1152, 672, 84, 774144, 649152},
        {4, 256, 1020, 768, 96, 783360, 657408}, {5, 144, 1020, 432, 54, 440640, 0},
        {6, 80, 768, 240, 30, 184320, 0},        {7, 136, 1024, 408, 51, 417792, 0},
        {8, 128, 1024, 384, 48, 393216, 0},      {10, 192, 1152, 576, 72, 663552, 419328},
    };
    ASSERT_EQ(listedDeviceTypes().size(), std::size(cases));
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.type));
        const auto g = geometryForType(c.type);
        ASSERT_TRUE(g);
        EXPECT_EQ(g->pixelsPerLine, c.p);
        EXPECT_EQ(g->linesPerFrame, c.l);
        EXPECT_EQ(g->lineBytes, c.lineBytes);
        EXPECT_EQ(g->groupsPerLine, c.p / 8);
        EXPECT_EQ(g->planeBytes, c.planeBytes);
        for (int k = 0; k < 8; ++k) {
            EXPECT_EQ(g->planeOffset[k], k * c.planeBytes);
        }
        EXPECT_EQ(g->frameBytes, c.frameBytes);
        EXPECT_LE(g->frameBytes, frameBufferBytes);
        EXPECT_EQ(g->frameAdvance, c.frameAdvance);
        EXPECT_EQ(g->writeCursor, 0);
    }
    EXPECT_EQ(geometryForType(7)->groupsPerLine, 17);
}

TEST(DeviceGeometry, SharedGeometriesStayDistinctTypes) {
    EXPECT_EQ(*geometryForType(0), *geometryForType(8));
    EXPECT_EQ(*geometryForType(1), *geometryForType(5));
    EXPECT_NE(deviceTypeInfo(0)->blades, deviceTypeInfo(8)->blades);
}

TEST(ApplyDeviceType, UnlistedTypesChangeNothing) {
    DeviceGeometry geometry;
    ASSERT_TRUE(applyDeviceType(4, geometry));
    geometry.writeCursor = 768;
    const DeviceGeometry before = geometry;
    for (int type : {9, 11, 100, 254, 255}) {
        SCOPED_TRACE(type);
        EXPECT_FALSE(geometryForType(static_cast<std::uint8_t>(type)));
        EXPECT_EQ(deviceTypeInfo(static_cast<std::uint8_t>(type)), nullptr);
        EXPECT_FALSE(applyDeviceType(static_cast<std::uint8_t>(type), geometry));
        EXPECT_EQ(geometry, before);
    }
}

TEST(ApplyDeviceType, WritesTheTypesGeometryAndResetsTheCursor) {
    DeviceGeometry geometry;
    ASSERT_TRUE(applyDeviceType(2, geometry));
    EXPECT_EQ(geometry, *geometryForType(2));
    EXPECT_EQ(geometry.linesPerFrame * geometry.lineBytes, 700 * 576);

    geometry.writeCursor = 124992;
    ASSERT_TRUE(applyDeviceType(2, geometry));
    EXPECT_EQ(geometry.writeCursor, 0);
}

} // namespace
} // namespace talveros
