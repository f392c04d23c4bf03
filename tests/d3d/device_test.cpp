// Frames drawn through the device, probed on the captured back buffer.
#include <cmath>
#include <cstring>

#include "compat/d3dx/d3dx9core.h"
#include "compat/d3dx/d3dx9math.h"
#include "device_fixture.h"

namespace {

// Float render states such as D3DRS_POINTSIZE are passed as a DWORD, so the float's bits are
// copied unchanged.
DWORD FloatBits(float f) {
    DWORD d;
    std::memcpy(&d, &f, sizeof d);
    return d;
}

// Identity world, view and projection: vertices are given in clip space (z 0..1 is the depth).
void ClipSpace(IDirect3DDevice9* dev) {
    D3DXMATRIX id;
    D3DXMatrixIdentity(&id);
    dev->SetTransform(D3DTS_WORLD, &id);
    dev->SetTransform(D3DTS_VIEW, &id);
    dev->SetTransform(D3DTS_PROJECTION, &id);
}

// The match camera's projection for a full-screen view.
void Camera(IDirect3DDevice9* dev, D3DXVECTOR3 eye, D3DXVECTOR3 at) {
    D3DXMATRIX view, proj, id;
    D3DXVECTOR3 up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    // A 60 degree field of view (π/3), aspect 1024 / 768, near 1 and far 1000, the range
    // ProjectionKeepsDirect3DDepthRange tests.
    D3DXMatrixPerspectiveFovLH(&proj, 1.0471976f, 1.3333334f, 1.0f, 1000.0f);
    D3DXMatrixIdentity(&id);
    dev->SetTransform(D3DTS_WORLD, &id);
    dev->SetTransform(D3DTS_VIEW, &view);
    dev->SetTransform(D3DTS_PROJECTION, &proj);
}

void ClearAll(IDirect3DDevice9* dev, D3DCOLOR color) {
    // The viewport is reset to the full 1024 × 768 first, so one left by an earlier step cannot
    // limit the clear.
    D3DVIEWPORT9 vp = {0, 0, 1024, 768, 0.0f, 1.0f};
    dev->SetViewport(&vp);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, color, 1.0f, 0);
}

// A clip-space quad from (x1, y1) to (x2, y2) at depth z, as a fan.
void DrawQuad(IDirect3DDevice9* dev, float x1, float y1, float x2, float y2, float z, DWORD color) {
    // With x1 < x2 and y1 < y2 the order top-left, top-right, bottom-right, bottom-left is
    // clockwise on screen, which Direct3D's default counter-clockwise culling keeps.
    ColorVertex v[4] = {{x1, y2, z, color}, {x2, y2, z, color}, {x2, y1, z, color}, {x1, y1, z, color}};
    dev->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(ColorVertex)), D3D_OK);
}

TEST_F(DeviceTest, ClearIsLimitedToTheViewport) {
    // Split screen: each half cleared in its own viewport keeps the other half.
    ClearAll(dev, 0xFF000000);
    SetViewport(0, 0, 512, 768);
    ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0), D3D_OK);
    SetViewport(512, 0, 512, 768);
    ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFF0000, 1.0f, 0), D3D_OK);
    // A viewport counted from the top: rows 100..199 of the left half.
    SetViewport(10, 100, 50, 100);
    ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
    Capture();
    // Above, below and right of the small viewport the left half keeps its blue; the right half
    // stays red.
    EXPECT_TRUE(Region(0, 0, 512, 100, {0, 0, 255}));
    EXPECT_TRUE(Region(512, 0, 1024, 768, {255, 0, 0}));
    EXPECT_TRUE(Region(10, 100, 60, 200, {0, 255, 0}));
    EXPECT_TRUE(Region(0, 200, 512, 768, {0, 0, 255}));
    EXPECT_TRUE(Region(60, 100, 512, 200, {0, 0, 255}));
}

TEST_F(DeviceTest, DrawingIsClippedToTheViewport) {
    ClearAll(dev, 0xFF000000);
    ClipSpace(dev);
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    SetViewport(512, 0, 512, 768);
    // A point sprite as wide as allowed, centred 10 pixels right of the split, must not spill left.
    ColorVertex p = {-1.0f + 20.0f / 512.0f, 0.0f, 0.5f, 0xFFFFFFFF};
    // Worked: 2 clip units span 512 pixels, so -1 + 20/512 lands 10 pixels right of x 512; at the
    // 64-pixel width the sprite test expects for 0.1, an unclipped point would reach left to x
    // 490.
    dev->SetRenderState(D3DRS_POINTSIZE, FloatBits(0.1f));
    dev->SetRenderState(D3DRS_POINTSCALEENABLE, TRUE);
    dev->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &p, sizeof p), D3D_OK);
    Capture();
    // Pixels 490..511 must stay black while 512..539 are white.
    EXPECT_TRUE(Region(490, 380, 512, 390, {0, 0, 0}));
    EXPECT_TRUE(Region(512, 380, 540, 390, {255, 255, 255}));
}

TEST_F(DeviceTest, LitTriangleUsesWorldSpaceLightAndAmbient) {
    // Diffuse material with ambient = diffuse, as static meshes have.
    D3DMATERIAL9 mat = {};
    mat.Diffuse = {0.5f, 0.25f, 0.125f, 1.0f};
    mat.Ambient = mat.Diffuse;
    dev->SetMaterial(&mat);
    dev->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
    // Facing the light (normal +z against a light travelling along normalise(1, -1, -2)): 0.2 + 0.8165 of diffuse.
    const float lit = 0.2f + 0.81649658f;
    Rgb litColor = {(int)lround(255 * 0.5f * lit), (int)lround(255 * 0.25f * lit), (int)lround(255 * 0.125f * lit)};
    // With the light behind only the 0.2 term remains: red 255 × 0.5 × 0.2 ≈ 26.
    Rgb ambientOnly = {(int)lround(255 * 0.5f * 0.2f), (int)lround(255 * 0.25f * 0.2f), (int)lround(255 * 0.125f * 0.2f)};

    // Two cameras looking at the same triangle from opposite sides: a world-space light lights it the same.
    D3DXVECTOR3 eyes[2] = {D3DXVECTOR3(0, 0, -5), D3DXVECTOR3(0, 0, 5)};
    for (const D3DXVECTOR3& eye : eyes) {
        ClearAll(dev, 0xFF000000);
        Camera(dev, eye, D3DXVECTOR3(0, 0, 0));
        LitVertex facing[3] = {{-1, -1, 0, 0, 0, 1}, {0, 1, 0, 0, 0, 1}, {1, -1, 0, 0, 0, 1}};
        ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, facing, sizeof(LitVertex)), D3D_OK);
        Capture();
        // (512, 400) lies just below the screen centre, inside the triangle from either eye.
        EXPECT_TRUE(Near(At(512, 400), litColor)) << Hex(At(512, 400)) << " seen from z " << eye.z;
    }
    // Turned away from the light: ambient only.
    ClearAll(dev, 0xFF000000);
    Camera(dev, D3DXVECTOR3(0, 0, -5), D3DXVECTOR3(0, 0, 0));
    LitVertex away[3] = {{-1, -1, 0, 0, 0, -1}, {0, 1, 0, 0, 0, -1}, {1, -1, 0, 0, 0, -1}};
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, away, sizeof(LitVertex)), D3D_OK);
    Capture();
    EXPECT_TRUE(Near(At(512, 400), ambientOnly)) << Hex(At(512, 400));
    // (100, 100) is outside the triangle and keeps the clear's black.
    EXPECT_TRUE(Near(At(100, 100), {0, 0, 0}));
}

TEST_F(DeviceTest, TextureModulatesDiffuseAndBlendsByAlpha) {
    ClearAll(dev, 0xFF0000FF);
    ClipSpace(dev);
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    // The texel alpha of X8R8G8B8 is opaque, so the vertex alpha 0x80 decides the blend.
    IDirect3DTexture9* tex = MakeTexture(4, 4, D3DFMT_X8R8G8B8, 0xFF808080, 0xFF808080, 0xFF808080, 0xFF808080);
    ASSERT_NE(tex, nullptr);
    dev->SetTexture(0, tex);
    TexColorVertex v[4] = {{-0.5f, 0.5f, 0.5f, 0x80FF8040, 0, 0},
                           {0.5f, 0.5f, 0.5f, 0x80FF8040, 1, 0},
                           {0.5f, -0.5f, 0.5f, 0x80FF8040, 1, 1},
                           {-0.5f, -0.5f, 0.5f, 0x80FF8040, 0, 1}};
    dev->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(TexColorVertex)), D3D_OK);
    // Untextured after SetTexture(NULL): the vertex colour alone.
    dev->SetTexture(0, nullptr);
    DrawQuad(dev, 0.6f, 0.6f, 0.9f, 0.9f, 0.5f, 0xFF00FF00);
    Capture();
    // Texel x diffuse = (128, 64, 32) at alpha 128/255 over blue.
    float a = 128.0f / 255.0f;
    // Worked: grey 128/255 scales FF, 80, 40 to 128, 64, 32; at alpha 0.502 over blue this gives
    // red 64, green 32 and blue 32 × 0.502 + 255 × 0.498 ≈ 143.
    Rgb want = {(int)lround(128 * a), (int)lround(64 * a), (int)lround(32 * a + 255 * (1 - a))};
    // The quad covers pixels 256..767 by 192..575, and the probed region lies inside it.
    EXPECT_TRUE(Region(400, 300, 620, 460, want, 3)) << "want " << want.r << "," << want.g << "," << want.b;
    EXPECT_TRUE(Near(At(100, 100), {0, 0, 255}));
    // (900, 100) is inside the green quad at clip 0.6..0.9, drawn with no texture bound.
    EXPECT_TRUE(Near(At(900, 100), {0, 255, 0})) << Hex(At(900, 100));
    tex->Release();
}

TEST_F(DeviceTest, CullingFollowsOnScreenWinding) {
    // Left: clockwise on screen. Right: counter-clockwise on screen.
    ColorVertex cw[3] = {{-0.8f, 0.5f, 0.5f, 0xFFFFFFFF}, {-0.2f, 0.5f, 0.5f, 0xFFFFFFFF}, {-0.5f, -0.5f, 0.5f, 0xFFFFFFFF}};
    ColorVertex ccw[3] = {{0.2f, 0.5f, 0.5f, 0xFFFFFFFF}, {0.5f, -0.5f, 0.5f, 0xFFFFFFFF}, {0.8f, 0.5f, 0.5f, 0xFFFFFFFF}};
    // D3DCULL_CCW drops counter-clockwise triangles and D3DCULL_CW clockwise ones.
    struct Case {
        DWORD cull;
        bool left, right;
    } cases[] = {{D3DCULL_NONE, true, true}, {D3DCULL_CCW, true, false}, {D3DCULL_CW, false, true}};
    for (const Case& c : cases) {
        ClearAll(dev, 0xFF000000);
        ClipSpace(dev);
        dev->SetRenderState(D3DRS_LIGHTING, FALSE);
        dev->SetRenderState(D3DRS_CULLMODE, c.cull);
        dev->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, cw, sizeof(ColorVertex));
        dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, ccw, sizeof(ColorVertex));
        Capture();
        // (256, 300) is clip (-0.5, 0.22), inside the left triangle; (768, 300) is the matching
        // point of the right one.
        EXPECT_EQ(Near(At(256, 300), {255, 255, 255}), c.left) << "cull " << c.cull;
        EXPECT_EQ(Near(At(768, 300), {255, 255, 255}), c.right) << "cull " << c.cull;
    }
}

TEST_F(DeviceTest, DepthTestIsLessOrEqual) {
    ClearAll(dev, 0xFF000000);
    ClipSpace(dev);
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    DrawQuad(dev, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f, 0xFFFF0000);
    DrawQuad(dev, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f, 0xFF00FF00);  // same depth: drawn
    DrawQuad(dev, -0.5f, -0.5f, 0.0f, 0.0f, 0.7f, 0xFF0000FF);  // behind: hidden
    // With depth writes off a nearer quad shows but does not occlude what follows.
    dev->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    DrawQuad(dev, 0.0f, 0.0f, 0.5f, 0.5f, 0.2f, 0xFFFFFFFF);
    dev->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    // Magenta at 0.4 passes against the 0.5 still in the depth buffer, so it covers the white.
    DrawQuad(dev, 0.0f, 0.0f, 0.5f, 0.5f, 0.4f, 0xFFFF00FF);
    Capture();
    // (400, 500) is clip (-0.22, -0.30), in the lower-left quarter where blue lost, so green;
    // (600, 300) is clip (0.17, 0.22), in the upper-right quarter, so magenta.
    EXPECT_TRUE(Near(At(400, 500), {0, 255, 0}));
    EXPECT_TRUE(Near(At(600, 300), {255, 0, 255}));
}

TEST_F(DeviceTest, ProjectionKeepsDirect3DDepthRange) {
    // With near 1 and far 1000, geometry nearer than 1 or beyond 1000 is clipped.
    struct Case {
        float z;
        bool visible;
    } cases[] = {{0.5f, false}, {1.5f, true}, {999.0f, true}, {1001.0f, false}};
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    for (const Case& c : cases) {
        ClearAll(dev, 0xFF000000);
        // Eye at the origin looking along +z, so each vertex's z is its distance from the eye.
        Camera(dev, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 1));
        float s = c.z;  // as wide as the distance, so it covers the centre at any depth
        ColorVertex v[3] = {{-s, -s, c.z, 0xFFFFFFFF}, {0, s, c.z, 0xFFFFFFFF}, {s, -s, c.z, 0xFFFFFFFF}};
        dev->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(ColorVertex));
        Capture();
        // Only 1.5 and 999 lie between near 1 and far 1000.
        EXPECT_EQ(Near(At(512, 400), {255, 255, 255}), c.visible) << "z " << c.z;
    }
}

TEST_F(DeviceTest, PointSpritesAreSizedFromTheViewportHeight) {
    // Top half red, bottom half green: the sprite's texture coordinates run top-down.
    IDirect3DTexture9* tex = MakeTexture(8, 8, D3DFMT_A8R8G8B8, 0xFFFF0000, 0xFFFF0000, 0xFF00FF00, 0xFF00FF00);
    // Worked: 768 × 0.04 ≈ 30.7 gives 31 pixels and 384 × 0.04 ≈ 15.4 gives 15; 768 × 0.1 would be
    // about 77, and 64 is expected instead, the widest point drawn here.
    struct Case {
        DWORD vpHeight;
        float size;
        int pixels;  // expected width in pixels
    } cases[] = {{768, 0.04f, 31}, {384, 0.04f, 15}, {768, 0.1f, 64}};
    for (const Case& c : cases) {
        ClearAll(dev, 0xFF000000);
        SetViewport(0, 0, 1024, c.vpHeight);
        ClipSpace(dev);
        dev->SetRenderState(D3DRS_LIGHTING, FALSE);
        dev->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
        dev->SetRenderState(D3DRS_POINTSCALEENABLE, TRUE);
        dev->SetRenderState(D3DRS_POINTSIZE, FloatBits(c.size));
        // Additive blending over black with no depth writes, so only the sprite's own texels
        // appear.
        dev->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        dev->SetTexture(0, tex);
        ColorVertex p = {0.0f, 0.0f, 0.5f, 0xFFFFFFFF};
        dev->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &p, sizeof p), D3D_OK);
        Capture();
        // The point sits at the viewport's centre row; its width is counted two rows below,
        // allowing 10 per channel.
        int cy = (int)c.vpHeight / 2;
        int width = 0;
        for (int x = 0; x < 1024; x++)
            if (!Near(At(x, cy + 2), {0, 0, 0}, 10)) width++;
        EXPECT_NEAR(width, c.pixels, 1) << "size " << c.size << " in a viewport " << c.vpHeight << " high";
        // A quarter width above the centre falls in the red top half, a quarter below it in the
        // green.
        EXPECT_TRUE(Near(At(512, cy - c.pixels / 4), {255, 0, 0})) << Hex(At(512, cy - c.pixels / 4));
        EXPECT_TRUE(Near(At(512, cy + c.pixels / 4), {0, 255, 0})) << Hex(At(512, cy + c.pixels / 4));
    }
    dev->SetTexture(0, nullptr);
    tex->Release();
}

TEST_F(DeviceTest, IndexedDrawingWithBothIndexSizes) {
    ClearAll(dev, 0xFF000000);
    ClipSpace(dev);
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    ColorVertex v[4] = {{-0.9f, 0.9f, 0.5f, 0xFFFF0000}, {-0.1f, 0.9f, 0.5f, 0xFFFF0000},
                        {-0.1f, 0.1f, 0.5f, 0xFFFF0000}, {-0.9f, 0.1f, 0.5f, 0xFFFF0000}};
    WORD i16[6] = {0, 1, 2, 0, 2, 3};
    dev->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    // A red quad in the top-left quarter through 16-bit indices; its centre is pixel (256, 192).
    ASSERT_EQ(dev->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, i16, D3DFMT_INDEX16, v, sizeof(ColorVertex)),
              D3D_OK);
    ColorVertex w[4] = {{0.1f, -0.1f, 0.5f, 0xFF00FF00}, {0.9f, -0.1f, 0.5f, 0xFF00FF00},
                        {0.9f, -0.9f, 0.5f, 0xFF00FF00}, {0.1f, -0.9f, 0.5f, 0xFF00FF00}};
    DWORD i32[6] = {0, 1, 2, 0, 2, 3};
    // A green quad in the bottom-right quarter through 32-bit indices.
    ASSERT_EQ(dev->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, i32, D3DFMT_INDEX32, w, sizeof(ColorVertex)),
              D3D_OK);
    // The same through vertex and index buffers.
    IDirect3DVertexBuffer9* vb = nullptr;
    IDirect3DIndexBuffer9* ib = nullptr;
    ASSERT_EQ(dev->CreateVertexBuffer(sizeof v, 0, D3DFVF_XYZ | D3DFVF_DIFFUSE, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
    ASSERT_EQ(dev->CreateIndexBuffer(sizeof i16, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr), D3D_OK);
    void* p;
    // A size of 0 locks the whole buffer; the red quad is moved 1 to the right and coloured blue.
    vb->Lock(0, 0, &p, 0);
    ColorVertex blue[4];
    std::memcpy(blue, v, sizeof v);
    for (ColorVertex& b : blue) {
        b.x += 1.0f;
        b.color = 0xFF0000FF;
    }
    std::memcpy(p, blue, sizeof blue);
    vb->Unlock();
    ib->Lock(0, 0, &p, 0);
    std::memcpy(p, i16, sizeof i16);
    ib->Unlock();
    dev->SetStreamSource(0, vb, 0, sizeof(ColorVertex));
    dev->SetIndices(ib);
    ASSERT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
    // Start index 3 with 2 triangles needs indices 3..8, but the buffer holds 6.
    EXPECT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 3, 2), D3DERR_INVALIDCALL);  // past the end
    vb->Release();
    ib->Release();
    Capture();
    EXPECT_TRUE(Near(At(256, 192), {255, 0, 0}));
    EXPECT_TRUE(Near(At(768, 576), {0, 255, 0}));
    EXPECT_TRUE(Near(At(768, 192), {0, 0, 255}));
    // The bottom-left quarter got no quad and stays black.
    EXPECT_TRUE(Near(At(256, 576), {0, 0, 0}));
}

TEST_F(DeviceTest, MissingVertexPartsTakeDirect3DDefaults) {
    ClearAll(dev, 0xFF000000);
    ClipSpace(dev);
    // Unlit without a vertex colour: white, not the colour of the previous draw.
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    // Red is drawn first, so a leftover vertex colour would show on the next triangle.
    DrawQuad(dev, -0.9f, 0.1f, -0.1f, 0.9f, 0.5f, 0xFFFF0000);
    struct Pos {
        float x, y, z;
    } tri[3] = {{0.1f, 0.1f, 0.5f}, {0.9f, 0.9f, 0.5f}, {0.9f, 0.1f, 0.5f}};
    dev->SetFVF(D3DFVF_XYZ);
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(Pos)), D3D_OK);
    // Lit without a normal: emissive plus ambient only.
    dev->SetRenderState(D3DRS_LIGHTING, TRUE);
    D3DMATERIAL9 mat = {};
    mat.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    mat.Ambient = {1.0f, 0.0f, 0.0f, 1.0f};
    mat.Emissive = {0.0f, 0.0f, 0.5f, 0.0f};
    dev->SetMaterial(&mat);
    Pos low[3] = {{-0.9f, -0.9f, 0.5f}, {-0.1f, -0.1f, 0.5f}, {-0.1f, -0.9f, 0.5f}};
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, low, sizeof(Pos)), D3D_OK);
    Capture();
    EXPECT_TRUE(Near(At(256, 200), {255, 0, 0}));
    // (900, 150) is clip (0.76, 0.61), inside the white triangle.
    EXPECT_TRUE(Near(At(900, 150), {255, 255, 255})) << Hex(At(900, 150));
    // Worked: emissive blue 0.5 gives 128 and ambient red 1 × 0.2 gives 51; diffuse adds nothing
    // without a normal.
    EXPECT_TRUE(Near(At(400, 700), {51, 0, 128})) << Hex(At(400, 700));
}

TEST_F(DeviceTest, SamplerStateFollowsTheStageNotTheTexture) {
    // 4 x 4 texture, red and green on top: u from 0 to 2 repeats it with wrap and stretches the edge with clamp.
    IDirect3DTexture9* tex = MakeTexture(4, 4, D3DFMT_X8R8G8B8, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF);
    // The sprite clamps while it draws; End puts the device's wrap back.
    D3DXVECTOR3 pos(0, 0, 0);
    sprite->Begin(D3DXSPRITE_ALPHABLEND);
    sprite->Draw(tex, nullptr, nullptr, &pos, 0xFFFFFFFF);
    sprite->End();
    // Point magnification keeps each texel's colour exact across its 128-pixel band, with u
    // running 0..2 over 1024 pixels.
    dev->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    struct Case {
        DWORD address;
        Rgb at125;  // colour at u = 1.25
    } cases[] = {{D3DTADDRESS_WRAP, {255, 0, 0}}, {D3DTADDRESS_CLAMP, {0, 255, 0}}};
    for (const Case& c : cases) {
        ClearAll(dev, 0xFF000000);
        ClipSpace(dev);
        dev->SetRenderState(D3DRS_LIGHTING, FALSE);
        dev->SetSamplerState(0, D3DSAMP_ADDRESSU, c.address);
        dev->SetTexture(0, tex);
        TexColorVertex v[4] = {{-1, 1, 0.5f, 0xFFFFFFFF, 0, 0},
                               {1, 1, 0.5f, 0xFFFFFFFF, 2, 0},
                               {1, -1, 0.5f, 0xFFFFFFFF, 2, 1},
                               {-1, -1, 0.5f, 0xFFFFFFFF, 0, 1}};
        dev->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(TexColorVertex)), D3D_OK);
        Capture();
        // u = 1.25 at x = 640: red again with wrap, the green edge with clamp.
        EXPECT_TRUE(Near(At(640, 100), c.at125)) << "address " << c.address << ": " << Hex(At(640, 100));
        // At x 100, u ≈ 0.2 falls in the red texel under both modes.
        EXPECT_TRUE(Near(At(100, 100), {255, 0, 0}));
    }
    dev->SetTexture(0, nullptr);
    tex->Release();
}

TEST_F(DeviceTest, TextureLockAndDescription) {
    IDirect3DTexture9* tex = nullptr;
    ASSERT_EQ(dev->CreateTexture(16, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr), D3D_OK);
    EXPECT_EQ(tex->GetLevelCount(), 1u);
    D3DSURFACE_DESC desc;
    ASSERT_EQ(tex->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 16u);
    EXPECT_EQ(desc.Height, 8u);
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
    // Only level 0 was asked for, so level 1 is refused.
    EXPECT_EQ(tex->GetLevelDesc(1, &desc), D3DERR_INVALIDCALL);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(tex->LockRect(0, &lr, nullptr, 0), D3D_OK);
    // 16 texels × 4 bytes = 64 bytes per row.
    EXPECT_EQ(lr.Pitch, 64);
    EXPECT_EQ(tex->LockRect(0, &lr, nullptr, 0), D3DERR_INVALIDCALL);  // already locked
    EXPECT_EQ(tex->UnlockRect(0), D3D_OK);
    EXPECT_EQ(tex->UnlockRect(0), D3DERR_INVALIDCALL);
    IDirect3DSurface9* surf = nullptr;
    ASSERT_EQ(tex->GetSurfaceLevel(0, &surf), D3D_OK);
    ASSERT_EQ(surf->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Width, 16u);
    // The texture survives its creator's release while the surface holds it.
    tex->Release();
    ASSERT_EQ(surf->LockRect(&lr, nullptr, 0), D3D_OK);
    EXPECT_EQ(surf->UnlockRect(), D3D_OK);
    surf->Release();
    IDirect3DTexture9* bad = nullptr;
    // A depth format is refused for a texture and the out pointer stays null.
    EXPECT_EQ(dev->CreateTexture(16, 8, 1, 0, D3DFMT_D16, D3DPOOL_MANAGED, &bad, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(bad, nullptr);
    // Levels 0 asks for the whole chain down to 1 x 1.
    IDirect3DTexture9* chain = nullptr;
    ASSERT_EQ(dev->CreateTexture(16, 4, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &chain, nullptr), D3D_OK);
    // The chain runs 16 × 4, 8 × 2, 4 × 1, 2 × 1, 1 × 1: five levels, the larger side halving down
    // to 1.
    EXPECT_EQ(chain->GetLevelCount(), 5u);
    ASSERT_EQ(chain->GetLevelDesc(4, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 1u);
    EXPECT_EQ(desc.Height, 1u);
    chain->Release();
}

TEST_F(DeviceTest, PresentKeepsTheFrameAndSceneCallsPair) {
    EXPECT_EQ(dev->BeginScene(), D3D_OK);
    // A second BeginScene before EndScene is refused, as is a second EndScene.
    EXPECT_EQ(dev->BeginScene(), D3DERR_INVALIDCALL);
    ClearAll(dev, 0xFF0D63AA);
    EXPECT_EQ(dev->EndScene(), D3D_OK);
    EXPECT_EQ(dev->EndScene(), D3DERR_INVALIDCALL);
    ShowWindow(hwnd, SW_SHOW);
    EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    Capture();
    // After Present the captured back buffer still holds the cleared colour.
    EXPECT_TRUE(Near(At(0, 0), {0x0D, 0x63, 0xAA}));
    // Writes the captured frame to an image file.
    EXPECT_TRUE(TestSaveBackBufferPNG("d3d_present_test.png"));
}

}  // namespace
