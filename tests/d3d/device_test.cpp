// Frames drawn through the device, probed on the captured back buffer.
#include <cmath>
#include <cstring>

#include "compat/d3dx/d3dx9math.h"
#include "device_fixture.h"

namespace {

TEST_F(DeviceTest, ClearIsLimitedToTheViewport) {
    // Split screen: each half cleared in its own viewport keeps the other half.
    SetViewport(0, 0, 1024, 768);
    ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), D3D_OK);
    SetViewport(0, 0, 512, 768);
    ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0), D3D_OK);
    SetViewport(512, 0, 512, 768);
    ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFF0000, 1.0f, 0), D3D_OK);
    // A viewport counted from the top: rows 100..199 of the left half.
    SetViewport(10, 100, 50, 100);
    ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
    Capture();
    EXPECT_TRUE(Region(0, 0, 512, 100, {0, 0, 255}));
    EXPECT_TRUE(Region(512, 0, 1024, 768, {255, 0, 0}));
    EXPECT_TRUE(Region(10, 100, 60, 200, {0, 255, 0}));
    EXPECT_TRUE(Region(0, 200, 512, 768, {0, 0, 255}));
    EXPECT_TRUE(Region(60, 100, 512, 200, {0, 0, 255}));
}

}  // namespace
