// Game pads: finding up to two controllers and setting them up for reading every frame.
#include "platform/pad.h"

#include "app/game.h"

int32_t PadNo = 0;
int32_t UsedPadNo = 0;
int32_t NowPadNo = 0;
int32_t PadButtons[2] = {0, 0};

namespace {

// The pad that the running InitDinput call sets up; the object callback gets no context.
int32_t SetupPadNo = 0;

}  // namespace

HRESULT InitDinput(HWND hWnd, int32_t No) {
    if (!pDinput || No < 0 || No > 1) return E_FAIL;
    if (FAILED(pDinput->EnumDevices(DI8DEVCLASS_GAMECTRL, EnumJoysticksCallback, nullptr, DIEDFL_ATTACHEDONLY)))
        return E_FAIL;
    IDirectInputDevice8A* pad = pJoyDevice[No];
    if (!pad) return E_FAIL;
    if (FAILED(pad->SetDataFormat(&c_dfDIJoystick2))) return E_FAIL;
    // Read even while another window has the focus; other programs may read the pad too.
    if (FAILED(pad->SetCooperativeLevel(hWnd, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND))) return E_FAIL;
    SetupPadNo = No;
    if (FAILED(pad->EnumObjects(EnumObjectsCallback, nullptr, DIDFT_ALL))) return E_FAIL;
    pad->Acquire();
    PadNo++;
    return S_OK;
}

BOOL CALLBACK EnumJoysticksCallback(const DIDEVICEINSTANCEA* pdidInstance, VOID*) {
    IDirectInputDevice8A* device = nullptr;
    if (FAILED(pDinput->CreateDevice(pdidInstance->guidInstance, &device, nullptr)) || !device)
        return DIENUM_CONTINUE;

    DIDEVCAPS caps;
    std::memset(&caps, 0, sizeof(caps));
    caps.dwSize = sizeof(DIDEVCAPS);
    if (FAILED(device->GetCapabilities(&caps))) {
        device->Release();
        return DIENUM_CONTINUE;
    }

    NowPadNo++;
    if (NowPadNo <= UsedPadNo) {
        // An earlier call took this controller.
        device->Release();
        return DIENUM_CONTINUE;
    }
    // Only two pad slots exist: a controller beyond them is never taken.
    if (NowPadNo > 2) {
        device->Release();
        return DIENUM_STOP;
    }
    UsedPadNo = NowPadNo;
    NowPadNo = 0;
    pJoyDevice[UsedPadNo - 1] = device;
    PadButtons[UsedPadNo - 1] = (int32_t)caps.dwButtons;
    return DIENUM_STOP;
}

BOOL CALLBACK EnumObjectsCallback(const DIDEVICEOBJECTINSTANCEA* pdidoi, VOID*) {
    if (!(pdidoi->dwType & DIDFT_AXIS)) return DIENUM_CONTINUE;

    DIPROPRANGE diprg;
    diprg.diph.dwSize = sizeof(DIPROPRANGE);
    diprg.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    diprg.diph.dwHow = DIPH_BYID;
    diprg.diph.dwObj = pdidoi->dwType;
    diprg.lMin = -1000;
    diprg.lMax = +1000;
    if (FAILED(pJoyDevice[SetupPadNo]->SetProperty(DIPROP_RANGE, &diprg.diph))) return DIENUM_STOP;
    return DIENUM_CONTINUE;
}
