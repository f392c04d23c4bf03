// Pictures that must be refused before they are decoded, odd ones that still load, pictures in formats
// other than BMP, and BMPs of every depth and layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "compat/testing/capture.h"
#include "crafted_pictures.h"
#include "d3d/device_fixture.h"
#include "platform/mesh.h"
#include "xfixture.h"

namespace {

using namespace crafted;

class PictureLimitTest : public DeviceTest {
protected:
    TempDir dir;

    // Loads the file as an overlay picture, placed unscaled in a 16 x 16 texture, and checks its w x h
    // texels (top row first) and the transparent black around them; when both sides are powers of two,
    // the plain loader's top level as well.
    void ExpectTexels(const std::string& file, int w, int h, const std::vector<uint32_t>& expected) {
        IDirect3DTexture9* text = reinterpret_cast<IDirect3DTexture9*>(1);
        LoadText(&text, file.c_str(), 16, 16, 0);
        ASSERT_NE(text, nullptr);
        ASSERT_NE(text, reinterpret_cast<IDirect3DTexture9*>(1));
        D3DLOCKED_RECT lr;
        ASSERT_EQ(text->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const uint32_t got = static_cast<const uint32_t*>(lr.pBits)[y * (lr.Pitch / 4) + x];
                const uint32_t want = x < w && y < h ? expected[size_t(y) * w + x] : 0u;
                EXPECT_EQ(Hex(got), Hex(want)) << "texel " << x << "," << y;
            }
        text->UnlockRect(0);
        text->Release();
        if ((w & (w - 1)) || (h & (h - 1))) return;
        IDirect3DTexture9* plain = nullptr;
        ASSERT_EQ(D3DXCreateTextureFromFileA(dev, file.c_str(), &plain), D3D_OK);
        ASSERT_EQ(plain->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
        const uint32_t* t = static_cast<const uint32_t*>(lr.pBits);
        EXPECT_EQ(std::vector<uint32_t>(t, t + expected.size()), expected);
        plain->UnlockRect(0);
        plain->Release();
    }

    // Both loaders refuse the file as they refuse one that is no picture, store no texture and leave
    // no Direct3D object behind.
    void ExpectRefused(const std::string& file) {
        const int live = TestLiveD3DObjects();
        IDirect3DTexture9* plain = reinterpret_cast<IDirect3DTexture9*>(1);
        EXPECT_EQ(D3DXCreateTextureFromFileA(dev, file.c_str(), &plain), D3DXERR_INVALIDDATA);
        EXPECT_EQ(plain, nullptr);
        IDirect3DTexture9* text = reinterpret_cast<IDirect3DTexture9*>(1);
        LoadText(&text, file.c_str(), 16, 16, 0);
        EXPECT_EQ(text, nullptr);
        EXPECT_EQ(TestLiveD3DObjects(), live);
        if (plain && plain != reinterpret_cast<IDirect3DTexture9*>(1)) plain->Release();
        if (text && text != reinterpret_cast<IDirect3DTexture9*>(1)) text->Release();
    }
};

TEST_F(PictureLimitTest, HugeOrBrokenPicturesAreRefusedAndOddOnesLoad) {
    const std::string huge24 = BmpHeader(16384, 16384);
    std::string wide = BmpHeader(4097, 1) + std::string((4097 * 3 + 3) & ~3, '\x7f');
    std::string widest = BmpHeader(4096, 1) + std::string(4096 * 3, '\x7f');
    std::string tall = BmpHeader(1, 4097) + std::string(4097 * 4, '\x7f');
    std::string tallest = BmpHeader(1, 4096) + std::string(4096 * 4, '\x7f');
    // Stored top row first: the sign is no reason to refuse, the size is.
    std::string tallTopDown = BmpHeader(1, uint32_t(-4097)) + std::string(4097 * 4, '\x7f');
    std::string tallestTopDown = BmpHeader(1, uint32_t(-4096)) + std::string(4096 * 4, '\x7f');
    // Runs of RLE8 in a header that says 16 bits: read as 16-bit pixels, the few bytes became a picture
    // of 4096 x 4096.
    std::string rleAt16 = BmpHeader(4096, 4096);
    rleAt16.replace(28, 6, Le16(16) + Le32(1));
    for (int i = 0; i < 7; ++i) rleAt16 += "\xFF\x41";
    rleAt16 += std::string("\0\1", 2);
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
        {"BMP one texel too tall, top row first", tallTopDown, false, 0, 0, 0},
        {"BMP as tall as a texture may be, top row first", tallestTopDown, true, 1, 4096, 0xFF7F7F7F},
        {"BMP header declaring 0 x 0", BmpHeader(0, 0), false, 0, 0, 0},
        {"BMP signature alone", "BM", false, 0, 0, 0},
        {"70-byte BMP of RLE8 said to be 16 bits, declaring 4096 x 4096", rleAt16, false, 0, 0, 0},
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

// A 5-5-5 channel widened to 8 bits as D3DX converts it: its share of full scale, rounded.
uint32_t Widen5(uint32_t c8) { return uint32_t(std::lround(float(c8 >> 3) * 255.0f / 31.0f)); }

// BMPs of every depth load texel for texel through both loaders: the picture's own texels in ARGB,
// opaque unless a 32-bit picture names an alpha mask or carries plain pixels whose fourth bytes are not
// all 0, as D3DX reads them.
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
    auto widened = [](std::vector<uint32_t> p) {
        for (uint32_t& c : p)
            c = 0xFF000000u | (Widen5((c >> 16) & 0xFF) << 16) | (Widen5((c >> 8) & 0xFF) << 8) | Widen5(c & 0xFF);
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
        // Plain 32-bit pixels whose fourth bytes vary: D3DX reads them as A8R8G8B8, alpha kept.
        auto p = picture(4, 2);
        cases.push_back({"32 bits, the fourth bytes vary", 4, 2, 32, p, {}, {}, p});
    }
    {
        // One fourth byte not 0 is enough: the others are alpha 0, fully transparent.
        auto p = picture(3, 2);
        for (uint32_t& c : p) c &= 0x00FFFFFFu;
        p[4] |= 0x01000000u;
        cases.push_back({"32 bits, a single fourth byte set", 3, 2, 32, p, {}, {}, p});
    }
    {
        auto p = picture(4, 2);
        cases.push_back({"32 bits with an alpha mask", 4, 2, 32, {}, {}, {}, p, BmpWithAlphaMask(4, 2, p)});
    }
    {
        // The same bytes with bit fields that put red where blue was and blue where red was.
        auto p = picture(4, 2);
        std::string bytes = BmpWithAlphaMask(4, 2, p);
        bytes.replace(14 + 40, 8, Le32(0x000000FF) + Le32(0x0000FF00));
        bytes.replace(14 + 48, 4, Le32(0x00FF0000));
        auto e = p;
        for (uint32_t& c : e) c = (c & 0xFF00FF00u) | ((c >> 16) & 0xFFu) | ((c & 0xFFu) << 16);
        cases.push_back({"32 bits with bit fields in another order", 4, 2, 32, {}, {}, {}, e, bytes});
    }
    {
        // Every fourth byte 0: X8R8G8B8, opaque.
        auto p = picture(2, 2);
        for (uint32_t& c : p) c &= 0x00FFFFFFu;
        cases.push_back({"32 bits whose fourth byte is all 0", 2, 2, 32, p, {}, {}, opaque(p)});
    }
    {
        // Bit fields that name red, green and blue but no alpha (a 52-byte header): opaque, whatever
        // the fourth bytes hold.
        auto p = picture(4, 2);
        std::string bytes = BmpWithAlphaMask(4, 2, p);
        bytes.replace(14, 4, Le32(52));
        bytes.replace(14 + 52, 4, Le32(0));
        cases.push_back({"32 bits with bit fields naming no alpha", 4, 2, 32, {}, {}, {}, opaque(p), bytes});
    }
    {
        auto p = picture(3, 2);
        cases.push_back({"16 bits 5-5-5", 3, 2, 16, p, {}, {}, widened(p)});
    }
    {
        // Bit fields naming 5-5-5, the masks after a 40-byte header.
        auto p = picture(3, 2);
        std::string bytes = Bmp(3, 2, 16, p);
        bytes.replace(30, 4, Le32(3));
        bytes.insert(54, Le32(0x7C00) + Le32(0x03E0) + Le32(0x001F));
        bytes.replace(10, 4, Le32(54 + 12));
        cases.push_back({"16 bits with bit fields 5-5-5", 3, 2, 16, {}, {}, {}, widened(p), bytes});
    }
    {
        // Every level of a 5-bit channel, rising in red and blue, falling in green.
        std::vector<uint32_t> p;
        for (uint32_t k = 0; k < 32; ++k) p.push_back((k << 19) | ((31 - k) << 11) | (k << 3));
        auto e = widened(p);
        EXPECT_EQ(Hex(e[3]), "FF19E619");  // 3 of 31 is 24.7 of 255, rounded to 25; 28 of 31 is 230.3, to 230
        cases.push_back({"16 bits 5-5-5, every level", 32, 1, 16, p, {}, {}, e});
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
        ExpectTexels(dir.Write("depth.bmp", c.bytes.empty() ? Bmp(c.w, c.h, c.bits, c.argb, c.palette, c.index) : c.bytes),
                     c.w, c.h, c.expected);
    }
}

// One picture stored in every layout a BMP has loads with the same texels: 32, 24, 8, 4, 2 and 1 bits,
// the 40-byte, larger and the oldest 12-byte header, rows bottom-up and top-down, RLE8 and RLE4, bit
// fields, bytes between the palette and the pixels. A picture of 16 colours takes every layout of 4 bits
// and more, one of 2 colours every layout. A file whose header misstates its pixels is refused, as a file
// that is no picture is, rather than shown as bytes that are not pixels: a coding the reader does not
// decode, a coding at a depth it is not defined for, a depth no coding has, pixels said to start inside
// the headers, a file that ends inside its header.
TEST_F(PictureLimitTest, OnePictureLoadsAlikeInEveryLayout) {
    const int w = 9, h = 6;  // odd, so rows end inside a byte and are padded
    std::vector<uint32_t> palette;
    for (uint32_t i = 0; i < 16; ++i) palette.push_back(0xFF000000u | ((i * 0x0F1E2Du + 0x102030u) & 0xFFFFFFu));
    // Each row starts with a run of one index, then indices that all differ from their neighbours.
    std::vector<uint8_t> many, two;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            many.push_back(uint8_t((y * 7 + (x < 4 ? 0 : x)) % 16));
            two.push_back(uint8_t(x < 3 ? y % 2 : (x + y) % 2));
        }
    struct Layout {
        const char* name;
        BmpLayout layout;
        bool refused = false;
    };
    auto with = [](int bits, bool topDown, bool core, bool rle, uint32_t gap) {
        BmpLayout l;
        l.bits = bits;
        l.topDown = topDown;
        l.coreHeader = core;
        l.rle = rle;
        l.gap = gap;
        return l;
    };
    auto headed = [](BmpLayout l, uint32_t headerSize, bool bitFields) {
        l.headerSize = headerSize;
        l.alphaMask = bitFields;
        return l;
    };
    auto coded = [](BmpLayout l, int64_t compression) {
        l.compression = compression;
        return l;
    };
    auto saying = [](BmpLayout l, int declaredBits) {
        l.declaredBits = declaredBits;
        return l;
    };
    auto pixelsAt = [](BmpLayout l, int64_t offset, size_t cut = 0) {
        l.offset = offset;
        l.cut = cut;
        return l;
    };
    const Layout layouts[] = {
        {"32 bits", with(32, false, false, false, 0)},
        {"24 bits", with(24, false, false, false, 0)},
        {"24 bits, top-down", with(24, true, false, false, 0)},
        {"24 bits, oldest header", with(24, false, true, false, 0)},
        {"24 bits, gap before the pixels", with(24, false, false, false, 37)},
        {"8 bits", with(8, false, false, false, 0)},
        {"8 bits, top-down", with(8, true, false, false, 0)},
        {"8 bits, oldest header", with(8, false, true, false, 0)},
        {"8 bits, gap before the pixels", with(8, false, false, false, 6)},
        {"RLE8", with(8, false, false, true, 0)},
        {"RLE8, gap before the pixels", with(8, false, false, true, 3)},
        {"4 bits", with(4, false, false, false, 0)},
        {"4 bits, top-down", with(4, true, false, false, 0)},
        {"4 bits, oldest header", with(4, false, true, false, 0)},
        {"RLE4", with(4, false, false, true, 0)},
        {"1 bit", with(1, false, false, false, 0)},
        {"1 bit, top-down", with(1, true, false, false, 0)},
        {"1 bit, oldest header", with(1, false, true, false, 0)},
        {"1 bit, gap before the pixels", with(1, false, false, false, 11)},
        {"2 bits", with(2, false, false, false, 0)},
        {"2 bits, oldest header", with(2, false, true, false, 0)},
        {"24 bits, 64-byte header", headed(with(24, false, false, false, 0), 64, false)},
        {"24 bits, 124-byte header", headed(with(24, false, false, false, 0), 124, false)},
        {"32 bits, bit fields after a 40-byte header", headed(with(32, false, false, false, 0), 40, true)},
        {"32 bits, bit fields in a 124-byte header", headed(with(32, true, false, false, 0), 124, true)},
        // Codings the reader does not decode.
        {"32 bits coded as JPEG (4)", coded(with(32, false, false, false, 0), 4), true},
        {"24 bits coded as PNG (5)", coded(with(24, false, false, false, 0), 5), true},
        {"32 bits coded as alpha bit fields (6)", coded(with(32, false, false, false, 0), 6), true},
        {"24 bits coded 7", coded(with(24, false, false, false, 0), 7), true},
        {"32 bits coded as CMYK (11)", coded(with(32, false, false, false, 0), 11), true},
        {"8 bits coded as CMYK RLE8 (12)", coded(with(8, false, false, false, 0), 12), true},
        {"4 bits coded as CMYK RLE4 (13)", coded(with(4, false, false, false, 0), 13), true},
        {"1 bit coded 0x80000000", coded(with(1, false, false, false, 0), 0x80000000), true},
        {"32 bits coded 3 in a 64-byte header, where 3 is Huffman",
         headed(with(32, false, false, false, 0), 64, true), true},
        // Codings at depths they are not defined for, and depths no coding has.
        {"RLE8 said to be 16 bits", saying(with(8, false, false, true, 0), 16), true},
        {"RLE4 said to be 16 bits", saying(with(4, false, false, true, 0), 16), true},
        {"RLE8 said to be 32 bits", saying(with(8, false, false, true, 0), 32), true},
        {"RLE8 said to be 4 bits", saying(with(8, false, false, true, 0), 4), true},
        {"RLE4 said to be 8 bits", saying(with(4, false, false, true, 0), 8), true},
        {"bit fields said to be 24 bits", saying(headed(with(32, false, false, false, 0), 56, true), 24), true},
        {"16 bits said to be 15 bits", saying(with(16, false, false, false, 0), 15), true},
        {"16 bits said to be 12 bits", saying(with(16, false, false, false, 0), 12), true},
        // Pixels said to start inside the headers; files that end inside their header.
        {"24 bits, pixels at 0", pixelsAt(with(24, false, false, false, 0), 0), true},
        {"24 bits, pixels inside the info header", pixelsAt(with(24, false, false, false, 0), 30), true},
        {"24 bits, pixels a byte before the header ends", pixelsAt(with(24, false, false, false, 0), 53), true},
        {"32 bits, pixels inside the bit fields after a 40-byte header",
         pixelsAt(headed(with(32, false, false, false, 0), 40, true), 58), true},
        {"24 bits, pixels after a 40-byte header that says 124 bytes",
         pixelsAt(headed(with(24, false, false, false, 0), 124, false), 54), true},
        {"1 bit, 30 bytes: the file ends inside its header, pixels at 0",
         pixelsAt(with(1, false, false, false, 0), 0, 30), true},
        {"24 bits, 400-byte header, the file ending inside it, pixels at 54",
         pixelsAt(headed(with(24, false, false, false, 0), 400, false), 54, 300), true},
    };
    for (const std::vector<uint8_t>* index : {&many, &two}) {
        const int colours = index == &many ? 16 : 2;
        const std::vector<uint32_t> used(palette.begin(), palette.begin() + colours);
        std::vector<uint32_t> argb;
        for (uint8_t i : *index) argb.push_back(used[i]);
        for (const Layout& l : layouts) {
            if (l.layout.bits <= 8 && (1 << l.layout.bits) < colours) continue;
            SCOPED_TRACE(::testing::Message() << colours << " colours, " << l.name);
            const std::string bytes = BmpLaidOut(l.layout, w, h, argb, used, *index);
            if (l.refused)
                ExpectRefused(dir.Write("layout.bmp", bytes));
            else
                ExpectTexels(dir.Write("layout.bmp", bytes), w, h, argb);
        }
    }
}

// A pixel that points past the palette the file gives is refused by both loaders, raw or run-length
// encoded, rather than given a colour the file never held; the same file with the highest index the
// palette has loads.
TEST_F(PictureLimitTest, PixelsPastThePaletteAreRefused) {
    std::vector<uint32_t> nine;
    for (uint32_t i = 0; i < 9; ++i) nine.push_back(0xFF000000u | (i * 0x1C1C1Cu));
    auto at = [](int bits, bool rle) {
        BmpLayout l;
        l.bits = bits;
        l.rle = rle;
        return l;
    };
    const struct Case {
        const char* name;
        BmpLayout layout;
        std::vector<uint32_t> palette;
        uint8_t past;
    } cases[] = {
        {"8 bits, 9 colours", at(8, false), nine, 9},
        {"8 bits, 9 colours, index 255", at(8, false), nine, 255},
        {"4 bits, 9 colours", at(4, false), nine, 15},
        {"1 bit, 1 colour", at(1, false), {nine[5]}, 1},
        {"RLE8, 9 colours", at(8, true), nine, 200},
        {"RLE4, 9 colours", at(4, true), nine, 12},
    };
    const int w = 5, h = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> index(size_t(w) * h, 0);
        for (size_t i = 0; i < index.size(); ++i) index[i] = uint8_t((i * 3) % c.palette.size());
        index[7] = uint8_t(c.palette.size() - 1);
        std::vector<uint32_t> argb;
        for (uint8_t i : index) argb.push_back(c.palette[i]);
        ExpectTexels(dir.Write("inside.bmp", BmpLaidOut(c.layout, w, h, {}, c.palette, index)), w, h, argb);
        index[7] = c.past;
        ExpectRefused(dir.Write("past.bmp", BmpLaidOut(c.layout, w, h, {}, c.palette, index)));
    }
}

// The sides a BMP header declares: 16 bits unsigned in the oldest header, 32 bits signed (a negative
// height for rows stored top first) in the others. False when the file is too short to tell.
bool DeclaredSides(const std::string& s, int64_t* w, int64_t* h) {
    auto byte = [&](size_t i) { return uint32_t(uint8_t(s[i])); };
    auto le32 = [&](size_t i) { return byte(i) | (byte(i + 1) << 8) | (byte(i + 2) << 16) | (byte(i + 3) << 24); };
    if (s.size() < 26) return false;
    if (le32(14) == 12) {
        *w = byte(18) | (byte(19) << 8);
        *h = byte(20) | (byte(21) << 8);
    } else {
        *w = int32_t(le32(18));
        *h = std::llabs(int64_t(int32_t(le32(22))));
    }
    return true;
}

// BMPs of every depth and layout with damaged headers, palettes and lengths: each is either refused,
// leaving no Direct3D object behind, or loads as a picture of exactly the size its header declares,
// opaque unless it carries alpha (an alpha mask in a header grown to name one, or plain 32-bit pixels),
// with the same texels every time it is read. Under the sanitizers this also runs the reader's every path with its memory and
// undefined-behaviour checks.
TEST_F(PictureLimitTest, DamagedBmpsLoadOrAreRefusedCleanly) {
    std::vector<uint32_t> px(5 * 3);
    for (size_t i = 0; i < px.size(); ++i) px[i] = 0x80000000u | uint32_t(i * 0x0A1B2C);
    std::vector<uint32_t> palette(16);
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = uint32_t(i * 0x101010);
    std::vector<uint8_t> idx(px.size());
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = uint8_t(i < 4 ? 3 : i % 2);
    auto laid = [&](int bits, bool topDown, bool core, bool rle, const std::vector<uint32_t>& pal) {
        BmpLayout l;
        l.bits = bits;
        l.topDown = topDown;
        l.coreHeader = core;
        l.rle = rle;
        l.gap = 5;
        return BmpLaidOut(l, 5, 3, px, pal, idx);
    };
    const std::string bases[] = {Bmp(5, 3, 24, px),
                                 Bmp(5, 3, 32, px),
                                 Bmp(5, 3, 16, px),
                                 Bmp(5, 3, 8, {}, palette, idx),
                                 Bmp(5, 3, 4, {}, palette, idx),
                                 Bmp(5, 3, 1, {}, {palette[0], palette[1]}, idx),
                                 BmpWithCoreHeader(5, 3, px),
                                 laid(8, false, false, true, palette),
                                 laid(4, false, false, true, palette),
                                 laid(24, true, false, false, {}),
                                 laid(4, false, true, false, palette),
                                 laid(8, false, true, false, palette),
                                 BmpWithAlphaMask(5, 3, px)};
    std::mt19937 rng(20240);
    int loaded = 0, refused = 0;
    for (int iter = 0; iter < 1950; ++iter) {
        std::string s = bases[iter % (sizeof bases / sizeof bases[0])];
        const int edits = 1 + int(rng() % 3);
        for (int e = 0; e < edits && s.size() > 2; ++e) {
            // Mostly the headers and the palette, where the reader takes its sizes and masks from.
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
        const int live = TestLiveD3DObjects();
        D3DXIMAGE_INFO info = {};
        IDirect3DTexture9* tex = reinterpret_cast<IDirect3DTexture9*>(1);
        const HRESULT hr = D3DXCreateTextureFromFileExA(dev, file.c_str(), 0, 0, 1, 0, D3DFMT_UNKNOWN,
                                                        D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_DEFAULT, 0, &info,
                                                        nullptr, &tex);
        if (FAILED(hr)) {
            ASSERT_EQ(tex, nullptr);
            ASSERT_EQ(TestLiveD3DObjects(), live);
            ++refused;
            continue;
        }
        ASSERT_NE(tex, nullptr);
        int64_t w = 0, h = 0;
        ASSERT_TRUE(DeclaredSides(s, &w, &h));
        EXPECT_EQ(int64_t(info.Width), w);
        EXPECT_EQ(int64_t(info.Height), h);
        D3DSURFACE_DESC d;
        ASSERT_EQ(tex->GetLevelDesc(0, &d), D3D_OK);
        EXPECT_GE(int64_t(d.Width), w);
        EXPECT_GE(int64_t(d.Height), h);
        EXPECT_LE(d.Width, 4096u);
        EXPECT_LE(d.Height, 4096u);
        std::vector<uint32_t> texels;
        D3DLOCKED_RECT lr;
        ASSERT_EQ(tex->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
        for (int64_t y = 0; y < h; ++y) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(lr.pBits) + y * lr.Pitch);
            texels.insert(texels.end(), row, row + w);
        }
        tex->UnlockRect(0);
        tex->Release();
        auto le = [&](size_t at, int bytes) {
            uint32_t v = 0;
            for (int k = bytes - 1; k >= 0; --k) v = (v << 8) | uint8_t(s[at + k]);
            return v;
        };
        const uint32_t headerSize = le(14, 4);
        const bool plain32 = headerSize == 12 ? le(24, 2) == 32 : le(28, 2) == 32 && le(30, 4) == 0;
        if (headerSize < 56 && !plain32) {
            const auto seeThrough = std::find_if(texels.begin(), texels.end(), [](uint32_t c) { return c < 0xFF000000u; });
            EXPECT_TRUE(seeThrough == texels.end()) << "texel " << (seeThrough - texels.begin()) << " is "
                                                    << Hex(seeThrough == texels.end() ? 0 : *seeThrough);
        }
        // Read again, the file gives the same texels.
        IDirect3DTexture9* again = nullptr;
        ASSERT_EQ(D3DXCreateTextureFromFileExA(dev, file.c_str(), 0, 0, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                               D3DX_FILTER_NONE, D3DX_DEFAULT, 0, nullptr, nullptr, &again),
                  D3D_OK);
        ASSERT_EQ(again->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
        for (int64_t y = 0; y < h; ++y) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(lr.pBits) + y * lr.Pitch);
            EXPECT_TRUE(std::equal(row, row + w, texels.begin() + y * w)) << "row " << y;
        }
        again->UnlockRect(0);
        again->Release();
        ++loaded;
    }
    // Both outcomes occur, so the table reaches the reader's paths as well as its refusals.
    EXPECT_GT(loaded, 100);
    EXPECT_GT(refused, 100);
}

}  // namespace
