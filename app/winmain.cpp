// The program entry: opens the window and the three devices, loads the sounds every scene shares,
// runs the scene loop from the title, and shuts everything down in order.
#include "app/winmain.h"

#include <cstdio>

#include "compat/input/dinput.h"
#include "compat/sound/dsound.h"
#include "frontend/frontend.h"
#include "platform/directx9.h"
#include "platform/pad.h"
#include "platform/sound.h"
#include "assets/assets.h"

IDirectSoundBuffer* lpSPrimary = nullptr;
int32_t SaveVolume = 0;
int32_t SavePan = 0;

namespace {

const char kClassName[] = "Brickmoor";

void ReleaseBuffer(IDirectSoundBuffer8** slot) {
    if (*slot) {
        (*slot)->Release();
        *slot = nullptr;
    }
}

// Ends whatever scene still holds resources, then releases the devices, each once and only when it
// exists. Safe after a start-up that stopped early: nothing it finds missing is touched.
void ShutDown(HMODULE module) {
    if (!TitleReleased) TitleEnd();
    if (!OptionReleased) OptionEnd();
    if (!ConfigReleased) ConfigEnd();
    if (!GameReleased) ReleaseThings();
    // The pads go before the DirectInput object that made them.
    for (int i = 0; i < 2; i++) {
        if (pJoyDevice[i]) {
            pJoyDevice[i]->Release();
            pJoyDevice[i] = nullptr;
        }
    }
    if (pDinput) {
        pDinput->Release();
        pDinput = nullptr;
    }
    for (int v = 0; v < SOUND_POOL; v++) {
        ReleaseBuffer(&lpWalkSound[v]);
        ReleaseBuffer(&lpPutUp[v]);
        ReleaseBuffer(&lpPutDown[v]);
        ReleaseBuffer(&lpDockingParts[v]);
        ReleaseBuffer(&lpCorrect[v]);
        ReleaseBuffer(&lpJump[v]);
    }
    ReleaseBuffer(&lpOptionSound);
    ReleaseBuffer(&lpSBGM);
    ReleaseBuffer(&lpCountDown[0]);
    ReleaseBuffer(&lpCountDown[1]);
    ReleaseBuffer(&lpResult);
    if (lpSPrimary) {
        lpSPrimary->SetVolume(SaveVolume);
        lpSPrimary->SetPan(SavePan);
        lpSPrimary->Release();
        lpSPrimary = nullptr;
    }
    if (lpDSound) {
        lpDSound->Release();
        lpDSound = nullptr;
    }
    CDirectX9::_CDirectX9_.Release();
    UnregisterClassA(kClassName, module);
}

void LoadPool(IDirectSoundBuffer8** pool, const char* file) {
    LoadWAVE(pool[0], file, lpDSound);
    Make3DSoundArray(pool, lpDSound, SOUND_POOL);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    HMODULE module = GetModuleHandleA(nullptr);
    WNDCLASSEXA wc = {sizeof(WNDCLASSEXA), CS_CLASSDC, MsgProc, 0, 0, module, nullptr, nullptr, nullptr, nullptr,
                      kClassName, nullptr};
    RegisterClassExA(&wc);
    HWND hWnd = CreateWindowExA(0, kClassName, "Brickmoor", WS_OVERLAPPEDWINDOW, 150, 10, 1024, 768,
                                GetDesktopWindow(), nullptr, module, nullptr);

    // Without a device the holder has shown its message; nothing else exists yet. A failed start is not
    // reported as success: it ends with a failure status, after cleaning up what it made.
    if (!CDirectX9::_CDirectX9_.InitD3DGraphics(hWnd)) {
        ShutDown(module);
        return E_FAIL;
    }

    // Without DirectInput: a line on stderr, then the same clean-up and failure status.
    if (FAILED(DirectInput8Create(module, DIRECTINPUT_VERSION, IID_IDirectInput8A, (void**)&pDinput, nullptr))) {
        std::fprintf(stderr, "Brickmoor: DirectInput could not be created.\n");
        ShutDown(module);
        return E_FAIL;
    }
    for (int no = 0; no < 2; no++) JoyWork[no] = SUCCEEDED(InitDinput(hWnd, no)) ? 1 : 0;
    if (JoyWork[0] == 0 && JoyWork[1] == 0) AIWork = 1;

    DirectSoundCreate8(nullptr, &lpDSound, nullptr);
    if (lpDSound) lpDSound->SetCooperativeLevel(hWnd, DSSCL_PRIORITY);

    DSBUFFERDESC desc;
    std::memset(&desc, 0, sizeof(desc));
    desc.dwSize = 36;
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN;
    desc.dwBufferBytes = 0;
    desc.lpwfxFormat = nullptr;
    if (lpDSound) lpDSound->CreateSoundBuffer(&desc, &lpSPrimary, nullptr);
    WAVEFORMATEX wfx;
    std::memset(&wfx, 0, sizeof(wfx));
    wfx.wFormatTag = WAVE_FORMAT_PCM;
    wfx.nChannels = 2;
    wfx.nSamplesPerSec = 44100;
    wfx.wBitsPerSample = 16;
    wfx.nBlockAlign = 4;
    wfx.nAvgBytesPerSec = wfx.nSamplesPerSec * wfx.nBlockAlign;
    wfx.cbSize = 0;
    if (lpSPrimary) lpSPrimary->SetFormat(&wfx);

    LoadPool(lpWalkSound, ".\\Data\\Sound\\puni.wav");
    LoadPool(lpPutUp, ".\\Data\\Sound\\poi2.wav");
    LoadPool(lpPutDown, ".\\Data\\Sound\\poi2re.wav");
    LoadPool(lpDockingParts, ".\\Data\\Sound\\bupyo2.wav");
    LoadPool(lpCorrect, ".\\Data\\Sound\\seikai.wav");
    LoadPool(lpJump, ".\\Data\\Sound\\bui.wav");
    LoadWAVE(lpCountDown[0], ".\\Data\\Sound\\b_009.wav", lpDSound);
    LoadWAVE(lpCountDown[1], ".\\Data\\Sound\\ok1a.wav", lpDSound);
    LoadWAVE(lpResult, ".\\Data\\Sound\\r01.wav", lpDSound);
    LoadWAVE(lpOptionSound, ".\\Data\\Sound\\notennki2.wav", lpDSound);

    if (lpSPrimary) {
        lpSPrimary->GetVolume(&SaveVolume);
        lpSPrimary->GetPan(&SavePan);
    }

    pp = TitleInit;
    ShowWindow(hWnd, SW_SHOWDEFAULT);
    UpdateWindow(hWnd);
    timeBeginPeriod(1);
    RunSceneLoop();
    timeEndPeriod(1);
    ShutDown(module);
    // A run that ended because a blueprint could not be read is a failed run, reported like a failed
    // start once everything is shut down.
    return DataErrorFlag ? E_FAIL : 0;
}
