// Every picture the game ships loads to the same texels, at the size and colour key the game loads it
// with: a hash of level 0 per picture, taken when the pictures were first decoded and kept since.
// A picture regenerated on purpose (see the data manifest) needs its hash renewed here.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "d3d/device_fixture.h"
#include "platform/mesh.h"

namespace {

// FNV-1a over the texels, one 32-bit texel at a time, rows in order.
uint64_t TexelHash(IDirect3DTexture9* tex, UINT* w, UINT* h) {
    D3DSURFACE_DESC d;
    D3DLOCKED_RECT lr;
    if (tex->GetLevelDesc(0, &d) != D3D_OK || tex->LockRect(0, &lr, nullptr, D3DLOCK_READONLY) != D3D_OK) return 0;
    *w = d.Width;
    *h = d.Height;
    uint64_t hash = 0xCBF29CE484222325ull;
    for (UINT y = 0; y < d.Height; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(lr.pBits) + y * lr.Pitch);
        for (UINT x = 0; x < d.Width; ++x) hash = (hash ^ row[x]) * 0x100000001B3ull;
    }
    tex->UnlockRect(0);
    return hash;
}

using ShippedPictureTest = DeviceTest;

TEST_F(ShippedPictureTest, EveryPictureKeepsItsTexels) {
    const struct Case {
        const char* file;
        int size;       // as LoadText is called; 0: as a mesh's material loads it
        uint32_t key;
        uint64_t hash;
    } cases[] = {
        {".\\Data\\Texture\\ステータス.bmp", 512, 0xFF000000, 0xA9BB27EABE2F9E6Bull},
        {".\\Data\\Texture\\ステータスウィンドウ2.bmp", 256, 0xFF000000, 0x5FE07FA91ED80085ull},
        {".\\Data\\Texture\\Jet.bmp", 128, 0, 0x01D9A303A2A27487ull},
        {".\\Data\\Texture\\name.bmp", 512, 0xFFFF00FF, 0xF272DF3CC6D245FAull},
        {".\\Data\\Texture\\Sprite2.bmp", 128, 0xFFFFFFFF, 0x9FA8CF2201895E39ull},
        {".\\Data\\Texture\\キャラ_レーダー.bmp", 16, 0xFF000000, 0x01EC6BF1ACF94F4Dull},
        {".\\Data\\Texture\\煙.bmp", 256, 0xFF000000, 0x6186B031FA50AD36ull},
        {".\\Data\\Texture\\キャラ_レーダーウィンドウ.bmp", 1, 0, 0x6B1D723E79FE466Eull},
        {".\\Data\\Texture\\star.bmp", 64, 0, 0x0B8033DCA7142495ull},
        {".\\Data\\Texture\\カウントダウン2.bmp", 2048, 0xFF000000, 0x5C76A6C04A090725ull},
        {".\\Data\\Texture\\Pose.bmp", 512, 0xFF000000, 0xA098EED57C65D26Eull},
        {".\\Data\\Texture\\びりびり.bmp", 512, 0xFF000000, 0x06EEAFE21A79EDC9ull},
        {".\\Data\\Texture\\Base.bmp", 16, 0xFF000000, 0x02EA18B25B794180ull},
        {".\\Data\\Texture\\WindowDevideLine.bmp", 64, 0xFF000000, 0xC6A5BBC2FCF13325ull},
        {".\\Data\\Texture\\Arrow.bmp", 128, 0xFF000000, 0x3BA6847E7B44C57Dull},
        {".\\Data\\Texture\\Config.bmp", 512, 0, 0x2FB143090627C1D3ull},
        {".\\Data\\Texture\\Option2.bmp", 512, 0xFF000000, 0x5AE361445F9324A5ull},
        {"Data/Texture/tx_around.bmp", 0, 0, 0xB15F6AD484089606ull},
        {"Data/Texture/tx_base.bmp", 0, 0, 0x377853D6E8599A12ull},
        {"Data/Texture/tx_brick.bmp", 0, 0, 0xCC1A8CAB42A1D0A6ull},
        {"Data/Texture/tx_face0.bmp", 0, 0, 0x964218A50ACA5F35ull},
        {"Data/Texture/tx_face1.bmp", 0, 0, 0xBA5D6DDAA31E7BF5ull},
        {"Data/Texture/tx_grass.bmp", 0, 0, 0x81F900ECC9A17F7Aull},
        {"Data/Texture/tx_meadow.bmp", 0, 0, 0x6840437BCF02DF6Cull},
        {"Data/Texture/tx_rock.bmp", 0, 0, 0xDE40FC437697C2A9ull},
        {"Data/Texture/tx_sand.bmp", 0, 0, 0xFC914D3228B374E5ull},
        {"Data/Texture/tx_sky.bmp", 0, 0, 0xE298FB34481C8505ull},
        {"Data/Texture/tx_snow.bmp", 0, 0, 0x249A1D7CA169E134ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        IDirect3DTexture9* tex = nullptr;
        if (c.size)
            LoadText(&tex, c.file, c.size, c.size, c.key);
        else
            EXPECT_EQ(D3DXCreateTextureFromFileA(dev, c.file, &tex), D3D_OK);
        ASSERT_NE(tex, nullptr);
        UINT w = 0, h = 0;
        const uint64_t hash = TexelHash(tex, &w, &h);
        tex->Release();
        if (c.size) {
            EXPECT_EQ(w, UINT(c.size));
            EXPECT_EQ(h, UINT(c.size));
        }
        EXPECT_EQ(hash, c.hash) << "a " << w << " x " << h << " level 0 changed";
    }
}

}  // namespace
