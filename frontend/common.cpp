// Helpers shared by the front-end screens.
#include "frontend/internal.h"

#include "platform/directx9.h"

void FrontReadPad0(DIJOYSTATE2* js) {
    std::memset(js, 0, sizeof(DIJOYSTATE2));
    if (JoyWork[0] != 1 || pJoyDevice[0] == nullptr) return;
    HRESULT hr = pJoyDevice[0]->Acquire();
    if (hr == DI_OK || hr == S_FALSE) pJoyDevice[0]->GetDeviceState(sizeof(DIJOYSTATE2), js);
}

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

void FrontSetFullViewport() { SetViewPort(View1p, 0, 0, 1024, 768); }
