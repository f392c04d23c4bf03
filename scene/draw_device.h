// The scene's access to the one device and sprite of the device holder.
#pragma once

#include "compat/d3d/d3d9.h"
#include "compat/d3dx/d3dx9core.h"
#include "platform/directx9.h"
#include "app/game.h"

inline IDirect3DDevice9* SceneDevice() { return CDirectX9::_CDirectX9_.lpD3DDevice; }
inline ID3DXSprite* SceneSprite() { return CDirectX9::_CDirectX9_.lpSprite; }

// Degrees to radians as the game turns whole degrees.
constexpr float DEG_TO_RAD = 0.017453292f;

// The point a side's result view orbits and its result sign stands over: the side's base, or the
// side's active character when the side never placed its base.
D3DXVECTOR3 ResultCenter(int32_t side);

// The side's active character, or null when the turn index is out of range.
_CHARA* ActiveChara(int32_t side);

// A world-space quad of 2 x 2 units in its own x-y plane, textured corner to corner.
void MakeQuad(_TLVERTEX* v, DWORD colour);
