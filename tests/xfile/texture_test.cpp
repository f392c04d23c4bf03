// Textures from pictures and the XFILE records, on the real device.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "crafted_pictures.h"
#include "d3d/device_fixture.h"
#include "platform/mesh.h"
#include "xfixture.h"

namespace {

class TextureTest : public DeviceTest {
protected:
    TempDir dir;
    std::vector<IDirect3DTexture9*> made;

    void TearDown() override {
        for (IDirect3DTexture9* t : made)
            if (t) t->Release();
        DeviceTest::TearDown();
    }
    IDirect3DTexture9* Load(const std::string& file, int w, int h, DWORD key) {
        IDirect3DTexture9* tex = reinterpret_cast<IDirect3DTexture9*>(1);  // must be overwritten
        LoadText(&tex, file.c_str(), w, h, key);
        made.push_back(tex);
        return tex;
    }
    // The texels of a level, row by row.
    std::vector<uint32_t> Texels(IDirect3DTexture9* tex, UINT* w, UINT* h, UINT level = 0) {
        D3DSURFACE_DESC d;
        EXPECT_EQ(tex->GetLevelDesc(level, &d), D3D_OK);
        *w = d.Width;
        *h = d.Height;
        std::vector<uint32_t> out;
        D3DLOCKED_RECT lr;
        if (tex->LockRect(level, &lr, nullptr, D3DLOCK_READONLY) != D3D_OK) return out;
        for (UINT y = 0; y < d.Height; ++y) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch);
            out.insert(out.end(), row, row + d.Width);
        }
        tex->UnlockRect(level);
        return out;
    }
    IDirect3DTexture9* FromFile(const std::string& file) {
        IDirect3DTexture9* tex = nullptr;
        EXPECT_EQ(D3DXCreateTextureFromFileA(dev, file.c_str(), &tex), D3D_OK) << file;
        made.push_back(tex);
        return tex;
    }
};

// Channel c (0 blue .. 3 alpha) of an ARGB colour.
int Channel(uint32_t argb, int c) { return int(argb >> (8 * c)) & 0xFF; }

// 4 x 2: black, near-black, white, magenta / red, green, blue, black.
const std::vector<uint32_t> kPicture = {0xFF000000, 0xFF010000, 0xFFFFFFFF, 0xFFFF00FF,
                                         0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF000000};

TEST_F(TextureTest, PictureUnscaledAtTopLeftWithColourKey) {
    std::string bmp = dir.Write("p.bmp", Bmp24(4, 2, kPicture));
    UINT w, h;
    // A texture larger than the picture: the rest is transparent black, black is keyed out.
    IDirect3DTexture9* big = Load(bmp, 8, 8, 0xFF000000);
    ASSERT_NE(big, nullptr);
    std::vector<uint32_t> t = Texels(big, &w, &h);
    ASSERT_EQ(w, 8u);
    ASSERT_EQ(h, 8u);
    EXPECT_EQ(big->GetLevelCount(), 1u);  // one level, as asked
    EXPECT_EQ(t[0], 0u);                // keyed black
    EXPECT_EQ(t[1], 0xFF010000u);       // near-black stays
    EXPECT_EQ(t[2], 0xFFFFFFFFu);
    EXPECT_EQ(t[3], 0xFFFF00FFu);
    EXPECT_EQ(t[8], 0xFFFF0000u);       // second row: the picture's second row
    EXPECT_EQ(t[11], 0u);               // keyed black
    EXPECT_EQ(t[4], 0u);                // beyond the picture
    EXPECT_EQ(t[2 * 8], 0u);
    EXPECT_EQ(t[63], 0u);
    // No key: black stays opaque.
    t = Texels(Load(bmp, 8, 8, 0), &w, &h);
    EXPECT_EQ(t[0], 0xFF000000u);
    // The magenta key.
    t = Texels(Load(bmp, 8, 8, 0xFFFF00FF), &w, &h);
    EXPECT_EQ(t[3], 0u);
    EXPECT_EQ(t[0], 0xFF000000u);
    // A texture smaller than the picture keeps its top-left corner.
    t = Texels(Load(bmp, 2, 2, 0), &w, &h);
    ASSERT_EQ(w, 2u);
    EXPECT_EQ(t, (std::vector<uint32_t>{0xFF000000, 0xFF010000, 0xFFFF0000, 0xFF00FF00}));
    // 1 x 1 takes the picture's top-left texel.
    t = Texels(Load(bmp, 1, 1, 0), &w, &h);
    EXPECT_EQ(t, (std::vector<uint32_t>{0xFF000000}));
    // Size 0: the picture's size raised to powers of two.
    std::string odd = dir.Write("odd.bmp", Bmp24(3, 3, std::vector<uint32_t>(9, 0xFF102030)));
    t = Texels(Load(odd, 0, 0, 0), &w, &h);
    EXPECT_EQ(w, 4u);
    EXPECT_EQ(h, 4u);
    EXPECT_EQ(t[0], 0xFF102030u);
    EXPECT_EQ(t[3], 0u);
    EXPECT_EQ(t[3 * 4], 0u);
    // The picture's own size: exactly its texels, nothing filtered.
    t = Texels(Load(bmp, 4, 2, 0), &w, &h);
    EXPECT_EQ(t, kPicture);
}

TEST_F(TextureTest, PictureWithAlphaAndFailures) {
    // A 32-bit BMP whose bit fields name an alpha mask keeps its alpha; the key compares the whole ARGB value.
    std::string argb = dir.Write("a.bmp", crafted::BmpWithAlphaMask(2, 1, {0x80FF0000, 0xFF00FF00}));
    UINT w, h;
    std::vector<uint32_t> t = Texels(Load(argb, 2, 2, 0xFF00FF00), &w, &h);
    EXPECT_EQ(t[0], 0x80FF0000u);
    EXPECT_EQ(t[1], 0u);
    // Plain 32-bit pixels keep their fourth byte as alpha when any of them is not 0, so the key must
    // name the alpha too: the opaque red key misses the half-transparent red texel.
    std::string plain32 = dir.Write("x.bmp", crafted::Bmp(2, 1, 32, {0x80FF0000, 0x0000FF00}));
    t = Texels(Load(plain32, 2, 2, 0xFFFF0000), &w, &h);
    EXPECT_EQ(t[0], 0x80FF0000u);
    EXPECT_EQ(t[1], 0x0000FF00u);
    // When every fourth byte is 0 they are opaque (X8R8G8B8), and the opaque key matches.
    std::string opaque32 = dir.Write("o.bmp", crafted::Bmp(2, 1, 32, {0x00FF0000, 0x0000FF00}));
    t = Texels(Load(opaque32, 2, 2, 0xFFFF0000), &w, &h);
    EXPECT_EQ(t[0], 0u);
    EXPECT_EQ(t[1], 0xFF00FF00u);
    TestClearMessageBoxes();
    EXPECT_EQ(Load(dir.path() + "/missing.bmp", 8, 8, 0), nullptr);
    EXPECT_EQ(Load(dir.Write("junk.bmp", "BM not really a picture"), 8, 8, 0), nullptr);
    EXPECT_EQ(Load(dir.Write("empty.bmp", ""), 8, 8, 0), nullptr);
    EXPECT_TRUE(TestMessageBoxes().empty());  // a picture that does not load shows nothing
    // The plain loader keeps the picture's own size.
    IDirect3DTexture9* plain = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileA(dev, dir.Write("p.bmp", Bmp24(4, 2, kPicture)).c_str(), &plain), D3D_OK);
    made.push_back(plain);
    Texels(plain, &w, &h);
    EXPECT_EQ(w, 4u);
    EXPECT_EQ(h, 2u);
}

// Pictures with texels chosen so every level's average is exact: the 1 x 1 level is the picture's mean.
TEST_F(TextureTest, FileLoaderBuildsTheBoxFilteredChainDownToOneTexel) {
    struct Case {
        const char* name;
        bool alpha;  // a 32-bit BMP with an alpha mask keeps alpha; a 24-bit one is opaque
        int w, h;
        std::vector<uint32_t> texels;
        UINT levels;
        uint32_t last;  // the 1 x 1 level
    } cases[] = {
        {"4x2 with alpha", true, 4, 2,
         {0x00000000, 0x10102030, 0x20204060, 0x30306090, 0x404080C0, 0x5050A0F0, 0x6060C000, 0x7070E030},
         3, 0x38387060},
        {"8x1", false, 8, 1,
         {0xFF000000, 0xFF080808, 0xFF101010, 0xFF181818, 0xFF202020, 0xFF282828, 0xFF303030, 0xFF383838},
         4, 0xFF1C1C1C},
        {"2x4 red and blue", false, 2, 4,
         {0xFFFF0000, 0xFF0000FF, 0xFFFF0000, 0xFF0000FF, 0xFFFF0000, 0xFF0000FF, 0xFFFF0000, 0xFF0000FF},
         3, 0xFF800080},
        {"1x1", false, 1, 1, {0xFF123456}, 1, 0xFF123456},
        // Halves round up: each channel is (sum + 2) / 4.
        {"2x2 rounding", true, 2, 2, {0x01000101, 0x00010002, 0x01000101, 0x00010000}, 2, 0x01010101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = c.alpha ? dir.Write("chain.bmp", crafted::BmpWithAlphaMask(c.w, c.h, c.texels))
                                   : dir.Write("chain.bmp", Bmp24(c.w, c.h, c.texels));
        IDirect3DTexture9* tex = FromFile(file);
        ASSERT_NE(tex, nullptr);
        ASSERT_EQ(tex->GetLevelCount(), c.levels);
        UINT w, h;
        EXPECT_EQ(Texels(tex, &w, &h, 0), c.texels);  // a power-of-two picture is not resampled
        std::vector<uint32_t> above = c.texels;
        UINT aw = UINT(c.w), ah = UINT(c.h);
        for (UINT level = 1; level < c.levels; ++level) {
            std::vector<uint32_t> t = Texels(tex, &w, &h, level);
            ASSERT_EQ(w, std::max(1u, aw / 2)) << "level " << level;
            ASSERT_EQ(h, std::max(1u, ah / 2)) << "level " << level;
            // Each texel is the mean of the block above it.
            const UINT bw = aw / w, bh = ah / h;
            for (UINT y = 0; y < h; ++y)
                for (UINT x = 0; x < w; ++x)
                    for (int ch = 0; ch < 4; ++ch) {
                        int sum = 0;
                        for (UINT dy = 0; dy < bh; ++dy)
                            for (UINT dx = 0; dx < bw; ++dx)
                                sum += Channel(above[(y * bh + dy) * aw + x * bw + dx], ch);
                        EXPECT_NEAR(Channel(t[y * w + x], ch), float(sum) / float(bw * bh), 0.5f)
                            << "level " << level << " texel " << x << "," << y << " channel " << ch;
                    }
            above = t;
            aw = w;
            ah = h;
        }
        EXPECT_EQ(aw, 1u);
        EXPECT_EQ(ah, 1u);
        EXPECT_EQ(above, std::vector<uint32_t>{c.last});
    }
}

TEST_F(TextureTest, FileLoaderStretchesToPowersOfTwo) {
    struct Case {
        int w, h;
        UINT tw, th, levels;
    } cases[] = {{3, 5, 4, 8, 4}, {5, 3, 8, 4, 4}, {17, 1, 32, 1, 6}, {4, 6, 4, 8, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
        // A solid picture stays solid over the whole stretched texture (nothing left transparent).
        IDirect3DTexture9* solid =
            FromFile(dir.Write("solid.bmp", Bmp24(c.w, c.h, std::vector<uint32_t>(size_t(c.w) * c.h, 0xFF336699))));
        ASSERT_NE(solid, nullptr);
        EXPECT_EQ(solid->GetLevelCount(), c.levels);
        UINT w, h;
        std::vector<uint32_t> t = Texels(solid, &w, &h);
        EXPECT_EQ(w, c.tw);
        EXPECT_EQ(h, c.th);
        EXPECT_EQ(t, std::vector<uint32_t>(size_t(c.tw) * c.th, 0xFF336699));
        // Stretched, not placed: the picture's four corners reach the texture's four corners.
        std::vector<uint32_t> pic(size_t(c.w) * c.h, 0xFF808080);
        pic[0] = 0xFFFF0000;
        pic[c.w - 1] = 0xFF00FF00;
        pic[size_t(c.h - 1) * c.w] = 0xFF0000FF;
        pic[size_t(c.h) * c.w - 1] = 0xFFFFFFFF;
        if (c.w == 1 || c.h == 1) continue;
        t = Texels(FromFile(dir.Write("corners.bmp", Bmp24(c.w, c.h, pic))), &w, &h);
        ASSERT_EQ(t.size(), size_t(c.tw) * c.th);
        EXPECT_TRUE(Near(t[0], {255, 0, 0}, 40)) << Hex(t[0]);
        EXPECT_TRUE(Near(t[c.tw - 1], {0, 255, 0}, 40)) << Hex(t[c.tw - 1]);
        EXPECT_TRUE(Near(t[size_t(c.th - 1) * c.tw], {0, 0, 255}, 40)) << Hex(t[size_t(c.th - 1) * c.tw]);
        EXPECT_TRUE(Near(t.back(), {255, 255, 255}, 40)) << Hex(t.back());
        // In between, the grey of the picture's middle.
        EXPECT_TRUE(Near(t[size_t(c.th / 2) * c.tw + c.tw / 2], {128, 128, 128}, 2));
    }
    // Level 0 of a chain can still be written; the levels below keep what was built at load.
    IDirect3DTexture9* tex = made.back();
    D3DLOCKED_RECT lr;
    ASSERT_EQ(tex->LockRect(0, &lr, nullptr, 0), D3D_OK);
    static_cast<uint32_t*>(lr.pBits)[0] = 0xFF010203;
    ASSERT_EQ(tex->UnlockRect(0), D3D_OK);
    UINT w, h;
    EXPECT_EQ(Texels(tex, &w, &h)[0], 0xFF010203u);
}

// A ground plane tiled with a one-texel black and white checker, seen from just above it: far away the
// texture must average to its mean grey instead of breaking into noise.
class GrazingPlaneTest : public TextureTest {
protected:
    void DrawPlane(IDirect3DTexture9* tex) {
        D3DXVECTOR3 eye(0, 1, 0), at(0, 1, 10), up(0, 1, 0);
        D3DXMATRIX view, proj, world;
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        D3DXMatrixPerspectiveFovLH(&proj, 1.0471976f, 4.0f / 3.0f, 0.5f, 1000.0f);
        D3DXMatrixIdentity(&world);
        SetViewport(0, 0, 1024, 768);
        dev->SetTransform(D3DTS_VIEW, &view);
        dev->SetTransform(D3DTS_PROJECTION, &proj);
        dev->SetTransform(D3DTS_WORLD, &world);
        dev->SetRenderState(D3DRS_LIGHTING, FALSE);
        ASSERT_EQ(dev->BeginScene(), D3D_OK);
        dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0, 0, 255), 1.0f, 0);
        dev->SetTexture(0, tex);
        // One texture repeat per unit of ground, 300 units deep.
        TexColorVertex v[4] = {{-200, 0, 1, 0xFFFFFFFF, -200, 1},
                               {-200, 0, 300, 0xFFFFFFFF, -200, 300},
                               {200, 0, 300, 0xFFFFFFFF, 200, 300},
                               {200, 0, 1, 0xFFFFFFFF, 200, 1}};
        dev->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(TexColorVertex)), D3D_OK);
        dev->SetTexture(0, nullptr);
        dev->EndScene();
        Capture();
    }
    // The largest distance of any pixel from mid grey in the far half of the visible ground: from just
    // below the horizon (row 384, at 300 units row 387) to where the ground is 20 units away (row 417).
    int FarDeviation() const {
        int worst = 0;
        for (int y = 390; y < 417; ++y)
            for (int x = 0; x < 1024; ++x) {
                Rgb c = ToRgb(At(x, y));
                worst = std::max({worst, std::abs(c.r - 128), std::abs(c.g - 128), std::abs(c.b - 128)});
            }
        return worst;
    }
};

TEST_F(GrazingPlaneTest, FarGroundAveragesToTheTexturesMeanColour) {
    std::vector<uint32_t> checker(16 * 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) checker[y * 16 + x] = (x + y) % 2 ? 0xFFFFFFFF : 0xFF000000;
    IDirect3DTexture9* tex = FromFile(dir.Write("checker.bmp", Bmp24(16, 16, checker)));
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->GetLevelCount(), 5u);
    // The sampler as the device holder sets it (linear, linear, linear), then the other mip filters.
    struct Case {
        DWORD mipFilter;
        bool smooth;
    } cases[] = {{D3DTEXF_LINEAR, true}, {D3DTEXF_POINT, true}, {D3DTEXF_NONE, false}, {D3DTEXF_LINEAR, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mip filter " << c.mipFilter);
        dev->SetSamplerState(0, D3DSAMP_MIPFILTER, c.mipFilter);
        DrawPlane(tex);
        EXPECT_FALSE(Near(At(512, 600), {0, 0, 255}, 8)) << "the near ground is drawn";
        int worst = FarDeviation();
        if (c.smooth)
            EXPECT_LE(worst, 8) << "the far ground breaks up";
        else
            EXPECT_GE(worst, 64) << "without levels the far ground should alias";
    }
}

class XFileRecordTest : public TextureTest {
protected:
    std::string oldCwd;
    void SetUp() override {
        TextureTest::SetUp();
        char buf[4096];
        oldCwd = getcwd(buf, sizeof buf) ? buf : ".";
        // Texture names inside .x files are relative to the working directory.
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        mkdir("tex", 0755);
        dir.Write("tex/a.bmp", Bmp24(2, 2, std::vector<uint32_t>(4, 0xFFFF0000)));
        TestClearMessageBoxes();
    }
    void TearDown() override {
        if (chdir(oldCwd.c_str()) != 0) ADD_FAILURE() << "cannot return to " << oldCwd;
        TextureTest::TearDown();
    }
};

// A quad facing -z with three materials: textured, untextured, and naming a missing picture.
const char* kThreeMaterials = R"(xof 0303txt 0032
Mesh {
 6; -1;-1;0;, -1;1;0;, 1;1;0;, 1;-1;0;, 2;-1;0;, 2;1;0;;
 3; 3;0,1,2;, 3;0,2,3;, 3;3,2,5;;
 MeshNormals { 1; 0;0;-1;; 3; 3;0,0,0;, 3;0,0,0;, 3;0,0,0;; }
 MeshTextureCoords { 6; 0;1;, 0;0;, 1;0;, 1;1;, 1;1;, 1;0;; }
 MeshMaterialList { 3; 3; 0, 1, 2;;
  Material { 1;1;1;1;; 8; 0.1;0.2;0.3;; 0.4;0.5;0.6;; TextureFilename { ".\TEX\A.BMP"; } }
  Material { 0;1;0;0.5;; 2; 0;0;0;; 0;0;0;; }
  Material { 0;0;1;1;; 2; 0;0;0;; 0;0;0;; TextureFilename { "tex\nothing.bmp"; } }
 }
}
)";

TEST_F(XFileRecordTest, LoadsMaterialsTexturesAndDrawsEverySubset) {
    dir.Write("three.x", kThreeMaterials);
    XFILE x;
    LoadMesh(&x, "three.x");
    EXPECT_TRUE(TestMessageBoxes().empty());
    ASSERT_NE(x.lpMesh, nullptr);
    ASSERT_EQ(x.MaterialNum, 3u);
    EXPECT_NE(x.lpText[0], nullptr);  // found through the path's separators and case
    EXPECT_EQ(x.lpText[1], nullptr);
    EXPECT_EQ(x.lpText[2], nullptr);
    for (DWORD i = 0; i < 3; ++i) {
        const D3DMATERIAL9& m = x.lpMaterial[i];
        EXPECT_EQ(std::memcmp(&m.Ambient, &m.Diffuse, sizeof m.Diffuse), 0) << i;
    }
    EXPECT_FLOAT_EQ(x.lpMaterial[0].Power, 8.0f);
    EXPECT_FLOAT_EQ(x.lpMaterial[0].Specular.g, 0.2f);
    EXPECT_FLOAT_EQ(x.lpMaterial[0].Emissive.b, 0.6f);
    EXPECT_FLOAT_EQ(x.lpMaterial[1].Diffuse.a, 0.5f);

    // Drawn head-on and lit: the textured part shows its red picture.
    D3DXVECTOR3 eye(0, 0, -4), at(0, 0, 0), up(0, 1, 0);
    D3DXMATRIX view, proj, world;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&proj, 1.0471976f, 4.0f / 3.0f, 1.0f, 1000.0f);
    D3DXMatrixIdentity(&world);
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = D3DCOLORVALUE{1, 1, 1, 0};
    light.Direction = D3DVECTOR{0, 0, 1};
    SetViewport(0, 0, 1024, 768);
    dev->SetLight(0, &light);
    dev->LightEnable(0, TRUE);
    dev->SetTransform(D3DTS_VIEW, &view);
    dev->SetTransform(D3DTS_PROJECTION, &proj);
    dev->SetTransform(D3DTS_WORLD, &world);
    ASSERT_EQ(dev->BeginScene(), D3D_OK);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0, 0, 0), 1.0f, 0);
    TestResetDrawCallCount();
    DrawMesh(&x);
    EXPECT_EQ(TestDrawCallCount(), 3u);
    dev->EndScene();
    Capture();
    // (-0.5, 0.5) lies in the first (textured) triangle.
    D3DXVECTOR3 p(-0.5f, 0.5f, 0.0f), v, c;
    D3DXVec3TransformCoord(&v, &p, &view);
    D3DXVec3TransformCoord(&c, &v, &proj);
    int px = static_cast<int>((c.x + 1.0f) * 512.0f), py = static_cast<int>((1.0f - c.y) * 384.0f);
    EXPECT_TRUE(Near(At(px, py), Rgb{255, 0, 0}, 8)) << Hex(At(px, py));
    // The last material's texture stays set on stage 0 (null here).
    IDirect3DBaseTexture9* bound = reinterpret_cast<IDirect3DBaseTexture9*>(1);
    dev->GetTexture(0, &bound);
    EXPECT_EQ(bound, nullptr);
    if (bound && bound != reinterpret_cast<IDirect3DBaseTexture9*>(1)) bound->Release();

    ReleaseMesh(&x);
    EXPECT_EQ(x.lpMesh, nullptr);
    EXPECT_EQ(x.lpMaterial, nullptr);
    EXPECT_EQ(x.lpText, nullptr);
    EXPECT_EQ(x.MaterialNum, 0u);
}

TEST_F(XFileRecordTest, AFailedLoadShowsTheMessageAndLeavesTheRecordEmpty) {
    XFILE x;
    LoadMesh(&x, ".\\Data\\Xfile\\nothing_here.x");
    ASSERT_EQ(TestMessageBoxes().size(), 1u);
    EXPECT_EQ(TestMessageBoxes()[0].text, "メッシュが正常に読み込めませんでした。");
    EXPECT_EQ(TestMessageBoxes()[0].caption, "error");
    EXPECT_EQ(TestMessageBoxes()[0].type, UINT(MB_OK));
    EXPECT_EQ(x.lpMesh, nullptr);
    EXPECT_EQ(x.MaterialNum, 0u);
    EXPECT_EQ(x.lpMaterial, nullptr);
    EXPECT_EQ(x.lpText, nullptr);
    TestResetDrawCallCount();
    DrawMesh(&x);
    EXPECT_EQ(TestDrawCallCount(), 0u);
    ReleaseMesh(&x);
    ReleaseMesh(&x);
    EXPECT_EQ(x.lpMesh, nullptr);
    // A malformed file is refused the same way, once per call.
    dir.Write("bad.x", "xof 0303txt 0032\nMesh { 3; 0;0;0;; }");
    LoadMesh(&x, "bad.x");
    EXPECT_EQ(TestMessageBoxes().size(), 2u);
    EXPECT_EQ(x.lpMesh, nullptr);
}

}  // namespace
