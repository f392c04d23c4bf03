// D3DX texture files: BMP pictures, decoded by SDL's BMP reader.
#include "compat/d3dx/d3dx9tex.h"

#include "compat/d3d/d3d_internal.h"
#include "compat/d3dx/d3dx9mesh.h"
#include "compat/win/files.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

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

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

struct StreamClose {
    void operator()(SDL_RWops* rw) const { SDL_RWclose(rw); }
};

// A decoded picture as ARGB texels, top row first: either turned into ARGB inside the reader's own
// 32-bit surface, or, for narrower pixels, in a buffer of its own once the surface is let go.
struct Picture {
    UINT w = 0, h = 0;
    Surface surface;
    std::unique_ptr<DWORD[]> own;
    DWORD* texels = nullptr;
    View view() const { return {texels, w, h}; }
};

uint32_t Le16At(const unsigned char* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8); }
uint32_t Le32At(const unsigned char* p) { return Le16At(p) | (Le16At(p + 2) << 16); }

// What the header tells before any pixel is read.
struct BmpHeader {
    UINT w = 0, h = 0;
    bool keepAlpha = false;  // the pixels carry alpha that D3DX keeps
};

// The BMP codings (the header's compression field) the reader decodes.
constexpr uint32_t kPlain = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3;

// Whether SDL's reader decodes pixels of this coding at this depth into the picture they hold: none at
// 1, 2, 4, 8, 16, 24 and 32 bits, RLE8 at 8 bits, RLE4 at 4 bits, bit fields at 16 and 32 bits (in a
// 64-byte OS/2 header, coding 3 is Huffman instead). Anything else it would take as plain pixels and show
// bytes that are not the picture: JPEG or PNG inside a BMP, CMYK, codings at other depths, depths no
// coding has.
bool DecodesCoding(uint32_t headerSize, uint32_t bits, uint32_t compression) {
    switch (compression) {
        case kPlain: return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
        case kRle8: return bits == 8;
        case kRle4: return bits == 4;
        case kBitFields: return headerSize != 64 && (bits == 16 || bits == 32);
        default: return false;
    }
}

// The file header and the start of the picture header: the sides (the oldest header of 12 bytes keeps
// them in 16 bits unsigned, every later one in 32 bits signed, a negative height for rows stored top
// first), and whether the pixels carry alpha: where bit fields name an alpha mask (headers of 56 bytes
// and more), and in plain 32-bit pixels (no compression), whose fourth byte D3DX reads as alpha
// (A8R8G8B8) unless it is 0 in every pixel. SDL's reader makes such a picture opaque itself when every
// fourth byte is 0, as D3DX reads it as X8R8G8B8. False when this is no BMP or a side is 0 or beyond
// the largest texture, and when the file holds no picture the reader shows as it is: a coding it does
// not decode at that depth, a file of `fileSize` bytes that ends inside its headers, or pixels said to
// start inside them (the file header, the picture header, and the three bit fields SDL reads after a
// shorter header), where the reader would take header bytes as pixels.
bool ReadBmpHeader(const unsigned char* b, size_t n, uint64_t fileSize, BmpHeader* out) {
    if (n < 26 || b[0] != 'B' || b[1] != 'M') return false;
    const uint32_t headerSize = Le32At(b + 14);
    // SDL's reader knows the oldest header and those of 40 bytes and more.
    if (headerSize != 12 && headerSize < 40) return false;
    int64_t w = 0, h = 0;
    uint32_t bits = 0, compression = 0;
    if (headerSize == 12) {
        w = Le16At(b + 18);
        h = Le16At(b + 20);
        bits = Le16At(b + 24);
    } else {
        if (n < 34) return false;
        w = int32_t(Le32At(b + 18));
        h = int32_t(Le32At(b + 22));
        if (h < 0) h = -h;
        bits = Le16At(b + 28);
        compression = Le32At(b + 30);
    }
    if (w <= 0 || h <= 0 || w > int64_t(kMaxTextureSize) || h > int64_t(kMaxTextureSize)) return false;
    if (!DecodesCoding(headerSize, bits, compression)) return false;
    uint64_t headersEnd = 14 + uint64_t(headerSize);
    if (compression == kBitFields) headersEnd = std::max<uint64_t>(headersEnd, 14 + 52);
    if (fileSize < headersEnd || Le32At(b + 10) < headersEnd) return false;
    out->w = UINT(w);
    out->h = UINT(h);
    const bool alphaMask = headerSize >= 56 && n >= 14 + 56 && compression == kBitFields && Le32At(b + 14 + 52) != 0;
    out->keepAlpha = alphaMask || (bits == 32 && compression == kPlain);
    return true;
}

// Widens a channel of `bits` bits to 8 as D3DX converts colours, through the fraction v / max rounded
// to the nearest step: 5 bits of 3 become 25, 6 bits of 63 become 255.
std::vector<uint8_t> WidenTable(int bits) {
    std::vector<uint8_t> t(size_t(1) << bits);
    const uint32_t max = uint32_t(t.size() - 1);
    for (uint32_t v = 0; v <= max; ++v) t[v] = uint8_t(max ? (v * 510u + max) / (2u * max) : 0u);
    return t;
}

// One colour channel of a pixel of 16, 24 or 32 bits: where its mask sits and how it widens to 8 bits.
// Channels wider than 16 bits keep their top 16.
struct Channel {
    int shift = 0, drop = 0;
    uint32_t mask = 0;
    std::vector<uint8_t> widen;
    explicit Channel(uint32_t m) : mask(m) {
        if (!m) return;
        while (!((m >> shift) & 1u)) ++shift;
        int bits = 0;
        while (bits < 32 - shift && ((m >> (shift + bits)) & 1u)) ++bits;
        drop = std::max(0, bits - 16);
        widen = WidenTable(bits - drop);
    }
    DWORD Of(uint32_t pixel) const { return mask ? widen[((pixel & mask) >> shift) >> drop] : 0u; }
};

// Turns the reader's surface into ARGB texels. Palette pictures take their colours from the palette,
// opaque, and are refused when a pixel points past it, so no texel comes from colours the file never
// gave. Other pixels widen each channel as D3DX does; alpha is kept only when the header says the pixels
// carry it (an alpha mask, or plain 32-bit pixels whose fourth bytes are not all 0), otherwise the texels
// are opaque (D3DX reads such files as X8R8G8B8 or X1R5G5B5).
bool ToArgb(Surface surface, bool keepAlpha, Picture* pic) {
    const SDL_PixelFormat* f = surface->format;
    const UINT w = UINT(surface->w), h = UINT(surface->h);
    const int bpp = f->BytesPerPixel;
    const BYTE* pixels = static_cast<const BYTE*>(surface->pixels);
    const size_t pitch = size_t(surface->pitch);
    pic->w = w;
    pic->h = h;
    // A 32-bit surface with unpadded rows is turned into ARGB where it lies; any other gets a buffer.
    DWORD* out = nullptr;
    if (bpp == 4 && pitch == size_t(w) * 4) {
        out = static_cast<DWORD*>(surface->pixels);
    } else {
        pic->own.reset(new DWORD[size_t(w) * h]);
        out = pic->own.get();
    }
    if (bpp == 1) {
        const SDL_Palette* palette = f->palette;
        if (!palette) return false;
        DWORD colours[256];
        const int count = std::min(palette->ncolors, 256);
        for (int i = 0; i < count; ++i) {
            const SDL_Color& c = palette->colors[i];
            colours[i] = 0xFF000000u | (DWORD(c.r) << 16) | (DWORD(c.g) << 8) | DWORD(c.b);
        }
        for (UINT y = 0; y < h; ++y) {
            const BYTE* row = pixels + y * pitch;
            DWORD* dst = out + size_t(y) * w;
            for (UINT x = 0; x < w; ++x) {
                if (row[x] >= count) return false;
                dst[x] = colours[row[x]];
            }
        }
    } else if ((bpp == 3 || bpp == 4) && f->Rmask == 0x00FF0000u && f->Gmask == 0x0000FF00u && f->Bmask == 0x000000FFu &&
               (!keepAlpha || f->Amask == 0u || f->Amask == 0xFF000000u)) {
        // Eight bits a channel in ARGB order, as nearly every picture is: the bytes as they stand.
        const DWORD alpha = keepAlpha ? f->Amask : 0u;
        for (UINT y = 0; y < h; ++y) {
            const BYTE* p = pixels + y * pitch;
            DWORD* dst = out + size_t(y) * w;
            for (UINT x = 0; x < w; ++x, p += bpp) {
                const DWORD v = DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (bpp == 4 ? DWORD(p[3]) << 24 : 0u);
                dst[x] = (v & (0x00FFFFFFu | alpha)) | (~alpha & 0xFF000000u);
            }
        }
    } else if (bpp >= 2 && bpp <= 4) {
        const Channel r(f->Rmask), g(f->Gmask), b(f->Bmask), a(keepAlpha ? f->Amask : 0u);
        const DWORD opaque = a.mask ? 0u : 0xFF000000u;
        for (UINT y = 0; y < h; ++y) {
            const BYTE* row = pixels + y * pitch;
            DWORD* dst = out + size_t(y) * w;
            for (UINT x = 0; x < w; ++x) {
                const BYTE* p = row + size_t(x) * bpp;
                uint32_t v = uint32_t(p[0]) | (uint32_t(p[1]) << 8);
                if (bpp > 2) v |= uint32_t(p[2]) << 16;
                if (bpp > 3) v |= uint32_t(p[3]) << 24;
                dst[x] = opaque | (a.Of(v) << 24) | (r.Of(v) << 16) | (g.Of(v) << 8) | b.Of(v);
            }
        }
    } else {
        return false;
    }
    pic->texels = out;
    if (pic->own)
        surface.reset();
    else
        pic->surface = std::move(surface);
    return true;
}

// Reads and decodes a BMP (any other format is refused like an unreadable file). Its header is read
// first: a picture larger than any texture the device makes, and one the reader would show as bytes
// that are not its pixels, are refused like it before a byte of it is decoded. SDL's reader then decodes
// it: Windows and OS/2 headers, rows bottom-up or top-down, the codings and depths DecodesCoding lets
// through, pixels wherever after the headers the header says they start.
bool ReadPicture(LPCSTR gamePath, Picture* pic) {
    if (!gamePath || !*gamePath) return false;
    // Only a regular file opens: a folder or a pipe is refused at once, as an unreadable file.
    FILE* file = OpenGameFileStream(gamePath);
    if (!file) return false;
    std::unique_ptr<SDL_RWops, StreamClose> stream(SDL_RWFromFP(file, SDL_TRUE));
    if (!stream) {
        std::fclose(file);
        return false;
    }
    const Sint64 fileSize = SDL_RWsize(stream.get());
    if (fileSize < 0) return false;
    unsigned char start[14 + 56];
    const size_t got = SDL_RWread(stream.get(), start, 1, sizeof start);
    BmpHeader header;
    if (!ReadBmpHeader(start, got, uint64_t(fileSize), &header) || SDL_RWseek(stream.get(), 0, RW_SEEK_SET) != 0)
        return false;
    // The reader closes the stream itself, whether it succeeds or not.
    Surface surface(SDL_LoadBMP_RW(stream.release(), 1));
    if (!surface || UINT(surface->w) != header.w || UINT(surface->h) != header.h) return false;
    return ToArgb(std::move(surface), header.keepAlpha, pic);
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
        DWORD* texels = pic.texels;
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
