// Small helpers shared by the three front-end screens.
#pragma once

#include "compat/d3dx/d3dx9.h"
#include "compat/input/dinput.h"
#include "compat/sound/dsound.h"
#include "frontend/frontend.h"

// Held when bit 0x8000 of the key state is set.
inline bool FrontKeyHeld(int vKey) { return (GetAsyncKeyState(vKey) & 0x8000) != 0; }
// A pad button counts as down when bit 0x80 of its byte is set.
inline bool FrontButtonDown(const DIJOYSTATE2& js, int b) { return b >= 0 && b < 128 && (js.rgbButtons[b] & 0x80) != 0; }

// Reads pad 0 into a zeroed state record; without pad 0, or when it cannot be acquired, the record
// stays zero (no button down, every axis at rest).
void FrontReadPad0(DIJOYSTATE2* js);
// Loads a sound into voice 0 of a pool of three and duplicates it into the other voices.
void FrontLoadPool(IDirectSoundBuffer8** pool, const char* file);
// Releases every voice of a pool that exists and clears its slot.
void FrontReleasePool(IDirectSoundBuffer8** pool, int num);
// Releases a texture when it exists and clears the pointer.
void FrontReleaseTexture(IDirect3DTexture9** tex);
// Plays a music buffer looping; a slot whose sound did not load stays silent.
void FrontPlayLooping(IDirectSoundBuffer8* buffer);
// Stops a music buffer where it is (not rewound).
void FrontStop(IDirectSoundBuffer8* buffer);
// The screens' clear colour and the full-screen viewport.
#define FRONT_CLEAR_COLOR 0xFF0D63AA
void FrontSetFullViewport();
// View from `eye` to the origin with y up, 60-degree perspective at 4:3, near 1, far 1000.
void FrontSetCamera(const D3DXVECTOR3& eye);
// Light 0: white, directional along normalize(1, -1, 2), switched on.
void FrontSetLight0(float range);

// Title internals shared by the title screen and its build-up.
void TitleSkipBuildUp();
void TitleSpinBrick(_OBJECT* word, _PARTS* brick, int32_t k, float spin);
