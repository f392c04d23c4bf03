// Headless match runner: sets a match up on the real stand-in (hidden window, device, the match
// assets from the build tree's Data/) and runs its frames without drawing, the way the match
// scene runs them. Tests, benchmarks and the playscript tool share it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/game.h"
#include "compat/input/dinput.h"

// A game pad whose state is set by the caller. Acquire fails while it is "unplugged".
class ScriptedPad : public IDirectInputDevice8A {
public:
    DIJOYSTATE2 State{};
    bool Plugged = true;
    int AcquireCalls = 0;

    void SetSticks(LONG x, LONG y, LONG z, LONG rz) { State.lX = x; State.lY = y; State.lZ = z; State.lRz = rz; }
    void SetButton(int b, bool down) { State.rgbButtons[b] = down ? 0x80 : 0; }
    void Clear();

    HRESULT QueryInterface(REFIID, void**) override { return E_FAIL; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetCapabilities(LPDIDEVCAPS) override { return E_FAIL; }
    HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA, LPVOID, DWORD) override { return E_FAIL; }
    HRESULT GetProperty(REFGUID, LPDIPROPHEADER) override { return E_FAIL; }
    HRESULT SetProperty(REFGUID, LPCDIPROPHEADER) override { return S_OK; }
    HRESULT Acquire() override;
    HRESULT Unacquire() override { return S_OK; }
    HRESULT GetDeviceState(DWORD cbData, LPVOID lpvData) override;
    HRESULT SetDataFormat(LPCDIDATAFORMAT) override { return S_OK; }
    HRESULT SetCooperativeLevel(HWND, DWORD) override { return S_OK; }
    HRESULT Poll() override { return S_OK; }
};

// The two scripted pads; Attach puts pad s in pJoyDevice[s] and sets JoyWork[s].
ScriptedPad& RunnerPad(int s);
void RunnerAttachPad(int s, bool attached);

struct RunnerOptions {
    unsigned Seed = 1;
    int32_t AI = 1;      // AIWork: 1 = side 1 is the computer's
    bool Sound = false;  // load the match's sounds (count-down, footsteps, jump, result music)
    bool Draw = false;   // run each frame through the match scene's GameMain, drawing every view
};

// Opens the hidden window and the device (once per process), loads the match assets and sets the
// match up with the random generator seeded by Options.Seed. False when any of it fails or a
// file is missing (a message box was shown; they are captured in test mode).
bool RunnerSetUp(const RunnerOptions& Options);
// Releases what RunnerSetUp loaded for the match (the window and device stay for the process).
void RunnerTearDown();

// One match frame as the match scene runs it, without drawing: the scene's AdvanceMatchFrame (the
// six animation clocks and models advanced, then the match step). With Draw set, the frame is
// GameMain itself, the clock moved on by 16 ms first so the frame gate passes. Frames are counted
// from 1.
void RunnerFrame();
int32_t RunnerFrameNo();

// Called after every frame with its number (scene and program runs hook drawing or captures here).
extern std::function<void(int32_t Frame)> RunnerAfterFrame;

// frame, GameMode, WinTeam, each side's filled slots / slots and base state, active members and
// the positions of all six characters.
std::string RunnerStateLine();
// Number of filled slots of a blueprint.
int32_t FilledSlots(const _OBJECT* o);
