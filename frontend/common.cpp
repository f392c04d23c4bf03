// Helpers shared by the front-end screens.
#include "frontend/internal.h"

#include "platform/directx9.h"
#include "platform/sound.h"

// The whole record is cleared first, so when pad 0 is not set up, has no device or cannot be
// acquired the caller sees a centred stick and no buttons; the state is read only when Acquire
// returns DI_OK or S_FALSE.
void FrontReadPad0(DIJOYSTATE2* js) {
    std::memset(js, 0, sizeof(DIJOYSTATE2));
    if (JoyWork[0] != 1 || pJoyDevice[0] == nullptr) return;
    HRESULT hr = pJoyDevice[0]->Acquire();
    if (hr == DI_OK || hr == S_FALSE) pJoyDevice[0]->GetDeviceState(sizeof(DIJOYSTATE2), js);
}

// pool[0] has to hold the loaded sound before Make3DSoundArray fills the rest of the
// FRONT_SOUND_POOL buffers from it.
void FrontLoadPool(IDirectSoundBuffer8** pool, const char* file) {
    LoadWAVE(pool[0], file, lpDSound);
    Make3DSoundArray(pool, lpDSound, FRONT_SOUND_POOL);
}

// Each released entry is set to null, so a partly loaded pool can be passed, and a second call
// finds only nulls and releases nothing.
void FrontReleasePool(IDirectSoundBuffer8** pool, int num) {
    for (int i = 0; i < num; i++) {
        if (pool[i]) {
            pool[i]->Release();
            pool[i] = nullptr;
        }
    }
}

void FrontReleaseTexture(IDirect3DTexture9** tex) {
    if (*tex) {
        (*tex)->Release();
        *tex = nullptr;
    }
}

void FrontPlayLooping(IDirectSoundBuffer8* buffer) {
    if (buffer) buffer->Play(0, 0, DSBPLAY_LOOPING);
}

void FrontStop(IDirectSoundBuffer8* buffer) {
    if (buffer) buffer->Stop();
}

// The viewport covers the whole 1024 by 768 screen.
void FrontSetFullViewport() { SetViewPort(View1p, 0, 0, 1024, 768); }

// The camera looks from eye at the origin with y up; the projection uses pi/3 (60 degrees) of
// vertical view, the 4:3 aspect of 1024/768, and depth from 1 to 1000.
void FrontSetCamera(const D3DXVECTOR3& eye) {
    IDirect3DDevice9* dev = CDirectX9::_CDirectX9_.lpD3DDevice;
    D3DXMATRIX view, proj;
    D3DXVECTOR3 at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    dev->SetTransform(D3DTS_VIEW, &view);
    D3DXMatrixPerspectiveFovLH(&proj, 1.0471976f, 1.3333334f, 1.0f, 1000.0f);
    dev->SetTransform(D3DTS_PROJECTION, &proj);
}

// A white directional light in slot 0 shines along (1, -1, 2) normalised, about (0.41, -0.41,
// 0.82).
void FrontSetLight0(float range) {
    D3DLIGHT9 light;
    std::memset(&light, 0, sizeof(light));
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse.r = 1.0f;
    light.Diffuse.g = 1.0f;
    light.Diffuse.b = 1.0f;
    D3DXVECTOR3 dir(1.0f, -1.0f, 2.0f);
    D3DXVec3Normalize((D3DXVECTOR3*)&light.Direction, &dir);
    light.Range = range;
    IDirect3DDevice9* dev = CDirectX9::_CDirectX9_.lpD3DDevice;
    dev->SetLight(0, &light);
    dev->LightEnable(0, TRUE);
}
