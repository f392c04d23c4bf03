// The Direct3D device holder and viewports.
#pragma once

#include "compat/d3d/d3d9.h"
#include "compat/d3dx/d3dx9core.h"

// Owns the program's Direct3D object, its one device, the back buffer, a font and the 2-D sprite.
class CDirectX9 {
public:
    LPDIRECT3D9 lpD3D;
    LPDIRECT3DDEVICE9 lpD3DDevice;
    LPDIRECT3DSURFACE9 lpBackBuffer;
    LPD3DXFONT lpFont;
    LPD3DXSPRITE lpSprite;

    // The one holder of the program.
    static CDirectX9 _CDirectX9_;

    CDirectX9();
    // Creates the device and its companions; false after a message box when that is impossible.
    bool InitD3DGraphics(HWND hWnd);
    // Releases every object held (device, Direct3D object, back buffer, sprite, font) and clears the
    // pointers, leaving the holder empty.
    void Release();
};

// Sets the device's viewport to (X, Y, W, H) with depth 0..1; the fields of View are overwritten.
void SetViewPort(D3DVIEWPORT9 View, int X, int Y, int W, int H);
