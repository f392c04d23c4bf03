// One glowing dot: the float bits handed to the device and the states a dot leaves behind.
#include <cmath>
#include <cstring>

#include "scene/scene.h"
#include "scene_fixture.h"

namespace {

TEST(GetAddress, KeepsTheFloatsBitsExactly) {
    const float values[] = {0.0f, -0.0f, -1.5f, 0.05f, 3.4e38f, NAN};
    for (float f : values) {
        DWORD bits = GET_ADDRESS(f);
        float back;
        std::memcpy(&back, &bits, sizeof back);
        EXPECT_EQ(std::memcmp(&back, &f, sizeof f), 0) << f;
    }
    EXPECT_EQ(GET_ADDRESS(1.0f), 0x3F800000u);
}

TEST_F(SceneDeviceTest, APointSpriteLeavesTheQuadFormatDepthWritesAndAlphaBlendBehind) {
    Device()->BeginScene();
    Device()->SetRenderState(D3DRS_LIGHTING, TRUE);
    TestResetDrawCallCount();
    DrawPointSprite(D3DXVECTOR3(0, 0, 0), nullptr, _MY_COLOR{255, 256, -5, 0}, 0.08f);
    Device()->EndScene();
    EXPECT_EQ(TestDrawCallCount(), 1u);
    DWORD fvf = 0;
    Device()->GetFVF(&fvf);
    EXPECT_EQ(fvf, 0x142u);
    EXPECT_EQ(RenderState(D3DRS_ZWRITEENABLE), (DWORD)TRUE);
    EXPECT_EQ(RenderState(D3DRS_SRCBLEND), (DWORD)D3DBLEND_SRCALPHA);
    EXPECT_EQ(RenderState(D3DRS_DESTBLEND), (DWORD)D3DBLEND_INVSRCALPHA);
    // What the dot switched on and nothing else needs back stays as it set it.
    EXPECT_EQ(RenderState(D3DRS_LIGHTING), (DWORD)FALSE);
    EXPECT_EQ(RenderState(D3DRS_POINTSPRITEENABLE), (DWORD)TRUE);
    EXPECT_EQ(RenderState(D3DRS_POINTSIZE), GET_ADDRESS(0.08f));
}

// A dot adds its light: white with alpha 0 still shows at full strength, and its size is the
// view height times Size, capped at 64 pixels.
TEST_F(SceneDeviceTest, ADotAddsItsColourWhateverItsAlphaAndIsSizedByTheViewHeight) {
    IDirect3DDevice9* dev = Device();
    SetViewPort(View1p, 0, 0, 1024, 768);
    dev->BeginScene();
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000040, 1.0f, 0);
    D3DXMATRIX view, proj;
    const D3DXVECTOR3 eye(0, 0, -10), at(0, 0, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&proj, 1.0471976f, 1024.0f / 768.0f, 1.0f, 1000.0f);
    dev->SetTransform(D3DTS_VIEW, &view);
    dev->SetTransform(D3DTS_PROJECTION, &proj);
    DrawPointSprite(D3DXVECTOR3(0, 0, 0), nullptr, _MY_COLOR{0, 255, 255, 255}, 0.02f);  // 15.36 px
    dev->EndScene();
    const uint32_t centre = TestReadPixel(512, 384);
    EXPECT_EQ(centre & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(TestReadPixel(512 + 5, 384) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(TestReadPixel(512 + 12, 384) & 0xFFFFFF, 0x000040u);
}

}  // namespace
