// Pictures that must be refused before they are decoded, and odd ones that still load.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "d3d/device_fixture.h"
#include "platform/mesh.h"
#include "xfixture.h"

namespace {

std::string Le16(uint32_t v) { return {char(v & 0xff), char((v >> 8) & 0xff)}; }
std::string Le32(uint32_t v) { return Le16(v & 0xffff) + Le16(v >> 16); }
std::string Be32(uint32_t v) { return {char(v >> 24), char((v >> 16) & 0xff), char((v >> 8) & 0xff), char(v & 0xff)}; }

// A 54-byte header of a 24-bit BMP of w x h pixels, the pixel data to follow (or not).
std::string BmpHeader(uint32_t w, uint32_t h) {
    uint32_t rowBytes = (w * 3 + 3) & ~3u;
    uint64_t data = uint64_t(rowBytes) * h;
    std::string b = "BM" + Le32(uint32_t(54 + data)) + Le32(0) + Le32(54);
    b += Le32(40) + Le32(w) + Le32(h) + Le16(1) + Le16(24) + Le32(0) + Le32(uint32_t(data)) + Le32(2835) +
         Le32(2835) + Le32(0) + Le32(0);
    return b;
}

uint32_t Crc32(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::string PngChunk(const std::string& type, const std::string& data) {
    return Be32(uint32_t(data.size())) + type + data + Be32(Crc32(type + data));
}

// A zlib stream holding the bytes in one stored block.
std::string Stored(const std::string& raw) {
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    return std::string("\x78\x01\x01", 3) + Le16(uint32_t(raw.size())) + Le16(~uint32_t(raw.size()) & 0xffff) + raw +
           Be32((b << 16) | a);
}

// An 8-bit RGBA PNG of w x h declared pixels whose image data are the given chunks' contents.
std::string Png(uint32_t w, uint32_t h, const std::vector<std::string>& idat) {
    std::string ihdr = Be32(w) + Be32(h) + std::string("\x08\x06\x00\x00\x00", 5);
    std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", ihdr);
    for (const std::string& d : idat) png += PngChunk("IDAT", d);
    return png + PngChunk("IEND", "");
}

// One RGBA row of 1 x 1: no filter, then red, green, blue, alpha.
const std::string kOneOpaquePixel("\x00\x20\x40\x60\xFF", 5);

class PictureLimitTest : public DeviceTest {
protected:
    TempDir dir;
};

TEST_F(PictureLimitTest, HugeOrBrokenPicturesAreRefusedAndOddOnesLoad) {
    const std::string huge24 = BmpHeader(16384, 16384);
    std::string wide = BmpHeader(4097, 1) + std::string((4097 * 3 + 3) & ~3, '\x7f');
    std::string widest = BmpHeader(4096, 1) + std::string(4096 * 3, '\x7f');
    std::string tall = Tga32(1, 4097, std::vector<uint32_t>(4097, 0xFF7F7F7F));
    std::string good = Png(1, 1, {Stored(kOneOpaquePixel)});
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
        {"TGA one texel too tall", tall, false, 0, 0, 0},
        {"42-byte TGA declaring 16384 x 16384", TgaHeader(16384, 16384, 24, 0x20) + std::string(24, '\0'), false, 0, 0, 0},
        {"PNG declaring 16384 x 16384", Png(16384, 16384, {Stored(kOneOpaquePixel)}), false, 0, 0, 0},
        {"PNG declaring 0 x 0", Png(0, 0, {Stored(kOneOpaquePixel)}), false, 0, 0, 0},
        {"PNG whose first data chunk is empty", Png(1, 1, {"", Stored(kOneOpaquePixel)}), true, 1, 1, 0xFF204060},
        {"PNG with only an empty data chunk", Png(1, 1, {""}), false, 0, 0, 0},
        {"PNG cut off inside its data", good.substr(0, good.size() - 20), false, 0, 0, 0},
        {"PNG whole", good, true, 1, 1, 0xFF204060},
        {"PNG signature alone", good.substr(0, 8), false, 0, 0, 0},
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

}  // namespace
