// Basic Direct3D 9 value types shared by the device, D3DX and the game's records.
#pragma once

#include "compat/win/win32.h"

typedef DWORD D3DCOLOR;
// Keeps each argument's low 8 bits, with alpha highest: D3DCOLOR_ARGB(255, 16, 32, 64) is
// 0xFF102040. RGBA and XRGB only reorder the arguments or fix alpha at 255.
#define D3DCOLOR_ARGB(a, r, g, b) \
    ((D3DCOLOR)((((a) & 0xff) << 24) | (((r) & 0xff) << 16) | (((g) & 0xff) << 8) | ((b) & 0xff)))
#define D3DCOLOR_RGBA(r, g, b, a) D3DCOLOR_ARGB(a, r, g, b)
#define D3DCOLOR_XRGB(r, g, b) D3DCOLOR_ARGB(0xff, r, g, b)

struct D3DVECTOR {
    float x;
    float y;
    float z;
};

struct D3DCOLORVALUE {
    float r;
    float g;
    float b;
    float a;
};

// Both views share storage, m[r][c] being _(r+1)(c+1) in row order, so &_11 can go to GL as 16
// consecutive floats.
struct D3DMATRIX {
    union {
        struct {
            float _11, _12, _13, _14;
            float _21, _22, _23, _24;
            float _31, _32, _33, _34;
            float _41, _42, _43, _44;
        };
        float m[4][4];
    };
};

struct D3DVIEWPORT9 {
    DWORD X;
    DWORD Y;
    DWORD Width;
    DWORD Height;
    float MinZ;
    float MaxZ;
};

struct D3DRECT {
    LONG x1;
    LONG y1;
    LONG x2;
    LONG y2;
};
