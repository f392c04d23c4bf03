// Pictures that must be refused before they are decoded, odd ones that still load, pictures in formats
// other than BMP, and BMPs of every depth.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "crafted_pictures.h"
#include "d3d/device_fixture.h"
#include "platform/mesh.h"
#include "xfixture.h"

namespace {

using namespace crafted;

class PictureLimitTest : public DeviceTest {
protected:
    TempDir dir;
};

TEST_F(PictureLimitTest, HugeOrBrokenPicturesAreRefusedAndOddOnesLoad) {
    const std::string huge24 = BmpHeader(16384, 16384);
    std::string wide = BmpHeader(4097, 1) + std::string((4097 * 3 + 3) & ~3, '\x7f');
    std::string widest = BmpHeader(4096, 1) + std::string(4096 * 3, '\x7f');
    std::string tall = BmpHeader(1, 4097) + std::string(4097 * 4, '\x7f');
    std::string tallest = BmpHeader(1, 4096) + std::string(4096 * 4, '\x7f');
    struct Case {
        const char* name;
        std::string bytes;
        bool loads;
        UINT width, height;  // of level 0 when it loads, as the file loader makes it
        uint32_t firstTexel;
    } cases[] = {
        {"BMP header declaring 16384 x 16384", huge24, false, 0, 0, 0},
        {"BMP header declaring 16384 x -16384", BmpHeader(16384, uint32_t(-16384)), false, 0, 0, 0},
        {"BMP one texel too wide", wide, false, 0, 0, 0},
        {"BMP as wide as a texture may be", widest, true, 4096, 1, 0xFF7F7F7F},
        {"BMP one texel too tall", tall, false, 0, 0, 0},
        {"BMP as tall as a texture may be", tallest, true, 1, 4096, 0xFF7F7F7F},
        {"BMP header declaring 0 x 0", BmpHeader(0, 0), false, 0, 0, 0},
        {"BMP signature alone", "BM", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.Write("picture.bin", c.bytes);
        IDirect3DTexture9* plain = reinterpret_cast<IDirect3DTexture9*>(1);
        HRESULT hr = D3DXCreateTextureFromFileA(dev, file.c_str(), &plain);
        // The game's own call for overlay pictures reaches the same reader.
        IDirect3DTexture9* text = reinterpret_cast<IDirect3DTexture9*>(1);
        LoadText(&text, file.c_str(), 64, 64, 0);
        if (!c.loads) {
            EXPECT_TRUE(FAILED(hr));
            EXPECT_EQ(plain, nullptr);
            EXPECT_EQ(text, nullptr);
            if (plain && plain != reinterpret_cast<IDirect3DTexture9*>(1)) plain->Release();
            if (text && text != reinterpret_cast<IDirect3DTexture9*>(1)) text->Release();
            continue;
        }
        ASSERT_EQ(hr, D3D_OK);
        ASSERT_NE(plain, nullptr);
        ASSERT_NE(text, nullptr);
        D3DSURFACE_DESC d;
        ASSERT_EQ(plain->GetLevelDesc(0, &d), D3D_OK);
        EXPECT_EQ(d.Width, c.width);
        EXPECT_EQ(d.Height, c.height);
        D3DLOCKED_RECT lr;
        ASSERT_EQ(plain->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
        EXPECT_EQ(Hex(*static_cast<uint32_t*>(lr.pBits)), Hex(c.firstTexel));
        plain->UnlockRect(0);
        ASSERT_EQ(text->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
        EXPECT_EQ(Hex(*static_cast<uint32_t*>(lr.pBits)), Hex(c.firstTexel));
        text->UnlockRect(0);
        plain->Release();
        text->Release();
    }
}

TEST_F(PictureLimitTest, TheDeviceMakesNoTextureBeyondTheLargestSide) {
    struct Case {
        UINT w, h;
        bool made;
    } cases[] = {{4096, 1, true}, {1, 4096, true}, {4097, 1, false}, {1, 4097, false}, {8192, 8192, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h);
        IDirect3DTexture9* tex = nullptr;
        HRESULT hr = dev->CreateTexture(c.w, c.h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr);
        EXPECT_EQ(hr == D3D_OK, c.made);
        EXPECT_EQ(tex != nullptr, c.made);
        if (tex) tex->Release();
    }
    // Asked for a size beyond it, the loader fails like the device; the picture itself was fine.
    TempDir local;
    std::string file = local.Write("small.bmp", Bmp24(2, 2, std::vector<uint32_t>(4, 0xFF000000)));
    IDirect3DTexture9* tex = reinterpret_cast<IDirect3DTexture9*>(1);
    EXPECT_TRUE(FAILED(D3DXCreateTextureFromFileExA(dev, file.c_str(), 8192, 8192, 1, 0, D3DFMT_UNKNOWN,
                                                    D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_DEFAULT, 0, nullptr,
                                                    nullptr, &tex)));
    EXPECT_EQ(tex, nullptr);
}

// Every picture the game names is a BMP; a file in any other format is refused by both loaders like an
// unreadable one, whatever its name says, well formed or crafted to crash, stall or exhaust a decoder.
TEST_F(PictureLimitTest, PicturesOtherThanBmpAreRefused) {
    const std::string png = Png(1, 1, {Stored(kOneOpaquePixel)});
    const struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"PNG whole", png},
        {"PNG whose first data chunk is empty", Png(1, 1, {"", Stored(kOneOpaquePixel)})},
        {"PNG with only an empty data chunk", Png(1, 1, {""})},
        {"PNG cut off inside its data", png.substr(0, png.size() - 20)},
        {"PNG signature alone", png.substr(0, 8)},
        {"PNG declaring 16384 x 16384", Png(16384, 16384, {Stored(kOneOpaquePixel)})},
        {"PNG declaring 0 x 0", Png(0, 0, {Stored(kOneOpaquePixel)})},
        {"PNG of 1 x 1 inflating to 16 MiB", InflatingPng(16u << 20)},
        {"PNG with a data chunk of 1 GiB", PngDeclaringAGigabyteChunk()},
        {"JPEG with an oversized Huffman table", JpegWithOversizedHuffmanTable()},
        {"JPEG of 64 x 64 with 100 scans", JpegWithManyScans(64, 64, 100)},
        {"JPEG of 4096 x 4096 with 2 scans", JpegWithManyScans(4096, 4096, 2)},
        {"TGA of 32 bits", Tga32(2, 1, {0x80FF0000, 0xFF00FF00})},
        {"TGA one texel too tall", Tga32(1, 4097, std::vector<uint32_t>(4097, 0xFF7F7F7F))},
        {"42-byte TGA declaring 16384 x 16384", TgaHeader(16384, 16384, 24, 0x20) + std::string(24, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.Write("picture.bmp", c.bytes);
        IDirect3DTexture9* plain = reinterpret_cast<IDirect3DTexture9*>(1);
        EXPECT_EQ(D3DXCreateTextureFromFileA(dev, file.c_str(), &plain), D3DXERR_INVALIDDATA);
        EXPECT_EQ(plain, nullptr);
        IDirect3DTexture9* text = reinterpret_cast<IDirect3DTexture9*>(1);
        LoadText(&text, file.c_str(), 64, 64, 0);
        EXPECT_EQ(text, nullptr);
        if (plain && plain != reinterpret_cast<IDirect3DTexture9*>(1)) plain->Release();
        if (text && text != reinterpret_cast<IDirect3DTexture9*>(1)) text->Release();
    }
}

// A 5-5-5 channel as the decoder widens it to 8 bits.
uint32_t Widen5(uint32_t c8) { return ((c8 >> 3) << 3) | (c8 >> 5); }

// BMPs of every depth load texel for texel through both loaders: the picture's own texels in ARGB,
// opaque unless a 32-bit picture carries alpha.
TEST_F(PictureLimitTest, BmpsOfEveryDepthLoadTexelForTexel) {
    const std::vector<uint32_t> colours = {0x80FF0000, 0x0000FF00, 0xFF0000FF, 0x40FFFFFF, 0xFF000000,
                                           0x10123456, 0xC0ABCDEF, 0x7F808080, 0xFF010203};
    auto picture = [&](int w, int h) {
        std::vector<uint32_t> p(size_t(w) * h);
        for (size_t i = 0; i < p.size(); ++i) p[i] = colours[(i * 5 + i / 3) % colours.size()];
        return p;
    };
    auto indices = [](int w, int h, int count) {
        std::vector<uint8_t> idx(size_t(w) * h);
        for (size_t i = 0; i < idx.size(); ++i) idx[i] = uint8_t((i * 7 + 3) % count);
        return idx;
    };
    const std::vector<uint32_t> smallPalette(colours.begin(), colours.begin() + 9);
    std::vector<uint32_t> palette256(256);
    for (size_t i = 0; i < palette256.size(); ++i) palette256[i] = 0xFF000000u | uint32_t(i * 0x010305u);
    struct Case {
        const char* name;
        int w, h, bits;
        std::vector<uint32_t> argb;  // given to the writer
        std::vector<uint32_t> palette;
        std::vector<uint8_t> index;
        std::vector<uint32_t> expected;
        std::string bytes = {};  // the file, when not made from the fields above
    };
    std::vector<Case> cases;
    auto opaque = [](std::vector<uint32_t> p) {
        for (uint32_t& c : p) c |= 0xFF000000u;
        return p;
    };
    auto fromPalette = [](const std::vector<uint32_t>& pal, const std::vector<uint8_t>& idx) {
        std::vector<uint32_t> p;
        for (uint8_t i : idx) p.push_back(pal[i] | 0xFF000000u);
        return p;
    };
    {
        auto p = picture(4, 2);
        cases.push_back({"24 bits, as the game's pictures are", 4, 2, 24, p, {}, {}, opaque(p)});
    }
    {
        auto p = picture(5, 3);  // rows padded to four bytes
        cases.push_back({"24 bits, odd width", 5, 3, 24, p, {}, {}, opaque(p)});
    }
    {
        auto p = picture(4, 2);
        cases.push_back({"32 bits with alpha", 4, 2, 32, p, {}, {}, p});
    }
    {
        auto p = picture(2, 2);
        for (uint32_t& c : p) c &= 0x00FFFFFFu;
        cases.push_back({"32 bits whose alpha is all 0", 2, 2, 32, p, {}, {}, opaque(p)});
    }
    {
        auto p = picture(3, 2);
        auto e = p;
        for (uint32_t& c : e)
            c = 0xFF000000u | (Widen5((c >> 16) & 0xFF) << 16) | (Widen5((c >> 8) & 0xFF) << 8) | Widen5(c & 0xFF);
        cases.push_back({"16 bits 5-5-5", 3, 2, 16, p, {}, {}, e});
    }
    {
        auto p = picture(5, 3);
        cases.push_back({"24 bits with the oldest header", 5, 3, 24, p, {}, {}, opaque(p), BmpWithCoreHeader(5, 3, p)});
    }
    {
        auto idx = indices(5, 3, 256);
        cases.push_back({"8 bits with a palette", 5, 3, 8, {}, palette256, idx, fromPalette(palette256, idx)});
    }
    {
        auto idx = indices(3, 2, 9);
        cases.push_back({"4 bits with a palette", 3, 2, 4, {}, smallPalette, idx, fromPalette(smallPalette, idx)});
    }
    {
        const std::vector<uint32_t> two = {0xFF204060, 0xFFE0C0A0};
        auto idx = indices(9, 2, 2);
        cases.push_back({"1 bit with a palette", 9, 2, 1, {}, two, idx, fromPalette(two, idx)});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file =
            dir.Write("depth.bmp", c.bytes.empty() ? Bmp(c.w, c.h, c.bits, c.argb, c.palette, c.index) : c.bytes);
        // Placed unscaled in a larger texture, as the overlay pictures are; the rest is transparent black.
        IDirect3DTexture9* text = reinterpret_cast<IDirect3DTexture9*>(1);
        LoadText(&text, file.c_str(), 16, 16, 0);
        ASSERT_NE(text, nullptr);
        ASSERT_NE(text, reinterpret_cast<IDirect3DTexture9*>(1));
        D3DLOCKED_RECT lr;
        ASSERT_EQ(text->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const uint32_t got = static_cast<const uint32_t*>(lr.pBits)[y * (lr.Pitch / 4) + x];
                const uint32_t want = x < c.w && y < c.h ? c.expected[size_t(y) * c.w + x] : 0u;
                EXPECT_EQ(Hex(got), Hex(want)) << "texel " << x << "," << y;
            }
        text->UnlockRect(0);
        text->Release();
        // The plain loader gives the same texels at the top level when the sides are powers of two.
        if ((c.w & (c.w - 1)) || (c.h & (c.h - 1))) continue;
        IDirect3DTexture9* plain = nullptr;
        ASSERT_EQ(D3DXCreateTextureFromFileA(dev, file.c_str(), &plain), D3D_OK);
        ASSERT_EQ(plain->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
        const uint32_t* t = static_cast<const uint32_t*>(lr.pBits);
        EXPECT_EQ(std::vector<uint32_t>(t, t + c.expected.size()), c.expected);
        plain->UnlockRect(0);
        plain->Release();
    }
}

// BMPs of every depth with damaged headers, palettes and lengths: each loads or is refused, and a
// texture that loads is one the device can make. Under the sanitizers this runs the decoder's every
// path with its memory and undefined-behaviour checks.
TEST_F(PictureLimitTest, DamagedBmpsLoadOrAreRefusedCleanly) {
    std::vector<uint32_t> px(5 * 3);
    for (size_t i = 0; i < px.size(); ++i) px[i] = 0x80000000u | uint32_t(i * 0x0A1B2C);
    std::vector<uint32_t> palette(16);
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = uint32_t(i * 0x101010);
    std::vector<uint8_t> idx(px.size());
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = uint8_t(i % 2);
    const std::string bases[] = {Bmp(5, 3, 24, px), Bmp(5, 3, 32, px), Bmp(5, 3, 16, px),
                                 Bmp(5, 3, 8, {}, palette, idx), Bmp(5, 3, 4, {}, palette, idx),
                                 Bmp(5, 3, 1, {}, {palette[0], palette[1]}, idx), BmpWithCoreHeader(5, 3, px)};
    std::mt19937 rng(20240);
    int loaded = 0, refused = 0;
    for (int iter = 0; iter < 1500; ++iter) {
        std::string s = bases[iter % (sizeof bases / sizeof bases[0])];
        const int edits = 1 + int(rng() % 3);
        for (int e = 0; e < edits && s.size() > 2; ++e) {
            // Mostly the headers and the palette, where the decoder takes its sizes and masks from.
            const size_t at = 2 + rng() % (std::min<size_t>(s.size(), 120) - 2);
            switch (rng() % 5) {
                case 0: s[at] = char(rng()); break;
                case 1: s[at] = char(uint8_t(s[at]) ^ (1u << (rng() % 8))); break;
                case 2: s[at] = char(rng() % 2 ? 0x00 : 0xFF); break;
                case 3: s.resize(at); break;
                case 4: s[at] = char(uint8_t(s[at]) + 1); break;
            }
        }
        SCOPED_TRACE(::testing::Message() << "iteration " << iter);
        const std::string file = dir.Write("damaged.bmp", s);
        IDirect3DTexture9* tex = reinterpret_cast<IDirect3DTexture9*>(1);
        const HRESULT hr = D3DXCreateTextureFromFileA(dev, file.c_str(), &tex);
        if (FAILED(hr)) {
            ASSERT_EQ(tex, nullptr);
            ++refused;
            continue;
        }
        ASSERT_NE(tex, nullptr);
        D3DSURFACE_DESC d;
        ASSERT_EQ(tex->GetLevelDesc(0, &d), D3D_OK);
        EXPECT_LE(d.Width, 4096u);
        EXPECT_LE(d.Height, 4096u);
        tex->Release();
        ++loaded;
    }
    // Both outcomes occur, so the table reaches the decoder's paths as well as its refusals.
    EXPECT_GT(loaded, 100);
    EXPECT_GT(refused, 100);
}

}  // namespace
