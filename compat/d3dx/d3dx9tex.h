// D3DX texture files: BMP pictures.
#pragma once

#include "compat/d3d/d3d9.h"

#ifndef D3DX_DEFAULT
#define D3DX_DEFAULT ((UINT)-1)
#endif

#define D3DX_FILTER_NONE (1 << 0)
#define D3DX_FILTER_POINT (2 << 0)
#define D3DX_FILTER_LINEAR (3 << 0)
#define D3DX_FILTER_TRIANGLE (4 << 0)
#define D3DX_FILTER_BOX (5 << 0)

enum D3DXIMAGE_FILEFORMAT {
    D3DXIFF_BMP = 0,
    D3DXIFF_JPG = 1,
    D3DXIFF_TGA = 2,
    D3DXIFF_PNG = 3,
};

struct D3DXIMAGE_INFO {
    UINT Width;
    UINT Height;
    UINT Depth;
    UINT MipLevels;
    D3DFORMAT Format;
    D3DRESOURCETYPE ResourceType;
    D3DXIMAGE_FILEFORMAT ImageFileFormat;
};

struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};

// A texture of Width x Height (D3DX_DEFAULT or 0: the picture's size raised to powers of two) with
// MipLevels levels (D3DX_DEFAULT or 0: down to 1 x 1). Filter D3DX_FILTER_NONE copies the picture unscaled
// into the top-left corner, the rest transparent black; D3DX_FILTER_POINT stretches it to the texture's size
// by nearest texel, any other filter (and D3DX_DEFAULT) by a triangle filter. Each further level is the
// box-filtered half of the one above (MipFilter D3DX_DEFAULT or BOX; POINT takes every other texel, NONE the
// top-left corner). Texels of exactly the ARGB ColorKey become transparent black before any scaling; a key
// of 0 keys nothing. Pictures are opaque unless a 32- or 16-bit BMP names an alpha mask in its bit fields,
// or a plain 32-bit BMP has a fourth byte that is not 0 in some pixel (D3DX reads that as A8R8G8B8).
// Channels narrower than 8 bits widen to the nearest of 256 steps. A BMP whose header declares a side
// beyond the device's largest texture is refused before it is decoded, and so is one this reader cannot
// show as its picture (a coding it does not decode at that depth, a file that ends inside its headers or
// whose pixels are said to start inside them); one whose pixels point past its palette is refused once
// they are read; any other format is refused like an unreadable file. The path goes through
// the game's path resolution.
HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice9* pDevice, LPCSTR pSrcFile, UINT Width, UINT Height,
                                     UINT MipLevels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, DWORD Filter,
                                     DWORD MipFilter, D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo,
                                     PALETTEENTRY* pPalette, IDirect3DTexture9** ppTexture);

// As D3DX makes it by default: the picture stretched to powers of two by a triangle filter and the full
// box-filtered mip chain, no colour key.
HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice9* pDevice, LPCSTR pSrcFile, IDirect3DTexture9** ppTexture);
