// One glowing dot: a point sprite added onto the picture without writing depth.
#include <cstring>

#include "scene/draw_device.h"
#include "scene/scene.h"

// Copies the float's bytes into a DWORD, since SetRenderState takes DWORDs and D3DRS_POINTSIZE
// reads them as a float. For example, 1.0f gives 0x3F800000.
DWORD GET_ADDRESS(float f) {
    DWORD bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

void DrawPointSprite(D3DXVECTOR3 PointPos, IDirect3DTexture9* Texture, _MY_COLOR TmpColor, float Size) {
    IDirect3DDevice9* dev = SceneDevice();
    if (!dev) return;
    _COLOR_VERTEX vertex;
    vertex.Pos = PointPos;
    vertex.Color = PackColor(TmpColor);

    // With point scaling on, Size is in world units rather than pixels.
    dev->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
    dev->SetRenderState(D3DRS_POINTSCALEENABLE, TRUE);
    dev->SetRenderState(D3DRS_POINTSIZE, GET_ADDRESS(Size));
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // Source ONE and destination ONE add the dot onto what is drawn, so overlapping dots brighten.
    // Switching depth writes off keeps them from hiding each other.
    dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    dev->SetTexture(0, Texture);
    dev->SetFVF(D3DFVF_COLOR_VERTEX);
    D3DXMATRIX world;
    D3DXMatrixIdentity(&world);
    dev->SetTransform(D3DTS_WORLD, &world);
    dev->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &vertex, sizeof(_COLOR_VERTEX));

    // Back to the textured-quad format and the standing depth and blend states.
    dev->SetFVF(D3DFVF_TLVERTEX);
    // Lighting and the point-sprite states stay as set here. Drawers that need lighting, such as
    // DrawSkySphere, switch it back on themselves.
    dev->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}
