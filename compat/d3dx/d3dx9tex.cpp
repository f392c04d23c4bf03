// D3DX texture files, decoded with stb_image (BMP, PNG, TGA, JPEG).
#include "compat/d3dx/d3dx9tex.h"

#include "compat/d3dx/d3dx9mesh.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_ONLY_PNG
#define STBI_ONLY_TGA
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace {

const size_t kMaxPictureFile = 64u << 20;
const UINT kMaxTextureSize = 4096;

struct Picture {
    int w = 0, h = 0;
    std::vector<DWORD> argb;  // top row first
    D3DXIMAGE_FILEFORMAT format = D3DXIFF_BMP;
};

bool ReadPicture(LPCSTR gamePath, Picture* pic) {
    if (!gamePath || !*gamePath) return false;
    std::string path = ResolveGamePath(gamePath);
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::vector<unsigned char> bytes;
    unsigned char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && bytes.size() <= kMaxPictureFile)
        bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    if (bytes.empty() || bytes.size() > kMaxPictureFile) return false;
    int w = 0, h = 0, comp = 0;
    if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &comp)) return false;
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return false;
    unsigned char* rgba = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &comp, 4);
    if (!rgba) return false;
    pic->w = w;
    pic->h = h;
    pic->argb.resize(size_t(w) * h);
    for (size_t i = 0; i < pic->argb.size(); ++i) {
        const unsigned char* p = rgba + i * 4;
        pic->argb[i] = (DWORD(p[3]) << 24) | (DWORD(p[0]) << 16) | (DWORD(p[1]) << 8) | DWORD(p[2]);
    }
    stbi_image_free(rgba);
    if (bytes.size() >= 2 && bytes[0] == 0x89 && bytes[1] == 'P') pic->format = D3DXIFF_PNG;
    else if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8) pic->format = D3DXIFF_JPG;
    else if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') pic->format = D3DXIFF_BMP;
    else pic->format = D3DXIFF_TGA;
    return true;
}

UINT NextPow2(UINT v) {
    UINT p = 1;
    while (p < v) p <<= 1;
    return p;
}

// The picture unscaled at the top-left of a w x h A8R8G8B8 texture, the rest transparent black,
// texels equal to the key made transparent black.
HRESULT MakeTexture(IDirect3DDevice9* device, const Picture& pic, UINT w, UINT h, D3DCOLOR key,
                    IDirect3DTexture9** out) {
    IDirect3DTexture9* tex = nullptr;
    HRESULT hr = device->CreateTexture(w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr);
    if (FAILED(hr) || !tex) return FAILED(hr) ? hr : D3DERR_INVALIDCALL;
    D3DLOCKED_RECT lr;
    hr = tex->LockRect(0, &lr, nullptr, 0);
    if (FAILED(hr) || !lr.pBits) {
        tex->Release();
        return FAILED(hr) ? hr : D3DERR_INVALIDCALL;
    }
    UINT cw = std::min<UINT>(w, static_cast<UINT>(pic.w));
    UINT ch = std::min<UINT>(h, static_cast<UINT>(pic.h));
    for (UINT y = 0; y < h; ++y) {
        DWORD* row = reinterpret_cast<DWORD*>(static_cast<BYTE*>(lr.pBits) + size_t(y) * lr.Pitch);
        for (UINT x = 0; x < w; ++x) {
            DWORD c = 0;
            if (x < cw && y < ch) {
                c = pic.argb[size_t(y) * pic.w + x];
                if (key != 0 && c == key) c = 0;
            }
            row[x] = c;
        }
    }
    tex->UnlockRect(0);
    *out = tex;
    return D3D_OK;
}

}  // namespace

HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice9* pDevice, LPCSTR pSrcFile, UINT Width, UINT Height, UINT,
                                     DWORD, D3DFORMAT, D3DPOOL, DWORD, DWORD, D3DCOLOR ColorKey,
                                     D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY*, IDirect3DTexture9** ppTexture) {
    if (ppTexture) *ppTexture = nullptr;
    if (!pDevice || !ppTexture) return D3DERR_INVALIDCALL;
    Picture pic;
    if (!ReadPicture(pSrcFile, &pic)) return D3DXERR_INVALIDDATA;
    if (Width == 0 || Width == D3DX_DEFAULT) Width = NextPow2(static_cast<UINT>(pic.w));
    if (Height == 0 || Height == D3DX_DEFAULT) Height = NextPow2(static_cast<UINT>(pic.h));
    if (Width > kMaxTextureSize || Height > kMaxTextureSize) return D3DERR_INVALIDCALL;
    if (pSrcInfo) {
        pSrcInfo->Width = static_cast<UINT>(pic.w);
        pSrcInfo->Height = static_cast<UINT>(pic.h);
        pSrcInfo->Depth = 1;
        pSrcInfo->MipLevels = 1;
        pSrcInfo->Format = D3DFMT_A8R8G8B8;
        pSrcInfo->ResourceType = D3DRTYPE_TEXTURE;
        pSrcInfo->ImageFileFormat = pic.format;
    }
    return MakeTexture(pDevice, pic, Width, Height, ColorKey, ppTexture);
}

HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice9* pDevice, LPCSTR pSrcFile, IDirect3DTexture9** ppTexture) {
    if (ppTexture) *ppTexture = nullptr;
    if (!pDevice || !ppTexture) return D3DERR_INVALIDCALL;
    Picture pic;
    if (!ReadPicture(pSrcFile, &pic)) return D3DXERR_INVALIDDATA;
    if (static_cast<UINT>(pic.w) > kMaxTextureSize || static_cast<UINT>(pic.h) > kMaxTextureSize)
        return D3DERR_INVALIDCALL;
    return MakeTexture(pDevice, pic, static_cast<UINT>(pic.w), static_cast<UINT>(pic.h), 0, ppTexture);
}
