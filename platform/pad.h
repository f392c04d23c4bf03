// Game pads: up to two, pad 0 for side 0 and pad 1 for side 1.
// Reading a pad in a frame: clear a DIJOYSTATE2, Acquire the pad; on DI_OK or S_FALSE read it with
// GetDeviceState(sizeof(DIJOYSTATE2), &state); any other result means no reading this frame.
#pragma once

#include "compat/input/dinput.h"
#include "compat/win/win32.h"

// Pads set up completely so far.
extern int32_t PadNo;
// Kept between calls of EnumJoysticksCallback: pads taken so far, usable pads seen in this enumeration.
extern int32_t UsedPadNo;
extern int32_t NowPadNo;
// Buttons each pad reports in its capabilities, recorded when the pad is taken; 0 for no pad.
extern int32_t PadButtons[2];

// Sets up pad No (0 or 1): S_OK when it is ready, E_FAIL otherwise.
HRESULT InitDinput(HWND hWnd, int32_t No);
BOOL CALLBACK EnumJoysticksCallback(const DIDEVICEINSTANCEA* pdidInstance, VOID* pContext);
BOOL CALLBACK EnumObjectsCallback(const DIDEVICEOBJECTINSTANCEA* pdidoi, VOID* pContext);
