// The device holder: creation with fall-back, failure messages, the fixed state, release and viewports.
#include <gtest/gtest.h>

#include <cstring>

#include "compat/testing/capture.h"
#include "compat/testing/testing.h"
#include "platform/directx9.h"
// After the platform headers, which define the calling-convention macros first.
#include <GL/gl.h>

namespace {

// Expected message box text when Direct3D itself cannot be created, compared exactly with what
// InitD3DGraphics shows.
const char kNoDirect3D[] = "Direct3D の作成に失敗しました。";
// Expected text when Direct3D exists but no device type can be created.
const char kNoDevice[] = "DirectX9が初期化できません。\n未対応のパソコンと思われます。";

// All tests share one global holder, so SetUp and TearDown reset it and every test hook, keeping a
// failure switched on by one test from leaking into the next.
class HolderTest : public ::testing::Test {
protected:
    // A reference to the global holder, so assigning a new CDirectX9 to it replaces that global's
    // state.
    CDirectX9& dx = CDirectX9::_CDirectX9_;
    HWND hwnd = nullptr;

    void SetUp() override {
        TestResetWindowLayer();
        TestClearMessageBoxes();
        TestClearDeviceRefusals();
        TestFailDirect3DCreate(false);
        // Each test starts from the holder's constructed state, the one
        // ConstructorLeavesTheHolderEmpty checks.
        dx = CDirectX9();
        hwnd = TestCreateWindow();
        ASSERT_NE(hwnd, nullptr);
    }
    void TearDown() override {
        TestClearDeviceRefusals();
        TestFailDirect3DCreate(false);
        dx = CDirectX9();
        // Every test must end with no Direct3D object still alive, whichever path it took.
        EXPECT_EQ(TestLiveD3DObjects(), 0);
        TestResetWindowLayer();
    }
};

TEST_F(HolderTest, ConstructorLeavesTheHolderEmpty) {
    CDirectX9 fresh;
    EXPECT_EQ(fresh.lpD3D, nullptr);
    EXPECT_EQ(fresh.lpD3DDevice, nullptr);
    EXPECT_EQ(fresh.lpBackBuffer, nullptr);
    EXPECT_EQ(fresh.lpFont, nullptr);
    EXPECT_EQ(fresh.lpSprite, nullptr);
}

TEST_F(HolderTest, InitSetsTheFixedStateAndReleaseFreesEverything) {
    ASSERT_TRUE(dx.InitD3DGraphics(hwnd));
    EXPECT_TRUE(TestMessageBoxes().empty());
    ASSERT_NE(dx.lpD3DDevice, nullptr);
    EXPECT_NE(dx.lpD3D, nullptr);
    EXPECT_NE(dx.lpBackBuffer, nullptr);
    EXPECT_NE(dx.lpSprite, nullptr);
    EXPECT_NE(dx.lpFont, nullptr);
    // With no refusals set, the first attempt succeeds: HAL with hardware vertex processing.
    EXPECT_EQ(TestLastDeviceType(), D3DDEVTYPE_HAL);
    EXPECT_EQ(TestLastDeviceFlags(), (DWORD)D3DCREATE_HARDWARE_VERTEXPROCESSING);

    IDirect3DDevice9* d = dx.lpD3DDevice;
    struct {
        D3DRENDERSTATETYPE state;
        DWORD value;
    } states[] = {{D3DRS_ZENABLE, 1},         {D3DRS_ZWRITEENABLE, 1},   {D3DRS_ALPHABLENDENABLE, 1},
                  {D3DRS_SRCBLEND, 5},        {D3DRS_DESTBLEND, 6},      {D3DRS_CULLMODE, 1},
                  {D3DRS_DITHERENABLE, 1},    {D3DRS_LIGHTING, 1},       {D3DRS_AMBIENT, 0x33333333},
                  {D3DRS_NORMALIZENORMALS, 1}, {D3DRS_ZFUNC, D3DCMP_LESSEQUAL}, {D3DRS_SPECULARENABLE, 0}};
    for (auto& s : states) {
        // The sentinel appears in the failure output if GetRenderState leaves the value unwritten.
        DWORD v = 0xDEAD;
        EXPECT_EQ(d->GetRenderState(s.state, &v), D3D_OK);
        EXPECT_EQ(v, s.value) << "render state " << s.state;
    }
    DWORD v;
    d->GetTextureStageState(0, D3DTSS_COLOROP, &v);
    EXPECT_EQ(v, (DWORD)D3DTOP_MODULATE);
    d->GetTextureStageState(0, D3DTSS_ALPHAOP, &v);
    EXPECT_EQ(v, (DWORD)D3DTOP_MODULATE);
    d->GetTextureStageState(0, D3DTSS_ALPHAARG2, &v);
    EXPECT_EQ(v, (DWORD)D3DTA_DIFFUSE);
    d->GetSamplerState(0, D3DSAMP_MIPFILTER, &v);
    EXPECT_EQ(v, (DWORD)D3DTEXF_LINEAR);

    D3DLIGHT9 light;
    ASSERT_EQ(d->GetLight(0, &light), D3D_OK);
    EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
    // The direction is (1, -1, -2) normalised: 1/sqrt(6) is 0.408 and 2/sqrt(6) is 0.816.
    EXPECT_NEAR(light.Direction.x, 0.40824829f, 1e-6f);
    EXPECT_NEAR(light.Direction.y, -0.40824829f, 1e-6f);
    EXPECT_NEAR(light.Direction.z, -0.81649658f, 1e-6f);
    EXPECT_EQ(light.Diffuse.a, 0.0f);
    EXPECT_EQ(light.Range, 1000.0f);
    BOOL on = FALSE;
    d->GetLightEnable(0, &on);
    EXPECT_TRUE(on);

    D3DSURFACE_DESC desc;
    ASSERT_EQ(dx.lpBackBuffer->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Width, 1024u);
    EXPECT_EQ(desc.Height, 768u);
    // Start-up must leave no OpenGL error pending.
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);

    // The device goes first; its children stay usable until released.
    dx.Release();
    EXPECT_EQ(TestLiveD3DObjects(), 0);
}

TEST_F(HolderTest, ReleaseEmptiesTheHolderSoALaterRunStartsFromNothing) {
    // Two runs in one process: the second shutdown must not reach the first run's objects.
    for (int run = 0; run < 2; run++) {
        ASSERT_TRUE(dx.InitD3DGraphics(hwnd)) << "run " << run;
        // Checking for a non-zero count first makes the zero after Release show that objects were
        // actually freed.
        ASSERT_GT(TestLiveD3DObjects(), 0);
        dx.Release();
        // The pointers must be nulled as well as freed, because the second run starts from this
        // same holder with no reset.
        EXPECT_EQ(dx.lpD3D, nullptr);
        EXPECT_EQ(dx.lpD3DDevice, nullptr);
        EXPECT_EQ(dx.lpBackBuffer, nullptr);
        EXPECT_EQ(dx.lpSprite, nullptr);
        EXPECT_EQ(dx.lpFont, nullptr);
        EXPECT_EQ(TestLiveD3DObjects(), 0);
    }
    // A shutdown after a failed start-up finds the holder empty and releases nothing.
    TestFailDirect3DCreate(true);
    EXPECT_FALSE(dx.InitD3DGraphics(hwnd));
    dx.Release();
    EXPECT_EQ(TestLiveD3DObjects(), 0);
}

// Creation tries HAL with hardware vertex processing, then HAL with software processing, then REF.
// Each case refuses enough attempts to land on a later step.
TEST_F(HolderTest, DeviceCreationFallsBackInOrder) {
    struct Case {
        bool refuseHardwareProcessing, refuseHal;
        D3DDEVTYPE type;
        DWORD flags;
    } cases[] = {
        {true, false, D3DDEVTYPE_HAL, D3DCREATE_SOFTWARE_VERTEXPROCESSING},
        {false, true, D3DDEVTYPE_REF, D3DCREATE_SOFTWARE_VERTEXPROCESSING},
    };
    for (const Case& c : cases) {
        TestClearDeviceRefusals();
        if (c.refuseHardwareProcessing) TestRefuseDevice(D3DDEVTYPE_HAL, D3DCREATE_HARDWARE_VERTEXPROCESSING);
        // Flags of 0 refuse HAL in both processing modes, since this case expects REF without
        // refusing hardware processing separately.
        if (c.refuseHal) TestRefuseDevice(D3DDEVTYPE_HAL, 0);
        // A fresh holder for each case, so no case starts from the previous case's pointers.
        dx = CDirectX9();
        ASSERT_TRUE(dx.InitD3DGraphics(hwnd));
        EXPECT_EQ(TestLastDeviceType(), c.type);
        EXPECT_EQ(TestLastDeviceFlags(), c.flags);
        EXPECT_TRUE(TestMessageBoxes().empty());
        dx.Release();
        EXPECT_EQ(TestLiveD3DObjects(), 0);
    }
}

TEST_F(HolderTest, NoDeviceShowsItsMessageAndLeavesTheHolderEmpty) {
    // With both HAL and REF refused, the last step of the fall-back fails too, so no device can be
    // made.
    TestRefuseDevice(D3DDEVTYPE_HAL, 0);
    TestRefuseDevice(D3DDEVTYPE_REF, 0);
    EXPECT_FALSE(dx.InitD3DGraphics(hwnd));
    ASSERT_EQ(TestMessageBoxes().size(), 1u);
    EXPECT_EQ(TestMessageBoxes()[0].text, kNoDevice);
    EXPECT_EQ(TestMessageBoxes()[0].caption, "ERROR");
    // The caption and box type are the same for both start-up failures.
    EXPECT_EQ(TestMessageBoxes()[0].type, 16u);
    // Failure must leave lpD3D null as well, so the Direct3D object made before the device
    // attempts is released on this path.
    EXPECT_EQ(dx.lpD3D, nullptr);
    EXPECT_EQ(dx.lpD3DDevice, nullptr);
    EXPECT_EQ(TestLiveD3DObjects(), 0);
    // Shutdown releases nothing twice.
    dx.Release();
    EXPECT_EQ(TestLiveD3DObjects(), 0);
}

TEST_F(HolderTest, NoDirect3DShowsItsMessage) {
    // When Direct3D creation fails, start-up stops before any device attempt, so only this one
    // message appears.
    TestFailDirect3DCreate(true);
    EXPECT_FALSE(dx.InitD3DGraphics(hwnd));
    ASSERT_EQ(TestMessageBoxes().size(), 1u);
    EXPECT_EQ(TestMessageBoxes()[0].text, kNoDirect3D);
    EXPECT_EQ(TestMessageBoxes()[0].caption, "ERROR");
    EXPECT_EQ(TestMessageBoxes()[0].type, 16u);
    EXPECT_EQ(dx.lpD3D, nullptr);
    dx.Release();
    EXPECT_EQ(TestLiveD3DObjects(), 0);
}

// SetViewPort takes the record by value and builds the viewport from the four numbers alone, with
// depth 0 to 1.
TEST_F(HolderTest, SetViewPortIgnoresTheTemplate) {
    ASSERT_TRUE(dx.InitD3DGraphics(hwnd));
    D3DVIEWPORT9 a = {}, b = {7, 9, 11, 13, 0.5f, 0.25f}, got;
    SetViewPort(a, 512, 0, 512, 768);
    ASSERT_EQ(dx.lpD3DDevice->GetViewport(&got), D3D_OK);
    D3DVIEWPORT9 first = got;
    SetViewPort(b, 512, 0, 512, 768);
    dx.lpD3DDevice->GetViewport(&got);
    // A zeroed template and one filled with other values give identical viewports.
    EXPECT_EQ(std::memcmp(&first, &got, sizeof got), 0);
    EXPECT_EQ(got.X, 512u);
    EXPECT_EQ(got.Y, 0u);
    EXPECT_EQ(got.Width, 512u);
    EXPECT_EQ(got.Height, 768u);
    EXPECT_EQ(got.MinZ, 0.0f);
    EXPECT_EQ(got.MaxZ, 1.0f);
    // The caller's record is untouched (it is passed by value).
    EXPECT_EQ(b.X, 7u);
    dx.Release();
}

}  // namespace
