// D3DX texture files: BMP pictures, decoded with stb_image.
#include "compat/d3dx/d3dx9tex.h"

#include "compat/d3d/d3d_internal.h"
#include "compat/d3dx/d3dx9mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <stb_image.h>

using d3dcompat::kMaxTextureSize;

namespace {

// w x h ARGB texels, top row first, held elsewhere.
struct View {
    const DWORD* texels = nullptr;
    UINT w = 0, h = 0;
    DWORD At(UINT x, UINT y) const { return texels[size_t(y) * w + x]; }
};

// w x h ARGB texels, top row first.
struct Image {
    UINT w = 0, h = 0;
    std::vector<DWORD> argb;
    View view() const { return {argb.data(), w, h}; }
};

struct DecoderFree {
    void operator()(DWORD* p) const { stbi_image_free(p); }
};

// A decoded picture: its texels stay in the buffer the decoder made, turned into ARGB in place.
struct Picture {
    UINT w = 0, h = 0;
    std::unique_ptr<DWORD, DecoderFree> texels;
    View view() const { return {texels.get(), w, h}; }
};

struct FileClose {
    void operator()(FILE* f) const { std::fclose(f); }
};

// The file as the decoder reads it, through the callbacks below, so it is never held whole in memory.
// A bottom-up picture's height can be handed over negated: the decoder then keeps the rows in the
// order they lie in the file instead of turning them over byte by byte, and they are put in order
// afterwards, a whole row at a time.
struct PictureFile {
    FILE* f = nullptr;
    long pos = 0;  // where the next read starts
    bool negateHeight = false;
    uint32_t height = 0;

    bool Rewind() {
        pos = 0;
        return std::fseek(f, 0, SEEK_SET) == 0;
    }
};
constexpr long kHeightField = 22;  // the 32-bit height of every BMP header but the oldest

int ReadBytes(void* user, char* data, int size) {
    auto* file = static_cast<PictureFile*>(user);
    const long at = file->pos;
    const int n = int(std::fread(data, 1, size_t(size), file->f));
    file->pos += n;
    if (file->negateHeight && at < kHeightField + 4)
        for (long pos = std::max(at, kHeightField); pos < std::min(at + n, kHeightField + 4); ++pos)
            data[pos - at] = char(((0u - file->height) >> (8 * (pos - kHeightField))) & 0xFF);
    return n;
}
void SkipBytes(void* user, int n) {
    auto* file = static_cast<PictureFile*>(user);
    if (std::fseek(file->f, n, SEEK_CUR) == 0) file->pos += n;
}
int AtEnd(void* user) {
    FILE* f = static_cast<PictureFile*>(user)->f;
    return std::feof(f) || std::ferror(f);
}
const stbi_io_callbacks kFileReader = {ReadBytes, SkipBytes, AtEnd};

uint32_t Le32At(const unsigned char* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Reads and decodes a picture; the decoder knows BMP only, so any other format is refused like an
// unreadable file. Its size is read from the header first: a picture larger than any texture the
// device makes is refused before a byte of it is decoded.
bool ReadPicture(LPCSTR gamePath, Picture* pic) {
    if (!gamePath || !*gamePath) return false;
    std::string path = ResolveGamePath(gamePath);
    std::unique_ptr<FILE, FileClose> f(std::fopen(path.c_str(), "rb"));
    if (!f) return false;
    PictureFile file;
    file.f = f.get();
    int w = 0, h = 0, comp = 0;
    if (!stbi_info_from_callbacks(&kFileReader, &file, &w, &h, &comp)) return false;
    if (w <= 0 || h <= 0 || UINT(w) > kMaxTextureSize || UINT(h) > kMaxTextureSize) return false;
    // A header of 40 bytes or more stores the height in 32 bits (the oldest, of 12, in 16 bits unsigned).
    unsigned char header[26];
    if (!file.Rewind() || std::fread(header, 1, sizeof header, f.get()) != sizeof header) return false;
    file.negateHeight = Le32At(header + 14) >= 40 && Le32At(header + kHeightField) == uint32_t(h);
    file.height = uint32_t(h);
    if (!file.Rewind()) return false;
    int dw = 0, dh = 0;
    unsigned char* rgba = stbi_load_from_callbacks(&kFileReader, &file, &dw, &dh, &comp, 4);
    if (!rgba) return false;
    pic->texels.reset(reinterpret_cast<DWORD*>(rgba));
    if (dw != w || dh != h) return false;
    pic->w = UINT(w);
    pic->h = UINT(h);
    // R, G, B, A bytes become one ARGB value each, in the same place.
    const size_t count = size_t(w) * h;
    for (size_t i = 0; i < count; ++i) {
        unsigned char* p = rgba + i * 4;
        const DWORD c = (DWORD(p[3]) << 24) | (DWORD(p[0]) << 16) | (DWORD(p[1]) << 8) | DWORD(p[2]);
        std::memcpy(p, &c, sizeof c);
    }
    if (file.negateHeight) {
        DWORD* texels = pic->texels.get();
        for (size_t top = 0, bottom = size_t(h) - 1; top < bottom; ++top, --bottom)
            std::swap_ranges(texels + top * w, texels + (top + 1) * w, texels + bottom * w);
    }
    return true;
}

UINT NextPow2(UINT v) {
    UINT p = 1;
    while (p < v) p <<= 1;
    return p;
}

UINT FullChain(UINT w, UINT h) {
    UINT levels = 1;
    while (w > 1 || h > 1) {
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
        ++levels;
    }
    return levels;
}

// The image unscaled at the top-left of a w x h image, the rest transparent black.
Image Placed(View src, UINT w, UINT h) {
    Image out{w, h, std::vector<DWORD>(size_t(w) * h, 0u)};
    UINT cw = std::min(w, src.w), ch = std::min(h, src.h);
    for (UINT y = 0; y < ch; ++y)
        std::copy_n(src.texels + size_t(y) * src.w, cw, out.argb.begin() + size_t(y) * w);
    return out;
}

// Source texels (edges clamped) and weights that make each of n destination texels along one axis.
struct Tap {
    UINT index;
    float weight;
};
std::vector<std::vector<Tap>> AxisTaps(UINT from, UINT to, bool point) {
    std::vector<std::vector<Tap>> taps(to);
    const float scale = float(from) / float(to);
    for (UINT d = 0; d < to; ++d) {
        const float centre = (float(d) + 0.5f) * scale;
        if (point) {
            taps[d].push_back({std::min(from - 1, UINT(centre)), 1.0f});
            continue;
        }
        // A triangle filter as wide as one destination texel, never narrower than one source texel;
        // when stretching up it is linear interpolation between the two nearest texels.
        const float radius = std::max(1.0f, scale);
        const float c = centre - 0.5f;
        float sum = 0.0f;
        for (int i = int(std::floor(c - radius)) + 1; float(i) < c + radius; ++i) {
            float wgt = 1.0f - std::fabs(float(i) - c) / radius;
            if (wgt <= 0.0f) continue;
            taps[d].push_back({UINT(std::clamp(i, 0, int(from) - 1)), wgt});
            sum += wgt;
        }
        for (Tap& t : taps[d]) t.weight /= sum;
    }
    return taps;
}

// The image resampled to w x h, by nearest texel or by a triangle filter, one row at a time.
Image Stretched(View src, UINT w, UINT h, bool point) {
    if (src.w == w && src.h == h) return Placed(src, w, h);
    const auto across = AxisTaps(src.w, w, point);
    const auto down = AxisTaps(src.h, h, point);
    Image out{w, h, std::vector<DWORD>(size_t(w) * h)};
    std::vector<float> row(size_t(w) * 4);
    for (UINT y = 0; y < h; ++y) {
        std::fill(row.begin(), row.end(), 0.0f);
        for (const Tap& ty : down[y])
            for (UINT x = 0; x < w; ++x)
                for (const Tap& tx : across[x]) {
                    const DWORD c = src.At(tx.index, ty.index);
                    const float wgt = tx.weight * ty.weight;
                    for (int ch = 0; ch < 4; ++ch) row[size_t(x) * 4 + ch] += wgt * float((c >> (8 * ch)) & 0xFF);
                }
        for (UINT x = 0; x < w; ++x) {
            DWORD c = 0;
            for (int ch = 0; ch < 4; ++ch) {
                const float v = std::clamp(row[size_t(x) * 4 + ch] + 0.5f, 0.0f, 255.0f);
                c |= DWORD(v) << (8 * ch);
            }
            out.argb[size_t(y) * w + x] = c;
        }
    }
    return out;
}

// The next smaller mip level: each texel the average of the 2 x 2 (or 2 x 1 once a side is 1) block above it.
Image BoxHalf(View src) {
    const UINT w = std::max(1u, src.w / 2), h = std::max(1u, src.h / 2);
    const UINT bw = src.w > 1 ? 2 : 1, bh = src.h > 1 ? 2 : 1, count = bw * bh;
    Image out{w, h, std::vector<DWORD>(size_t(w) * h)};
    if (count == 4 && src.w % 2 == 0 && src.h % 2 == 0) {
        // Both sides even: the four channels are summed two at a time, each in 16 bits of its own,
        // then rounded and divided by 4 as below.
        for (UINT y = 0; y < h; ++y) {
            const DWORD* top = src.texels + size_t(2 * y) * src.w;
            const DWORD* bottom = top + src.w;
            DWORD* row = out.argb.data() + size_t(y) * w;
            for (UINT x = 0; x < w; ++x) {
                const DWORD a = top[2 * x], b = top[2 * x + 1], c = bottom[2 * x], d = bottom[2 * x + 1];
                const DWORD redBlue = (a & 0x00FF00FFu) + (b & 0x00FF00FFu) + (c & 0x00FF00FFu) +
                                      (d & 0x00FF00FFu) + 0x00020002u;
                const DWORD alphaGreen = ((a >> 8) & 0x00FF00FFu) + ((b >> 8) & 0x00FF00FFu) +
                                         ((c >> 8) & 0x00FF00FFu) + ((d >> 8) & 0x00FF00FFu) + 0x00020002u;
                row[x] = ((redBlue >> 2) & 0x00FF00FFu) | (((alphaGreen >> 2) & 0x00FF00FFu) << 8);
            }
        }
        return out;
    }
    for (UINT y = 0; y < h; ++y)
        for (UINT x = 0; x < w; ++x) {
            DWORD sum[4] = {0, 0, 0, 0};
            for (UINT dy = 0; dy < bh; ++dy)
                for (UINT dx = 0; dx < bw; ++dx) {
                    const DWORD c = src.At(std::min(src.w - 1, x * bw + dx), std::min(src.h - 1, y * bh + dy));
                    for (int ch = 0; ch < 4; ++ch) sum[ch] += (c >> (8 * ch)) & 0xFF;
                }
            DWORD c = 0;
            for (int ch = 0; ch < 4; ++ch) c |= ((sum[ch] + count / 2) / count) << (8 * ch);
            out.argb[size_t(y) * w + x] = c;
        }
    return out;
}

// D3DX's filter argument: the low byte names the filter, D3DX_DEFAULT is the triangle filter.
DWORD FilterKind(DWORD filter, DWORD fallback) { return filter == D3DX_DEFAULT ? fallback : (filter & 0xFF); }

// A level of the texture made from the level above it.
Image NextLevel(View above, DWORD mipKind) {
    const UINT w = std::max(1u, above.w / 2), h = std::max(1u, above.h / 2);
    if (mipKind == D3DX_FILTER_NONE) return Placed(above, w, h);
    if (mipKind == D3DX_FILTER_POINT) return Stretched(above, w, h, true);
    return BoxHalf(above);
}

// Writes the image unscaled at the top-left of a level, the rest of the level transparent black.
bool WriteLevel(IDirect3DTexture9* tex, UINT level, View img) {
    D3DSURFACE_DESC d;
    D3DLOCKED_RECT lr;
    if (FAILED(tex->GetLevelDesc(level, &d)) || FAILED(tex->LockRect(level, &lr, nullptr, 0)) || !lr.pBits)
        return false;
    const UINT cw = std::min(d.Width, img.w), ch = std::min(d.Height, img.h);
    for (UINT y = 0; y < d.Height; ++y) {
        DWORD* row = reinterpret_cast<DWORD*>(static_cast<BYTE*>(lr.pBits) + size_t(y) * lr.Pitch);
        UINT done = 0;
        if (y < ch) {
            std::copy_n(img.texels + size_t(y) * img.w, cw, row);
            done = cw;
        }
        std::fill(row + done, row + d.Width, 0u);
    }
    return SUCCEEDED(tex->UnlockRect(level));
}

}  // namespace

HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice9* pDevice, LPCSTR pSrcFile, UINT Width, UINT Height,
                                     UINT MipLevels, DWORD, D3DFORMAT, D3DPOOL, DWORD Filter, DWORD MipFilter,
                                     D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY*,
                                     IDirect3DTexture9** ppTexture) {
    if (ppTexture) *ppTexture = nullptr;
    if (!pDevice || !ppTexture) return D3DERR_INVALIDCALL;
    Picture pic;
    if (!ReadPicture(pSrcFile, &pic)) return D3DXERR_INVALIDDATA;
    if (Width == 0 || Width == D3DX_DEFAULT) Width = NextPow2(pic.w);
    if (Height == 0 || Height == D3DX_DEFAULT) Height = NextPow2(pic.h);
    const UINT full = FullChain(Width, Height);
    const UINT levels = (MipLevels == 0 || MipLevels == D3DX_DEFAULT) ? full : std::min(MipLevels, full);

    // The device refuses a size beyond what it makes before any level is built.
    IDirect3DTexture9* tex = nullptr;
    HRESULT hr = pDevice->CreateTexture(Width, Height, levels, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr);
    if (FAILED(hr) || !tex) return FAILED(hr) ? hr : D3DERR_INVALIDCALL;
    if (pSrcInfo) {
        pSrcInfo->Width = pic.w;
        pSrcInfo->Height = pic.h;
        pSrcInfo->Depth = 1;
        pSrcInfo->MipLevels = 1;
        pSrcInfo->Format = D3DFMT_A8R8G8B8;
        pSrcInfo->ResourceType = D3DRTYPE_TEXTURE;
        pSrcInfo->ImageFileFormat = D3DXIFF_BMP;
    }

    // The colour key turns exactly matching texels (pictures without alpha count as opaque) into
    // transparent black before any scaling, so they blend into their neighbours as transparent.
    if (ColorKey != 0) {
        DWORD* texels = pic.texels.get();
        for (size_t i = 0, n = size_t(pic.w) * pic.h; i < n; ++i)
            if (texels[i] == ColorKey) texels[i] = 0;
    }
    // Level 0 comes straight from the decoded picture when it keeps its size, or when it is placed
    // unscaled and no level is made from it; otherwise it is built once and the picture let go.
    const DWORD kind = FilterKind(Filter, D3DX_FILTER_TRIANGLE);
    Image level;
    View above = pic.view();
    const bool sameSize = Width == pic.w && Height == pic.h;
    if (!sameSize && (kind != D3DX_FILTER_NONE || levels > 1)) {
        level = kind == D3DX_FILTER_NONE ? Placed(above, Width, Height)
                                         : Stretched(above, Width, Height, kind == D3DX_FILTER_POINT);
        pic = Picture();
        above = level.view();
    }
    // Each smaller level is made from the one above it, which is then let go.
    const DWORD mipKind = FilterKind(MipFilter, D3DX_FILTER_BOX);
    for (UINT i = 0; i < levels; ++i) {
        if (i > 0) {
            Image next = NextLevel(above, mipKind);
            pic = Picture();
            level = std::move(next);
            above = level.view();
        }
        if (!WriteLevel(tex, i, above)) {
            tex->Release();
            return D3DERR_INVALIDCALL;
        }
    }
    *ppTexture = tex;
    return D3D_OK;
}

HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice9* pDevice, LPCSTR pSrcFile, IDirect3DTexture9** ppTexture) {
    return D3DXCreateTextureFromFileExA(pDevice, pSrcFile, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                        D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                        nullptr, ppTexture);
}
