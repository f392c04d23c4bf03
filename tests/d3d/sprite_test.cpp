// The 2-D sprite: screen pixels, source rectangles, per-draw transforms, clipping and state restore.
#include <cmath>

#include "compat/d3dx/d3dx9core.h"
#include "device_fixture.h"

namespace {

class SpriteTest : public DeviceTest {
protected:
    IDirect3DTexture9* quads = nullptr;  // 4 x 4: red, green / blue, white quadrants
    IDirect3DTexture9* white = nullptr;

    void SetUp() override {
        DeviceTest::SetUp();
        quads = MakeTexture(4, 4, D3DFMT_X8R8G8B8, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF);
        white = MakeTexture(16, 16, D3DFMT_A8R8G8B8, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
        D3DVIEWPORT9 vp = {0, 0, 1024, 768, 0.0f, 1.0f};
        dev->SetViewport(&vp);
        dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    }
    void TearDown() override {
        if (quads) quads->Release();
        if (white) white->Release();
        DeviceTest::TearDown();
    }
};

// With the identity transform and position (100, 100), the whole 4 x 4 texture covers pixels
// 100..103 on both axes, one texel per pixel, so the red quadrant is 100..101 and white is
// 102..103; the black probes at 99 and 104 check that nothing spills past either edge.
TEST_F(SpriteTest, TexelsLandOneToOneOnScreenPixels) {
    D3DXMATRIX id;
    D3DXMatrixIdentity(&id);
    ASSERT_EQ(sprite->Begin(D3DXSPRITE_ALPHABLEND), D3D_OK);
    sprite->SetTransform(&id);
    D3DXVECTOR3 pos(100, 100, 0);
    // A null source rectangle takes the whole texture, and a null centre puts the texture's
    // top-left corner on the position.
    ASSERT_EQ(sprite->Draw(quads, nullptr, nullptr, &pos, 0xFFFFFFFF), D3D_OK);
    // A source rectangle: the green quadrant only, centred on (200, 50) by its centre (1, 1).
    RECT green = {2, 0, 4, 2};
    // The centre is subtracted from the position: (200, 50) - (1, 1) puts the 2 x 2 green
    // rectangle at x 199..200, y 49..50, which is why (201, 50) and (198, 49) must stay black.
    D3DXVECTOR3 centre(1, 1, 0), at(200, 50, 0);
    ASSERT_EQ(sprite->Draw(quads, &green, &centre, &at, 0xFFFFFFFF), D3D_OK);
    ASSERT_EQ(sprite->End(), D3D_OK);
    // The probes below read the captured frame, so the sprite must have ended first.
    Capture();
    struct Probe {
        int x, y;
        Rgb c;
    } probes[] = {{100, 100, {255, 0, 0}}, {101, 101, {255, 0, 0}}, {102, 100, {0, 255, 0}}, {103, 101, {0, 255, 0}},
                  {100, 102, {0, 0, 255}}, {103, 103, {255, 255, 255}}, {99, 100, {0, 0, 0}}, {104, 100, {0, 0, 0}},
                  {100, 104, {0, 0, 0}},   {199, 49, {0, 255, 0}},      {200, 50, {0, 255, 0}}, {201, 50, {0, 0, 0}},
                  {198, 49, {0, 0, 0}}};
    for (const Probe& p : probes)
        EXPECT_TRUE(Near(At(p.x, p.y), p.c, 2)) << "(" << p.x << ", " << p.y << ") is " << Hex(At(p.x, p.y));
}

TEST_F(SpriteTest, TransformIsTakenPerDrawAndDividedByW) {
    ASSERT_EQ(sprite->Begin(D3DXSPRITE_ALPHABLEND), D3D_OK);
    // Scaling (0.5, 0.5, 1) plus translation (-488, 337, 0): w = 2, so x' = (1.5x - 488) / 2, y' = (1.5y + 337) / 2.
    D3DXMATRIX s, t;
    D3DXMatrixScaling(&s, 0.5f, 0.5f, 1.0f);
    D3DXMatrixTranslation(&t, -488.0f, 337.0f, 0.0f);
    // This is an element-wise sum, not a product: it gives 1.5 on the x and y diagonal, 2 in _33,
    // and 1 + 1 = 2 in _44, which is where w = 2 comes from. Example: x = 400 gives (600 - 488) /
    // 2 = 56.
    D3DXMATRIX sum = s + t;
    sprite->SetTransform(&sum);
    // The drawn size follows the rectangle, 64 pixels, not the 16-texel texture; every texel is
    // white, so the colour is the red tint however the coordinates past the texture are read.
    RECT r = {0, 0, 64, 64};
    D3DXVECTOR3 pos(400, 100, 0);
    sprite->Draw(white, &r, nullptr, &pos, 0xFFFF0000);  // to x 56..104, y 243.5..291.5
    // A later transform does not move the queued draw.
    D3DXMATRIX scale;
    D3DXMatrixScaling(&scale, 10.0f, 10.0f, 1.0f);
    // Set after the first Draw is queued, so if the transform were applied at End the red quad
    // would land at 4000 and above instead of 56..104.
    sprite->SetTransform(&scale);
    D3DXVECTOR3 pos2(50, 50, 0);
    RECT small = {0, 0, 2, 2};
    sprite->Draw(white, &small, nullptr, &pos2, 0xFF00FF00);  // to 500..520
    sprite->End();
    Capture();
    // The region is kept a pixel or two inside 56..104 x 243.5..291.5 so the half-covered edge
    // rows don't matter, and the four black probes below sit just outside each edge.
    EXPECT_TRUE(Region(57, 245, 103, 290, {255, 0, 0}));
    EXPECT_TRUE(Near(At(54, 260), {0, 0, 0}));
    EXPECT_TRUE(Near(At(106, 260), {0, 0, 0}));
    EXPECT_TRUE(Near(At(80, 241), {0, 0, 0}));
    EXPECT_TRUE(Near(At(80, 293), {0, 0, 0}));
    // The 2 x 2 rectangle at (50, 50) scaled by 10 covers 500..520, and (521, 510) just past its
    // right edge stays black.
    EXPECT_TRUE(Region(500, 500, 520, 520, {0, 255, 0}));
    EXPECT_TRUE(Near(At(521, 510), {0, 0, 0}));
}

TEST_F(SpriteTest, TintModulatesAndBlends) {
    ASSERT_EQ(sprite->Begin(D3DXSPRITE_ALPHABLEND), D3D_OK);
    D3DXMATRIX sc;
    // A null position puts the stretched texel at the origin, so the one-pixel rectangle covers
    // the whole 1024 x 768 target.
    D3DXMatrixScaling(&sc, 1024.0f, 768.0f, 1.0f);  // a 1 x 1 rectangle stretched over the screen, as fades do
    sprite->SetTransform(&sc);
    RECT one = {0, 0, 1, 1};
    sprite->Draw(white, &one, nullptr, nullptr, 0xFF0000FF);
    // Draws are queued until Flush or End, so this submits the opaque blue quad before the
    // half-transparent one is queued.
    sprite->Flush();
    sprite->Draw(white, &one, nullptr, nullptr, 0x80FF8000);
    sprite->End();
    Capture();
    float a = 128.0f / 255.0f;
    // The tint 0x80FF8000 has alpha 128, red 255, green 128 and blue 0, blended over blue: a =
    // 0.502 gives want = (128, 64, 127).
    Rgb want = {(int)lround(255 * a), (int)lround(128 * a), (int)lround(255 * (1 - a))};
    EXPECT_TRUE(Region(0, 0, 1024, 768, want, 2)) << want.r << "," << want.g << "," << want.b;
}

TEST_F(SpriteTest, ClippedToTheViewportOfEachView) {
    D3DXMATRIX id;
    D3DXMatrixIdentity(&id);
    // Right view: a sprite straddling the split shows only its right part.
    SetViewport(512, 0, 512, 768);
    sprite->Begin(D3DXSPRITE_ALPHABLEND);
    sprite->SetTransform(&id);
    RECT r = {0, 0, 16, 16};
    D3DXMATRIX wide;
    D3DXMatrixScaling(&wide, 5.0f, 1.0f, 1.0f);
    D3DXMATRIX tr;
    D3DXMatrixTranslation(&tr, 480.0f, 300.0f, 0.0f);
    // D3DX uses row vectors, so wide * tr scales first and then translates: x 0..16 becomes
    // 480..560. The other order would move the quad to x 2400.
    D3DXMATRIX m = wide * tr;
    sprite->SetTransform(&m);
    sprite->Draw(white, &r, nullptr, nullptr, 0xFFFFFFFF);  // x 480..560, y 300..316
    sprite->End();
    Capture();
    // The part left of 512 lies outside the view and must stay at the cleared black, while the
    // part inside is drawn white.
    EXPECT_TRUE(Region(480, 300, 512, 316, {0, 0, 0}));
    EXPECT_TRUE(Region(512, 300, 560, 316, {255, 255, 255}));
}

TEST_F(SpriteTest, EndRestoresTheDeviceState) {
    // A match view's state: culling, lighting, its projection, a texture and the point-sprite vertex format.
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    dev->SetRenderState(D3DRS_LIGHTING, TRUE);
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    dev->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    D3DXMATRIX proj, world;
    D3DXMatrixPerspectiveFovLH(&proj, 1.0471976f, 0.6666667f, 1.0f, 1000.0f);
    D3DXMatrixTranslation(&world, 1, 2, 3);
    dev->SetTransform(D3DTS_PROJECTION, &proj);
    dev->SetTransform(D3DTS_WORLD, &world);
    dev->SetTexture(0, white);
    dev->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);

    sprite->Begin(D3DXSPRITE_ALPHABLEND);
    DWORD v;
    dev->GetRenderState(D3DRS_CULLMODE, &v);
    // While the batch is open, Begin has switched culling off and lighting off.
    EXPECT_EQ(v, (DWORD)D3DCULL_NONE);
    dev->GetRenderState(D3DRS_LIGHTING, &v);
    EXPECT_EQ(v, (DWORD)FALSE);
    D3DXVECTOR3 pos(10, 10, 0);
    sprite->Draw(quads, nullptr, nullptr, &pos, 0xFFFFFFFF);
    sprite->End();

    struct {
        D3DRENDERSTATETYPE s;
        DWORD v;
    } want[] = {{D3DRS_CULLMODE, D3DCULL_CCW}, {D3DRS_LIGHTING, TRUE}, {D3DRS_DESTBLEND, D3DBLEND_ONE},
                {D3DRS_ALPHATESTENABLE, FALSE}, {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA}};
    for (auto& w : want) {
        dev->GetRenderState(w.s, &v);
        EXPECT_EQ(v, w.v) << "render state " << w.s;
    }
    dev->GetSamplerState(0, D3DSAMP_ADDRESSU, &v);
    EXPECT_EQ(v, (DWORD)D3DTADDRESS_WRAP);
    dev->GetFVF(&v);
    EXPECT_EQ(v, (DWORD)(D3DFVF_XYZ | D3DFVF_DIFFUSE));
    D3DMATRIX got;
    dev->GetTransform(D3DTS_PROJECTION, &got);
    // The matrices are compared exactly, so End must put back the same values, not recomputed
    // ones.
    EXPECT_EQ(D3DXMATRIX(got), proj);
    dev->GetTransform(D3DTS_WORLD, &got);
    EXPECT_EQ(D3DXMATRIX(got), world);
    IDirect3DBaseTexture9* bound = nullptr;
    // GetTexture adds a reference to the texture it returns, which the Release below drops.
    dev->GetTexture(0, &bound);
    EXPECT_EQ(bound, static_cast<IDirect3DBaseTexture9*>(white));
    if (bound) bound->Release();
}

TEST_F(SpriteTest, RefusalsAndBatching) {
    D3DXVECTOR3 pos(0, 0, 0);
    // Draw and End are refused outside a Begin/End pair, a nested Begin is refused, and a null
    // texture is refused.
    EXPECT_EQ(sprite->Draw(white, nullptr, nullptr, &pos, 0xFFFFFFFF), D3DERR_INVALIDCALL);  // before Begin
    EXPECT_EQ(sprite->End(), D3DERR_INVALIDCALL);
    sprite->Begin(D3DXSPRITE_ALPHABLEND);
    EXPECT_EQ(sprite->Begin(D3DXSPRITE_ALPHABLEND), D3DERR_INVALIDCALL);
    EXPECT_EQ(sprite->Draw(nullptr, nullptr, nullptr, &pos, 0xFFFFFFFF), D3DERR_INVALIDCALL);
    RECT empty = {0, 0, 255, 0};  // a stamina strip of height 0 draws nothing
    EXPECT_EQ(sprite->Draw(white, &empty, nullptr, &pos, 0xFFFFFFFF), D3D_OK);
    // The counter is reset only now, so just the four draws below are counted.
    TestResetDrawCallCount();
    sprite->Draw(white, nullptr, nullptr, &pos, 0xFFFFFFFF);
    sprite->Draw(white, nullptr, nullptr, &pos, 0xFFFFFFFF);
    sprite->Draw(quads, nullptr, nullptr, &pos, 0xFFFFFFFF);
    sprite->Draw(white, nullptr, nullptr, &pos, 0xFFFFFFFF);
    EXPECT_EQ(TestDrawCallCount(), 0u);  // queued until Flush or End
    sprite->End();
    // Only neighbouring draws of the same texture are merged: white, white | quads | white makes 3
    // draws. The last white is not regrouped with the first two.
    EXPECT_EQ(TestDrawCallCount(), 3u);  // runs of one texture, in order
    // An empty batch is begun and ended without drawing.
    TestResetDrawCallCount();
    EXPECT_EQ(sprite->Begin(D3DXSPRITE_ALPHABLEND), D3D_OK);
    EXPECT_EQ(sprite->End(), D3D_OK);
    EXPECT_EQ(TestDrawCallCount(), 0u);
}

TEST_F(SpriteTest, FontIsCreatedAndReleased) {
    ID3DXFont* font = nullptr;
    // Height 40, weight 1000, one mip level, not italic.
    ASSERT_EQ(D3DXCreateFontA(dev, 40, 0, 1000, 1, FALSE, SHIFTJIS_CHARSET, 0, 0, 0, "HGPｺﾞｼｯｸE", &font), D3D_OK);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->OnResetDevice(), D3D_OK);
    IDirect3DDevice9* owner = nullptr;
    ASSERT_EQ(font->GetDevice(&owner), D3D_OK);
    EXPECT_EQ(owner, dev);
    // GetDevice added a reference to the device, and this drops it.
    owner->Release();
    // A return of 0 means the creation reference was the only one the font held.
    EXPECT_EQ(font->Release(), 0u);
    EXPECT_EQ(D3DXCreateFontA(nullptr, 40, 0, 1000, 1, FALSE, 128, 0, 0, 0, "x", &font), D3DERR_INVALIDCALL);
}

TEST_F(SpriteTest, ReleasedBetweenBeginAndEndDropsEveryReference) {
    IDirect3DTexture9* bound = MakeTexture(4, 4, D3DFMT_X8R8G8B8, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00);
    ASSERT_NE(bound, nullptr);
    dev->SetTexture(0, bound);
    // The count is taken after the extra texture exists and is bound, so each sprite must return
    // it to exactly this number.
    const int before = TestLiveD3DObjects();
    for (DWORD flags : {(DWORD)D3DXSPRITE_ALPHABLEND, (DWORD)D3DXSPRITE_DONOTSAVESTATE}) {
        ID3DXSprite* s = nullptr;
        ASSERT_EQ(D3DXCreateSprite(dev, &s), D3D_OK);
        ASSERT_EQ(s->Begin(flags), D3D_OK);  // saves the bound texture unless told not to
        D3DXVECTOR3 pos(0, 0, 0);
        ASSERT_EQ(s->Draw(white, nullptr, nullptr, &pos, 0xFFFFFFFF), D3D_OK);  // queued, not drawn
        // The sprite is released with its batch still open and End never called; the live count
        // must still drop back to the baseline.
        EXPECT_EQ(s->Release(), 0u);
        EXPECT_EQ(TestLiveD3DObjects(), before) << "flags " << flags;
    }
    // The sprites held nothing back: the texture's own reference is its last one.
    EXPECT_EQ(bound->Release(), 0u);
    EXPECT_EQ(TestLiveD3DObjects(), before - 1);
    EXPECT_EQ(white->Release(), 0u);
    // Cleared so TearDown does not release the texture a second time.
    white = nullptr;
}

}  // namespace
