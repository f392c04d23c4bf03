#include "tools/playscript/runner.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "compat/sound/dsound.h"
#include "compat/testing/testing.h"
#include "frontend/frontend.h"
#include "match/match.h"
#include "platform/directx9.h"
#include "platform/sound.h"
#include "assets/assets.h"
#include "scene/scene.h"
#include "tools/playscript/holder_scope.h"

std::function<void(int32_t Frame)> RunnerAfterFrame;

namespace {

ScriptedPad Pads[2];
bool Drawing = false;
bool DeviceReady = false;
int32_t FrameNo = 0;

// The window and device are kept for the process, as the program keeps them: the scope is made once
// and never ended (the process's end takes them).
HolderScope& Holder() {
    static HolderScope* scope = new HolderScope;
    return *scope;
}

bool OpenDevice() {
    // Kept for the process, unless the holder was released since (a test starting afresh).
    if (DeviceReady && CDirectX9::_CDirectX9_.lpD3DDevice != nullptr) return true;
    DeviceReady = false;
    if (!Holder().Open()) return false;
    // The pad buttons as the title's first visit assigns them.
    CopyButtonsToJoyAct();
    DeviceReady = true;
    return true;
}

void LoadSounds() {
    if (!lpDSound) {
        DirectSoundCreate8(nullptr, &lpDSound, nullptr);
        if (!lpDSound) return;
        lpDSound->SetCooperativeLevel(Holder().Window(), DSSCL_PRIORITY);
    }
    if (!lpWalkSound[0]) {
        LoadWAVE(lpWalkSound[0], ".\\Data\\Sound\\puni.wav", lpDSound);
        Make3DSoundArray(lpWalkSound, lpDSound, SOUND_POOL);
    }
    if (!lpJump[0]) {
        LoadWAVE(lpJump[0], ".\\Data\\Sound\\bui.wav", lpDSound);
        Make3DSoundArray(lpJump, lpDSound, SOUND_POOL);
    }
    if (!lpCountDown[0]) LoadWAVE(lpCountDown[0], ".\\Data\\Sound\\b_009.wav", lpDSound);
    if (!lpResult) LoadWAVE(lpResult, ".\\Data\\Sound\\r01.wav", lpDSound);
}

}  // namespace

void ScriptedPad::Clear() { memset(&State, 0, sizeof(State)); }

HRESULT ScriptedPad::Acquire() {
    AcquireCalls++;
    return Plugged ? S_OK : (HRESULT)0x8007001Eu;  // input lost
}

HRESULT ScriptedPad::GetDeviceState(DWORD cbData, LPVOID lpvData) {
    if (!Plugged || cbData != sizeof(DIJOYSTATE2) || !lpvData) return E_FAIL;
    memcpy(lpvData, &State, sizeof(State));
    return S_OK;
}

ScriptedPad& RunnerPad(int s) { return Pads[s & 1]; }

void RunnerAttachPad(int s, bool attached) {
    pJoyDevice[s] = attached ? &Pads[s] : nullptr;
    JoyWork[s] = attached ? 1 : 0;
}

bool RunnerSetUp(const RunnerOptions& Options) {
    if (!OpenDevice()) return false;
    if (Options.Sound) LoadSounds();
    AIWork = Options.AI;
    Drawing = Options.Draw;
    if (Drawing) {
        // The scene's frame gate reads the injected clock; every frame moves it on by 16 ms.
        TestSetClock((DWORD)PrevTime + 1000);
    }
    // Loading and set-up report a missing file with a message box (captured in test mode).
    size_t boxes = TestMessageBoxes().size();
    LoadThings();
    MatchSeedForTesting(Options.Seed);
    Initialize();
    FrameNo = 0;
    return TestMessageBoxes().size() == boxes && GameMode == 0;
}

void RunnerTearDown() {
    ReleaseThings();
    for (int s = 0; s < 2; s++) {
        if (pJoyDevice[s] == &Pads[s]) RunnerAttachPad(s, false);
    }
}

void RunnerFrame() {
    if (Drawing) {
        TestAdvanceClock(16);
        GameMain();
        FrameNo++;
        if (RunnerAfterFrame) RunnerAfterFrame(FrameNo);
        return;
    }
    // The match scene's own frame, less its gate and its drawing.
    AdvanceMatchFrame();
    FrameNo++;
    if (RunnerAfterFrame) RunnerAfterFrame(FrameNo);
}

int32_t RunnerFrameNo() { return FrameNo; }

int32_t FilledSlots(const _OBJECT* o) {
    int32_t n = 0;
    for (int32_t i = 0; i < o->PartsNum && i < OBJECT_PARTS_MAX; i++)
        if (o->SetParts[i].SetFlag) n++;
    return n;
}

std::string RunnerStateLine() {
    char buf[512];
    int len = snprintf(buf, sizeof(buf), "frame %d mode %d win %d filled %d/%d %d/%d base %d %d turn %d %d", FrameNo,
                       GameMode, WinTeam, FilledSlots(&Object[0]), Object[0].PartsNum, FilledSlots(&Object[1]),
                       Object[1].PartsNum, Object[0].BaseState, Object[1].BaseState, TurnCnt[0], TurnCnt[1]);
    std::string line(buf, len > 0 ? (size_t)len : 0);
    for (int32_t s = 0; s < 2; s++) {
        for (int32_t m = 0; m < 3; m++) {
            const D3DXVECTOR3& p = Chara[s][m].Pos;
            snprintf(buf, sizeof(buf), " c%d%d %.2f,%.2f,%.2f", s, m, p.x, p.y, p.z);
            line += buf;
        }
    }
    return line;
}
