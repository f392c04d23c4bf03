// Rules of the three controllers that a player hears or feels over many frames: how often each
// plays a footstep, how far the computer walks per call and what that costs, and how fast the
// pad turns the camera. One table per controller.
#include "tests/control/fixture.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "compat/sound/dsound.h"
#include "match/match.h"
#include "tools/playscript/runner.h"

namespace {

// A footstep voice that never reports playing and counts how often it is started, so every
// footstep the pool is asked for is counted.
struct CountingVoice : public IDirectSoundBuffer8 {
    int Plays = 0;
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetCurrentPosition(LPDWORD, LPDWORD) override { return DS_OK; }
    HRESULT GetFormat(LPWAVEFORMATEX, DWORD, LPDWORD) override { return DS_OK; }
    HRESULT GetVolume(LPLONG) override { return DS_OK; }
    HRESULT GetPan(LPLONG) override { return DS_OK; }
    HRESULT GetFrequency(LPDWORD) override { return DS_OK; }
    HRESULT GetStatus(LPDWORD s) override {
        *s = 0;
        return DS_OK;
    }
    HRESULT Lock(DWORD, DWORD, LPVOID*, LPDWORD, LPVOID*, LPDWORD, DWORD) override { return DSERR_INVALIDCALL; }
    HRESULT Play(DWORD, DWORD, DWORD) override {
        Plays++;
        return DS_OK;
    }
    HRESULT SetCurrentPosition(DWORD) override { return DS_OK; }
    HRESULT SetFormat(LPCWAVEFORMATEX) override { return DS_OK; }
    HRESULT SetVolume(LONG) override { return DS_OK; }
    HRESULT SetPan(LONG) override { return DS_OK; }
    HRESULT SetFrequency(DWORD) override { return DS_OK; }
    HRESULT Stop() override { return DS_OK; }
    HRESULT Unlock(LPVOID, DWORD, LPVOID, DWORD) override { return DS_OK; }
    HRESULT Restore() override { return DS_OK; }
};

// The character carries part 5 (side s, member k as its holder).
void Carry(_CHARA* c, int s, int k) {
    RestingPart(5, c->Pos)->State = 1;
    Parts[5].Team = s;
    Parts[5].CharaNo = k;
    c->HaveFlag = 1;
    c->HavePartsNo = 5;
}

// Footstep gaps. The controllers' counters live for the whole run, so a row first walks until a
// footstep sounds and then measures the frames between the next ones.
const int NO_STEP = 0;

class ControllerRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetMatchState();
        for (int i = 0; i < SOUND_POOL; i++) {
            saved[i] = lpWalkSound[i];
            lpWalkSound[i] = nullptr;
        }
        lpWalkSound[0] = &voice;
        RockNum = 0;
        srand(11);
    }
    void TearDown() override {
        for (int i = 0; i < SOUND_POOL; i++) lpWalkSound[i] = saved[i];
        TestReleaseAllKeys();
    }

    // Calls the controller frame by frame and gives the gap between two footsteps after the
    // first one, checked again on the gap after it; NO_STEP when 80 frames sound none.
    int FootstepPeriod(const std::function<void()>& frame, const std::string& row) {
        voice.Plays = 0;
        int n = 0;
        while (voice.Plays == 0 && n < 80) {
            frame();
            n++;
        }
        if (voice.Plays == 0) return NO_STEP;
        int gaps[2] = {0, 0};
        for (int g = 0; g < 2; g++) {
            const int before = voice.Plays;
            while (voice.Plays == before && gaps[g] < 80) {
                frame();
                gaps[g]++;
            }
            EXPECT_EQ(voice.Plays, before + 1) << row << ": one footstep per gap";
        }
        EXPECT_EQ(gaps[0], gaps[1]) << row;
        return gaps[0];
    }

    CountingVoice voice;
    IDirectSoundBuffer8* saved[SOUND_POOL] = {};
};

// Keyboard: every 25th walking frame, every 7th dashing frame (also carrying), in the air too.
TEST_F(ControllerRulesTest, KeyboardFootstepPeriod) {
    struct Row {
        const char* name;
        bool dash;
        bool carrying;
        float plusY;
        int period;
    } rows[] = {
        {"walk", false, false, 0.0f, 25},
        {"dash", true, false, 0.0f, 7},
        {"dash while carrying", true, true, 0.0f, 7},
        {"walk while carrying", false, true, 0.0f, 25},
        {"walk in the air", false, false, 0.6f, 25},
    };
    for (const Row& r : rows) {
        ResetMatchState();
        _CHARA* c = &Chara[0][0];
        if (r.carrying) Carry(c, 0, 0);
        auto frame = [&] {
            c->Plus.y = r.plusY;
            if (r.dash)
                KeyCall(0, {VK_UP, VK_CONTROL});
            else
                KeyCall(0, {VK_UP});
        };
        EXPECT_EQ(FootstepPeriod(frame, r.name), r.period) << r.name;
    }
}

// Pad: the same periods, but only on the ground, and no dash while carrying.
TEST_F(ControllerRulesTest, PadFootstepPeriod) {
    struct Row {
        const char* name;
        LONG x, y;
        bool carrying;
        float plusY;
        int period;
    } rows[] = {
        {"walk", 0, -700, false, 0.0f, 25},
        {"dash", 1000, -1000, false, 0.0f, 7},
        {"full stick while carrying", 1000, -1000, true, 0.0f, 25},
        {"walk in the air", 0, -700, false, 0.6f, NO_STEP},
        {"dash in the air", 1000, -1000, false, -0.2f, NO_STEP},
    };
    for (const Row& r : rows) {
        ResetMatchState();  // also detaches the pads
        RunnerPad(0).Clear();
        RunnerPad(0).Plugged = true;
        RunnerAttachPad(0, true);
        _CHARA* c = &Chara[0][0];
        if (r.carrying) Carry(c, 0, 0);
        auto frame = [&] {
            c->Plus.y = r.plusY;
            ScriptedPad& pad = RunnerPad(0);
            pad.Clear();
            pad.SetSticks(r.x, r.y, 0, 0);
            JoyInput(c, nullptr, &Camera[0], 0, 0);
        };
        EXPECT_EQ(FootstepPeriod(frame, r.name), r.period) << r.name;
    }
    RunnerAttachPad(0, false);
}

// Puts side 1's active character into one computer state that keeps walking call after call:
// every goal is far away and nothing moves the character between calls.
void ComputerState(int Mode) {
    _CHARA* c = &Chara[1][0];
    c->Pos = c->Sphere.Pos = D3DXVECTOR3(20.0f, 0.0f, 20.0f);
    _AI* ai = &c->AI;
    ai->Mode = Mode;
    Object[1].BaseState = (Mode == 3) ? 0 : 1;
    ai->BasePos = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    switch (Mode) {
    case 1:  // fetching a resting part far off
        ai->PartsType = 0;
        ai->ObjectPartsNo = 0;
        RestingPart(9, D3DXVECTOR3(-30.0f, 1.0f, -30.0f));
        c->HavePartsNo = 9;
        break;
    case 2:  // carrying a part to a slot far off
        Carry(c, 1, 0);
        ai->PartsType = 0;
        ai->ObjectPartsNo = 0;
        Object[1].Parts[0].Pos = D3DXVECTOR3(-30.0f, 1.0f, -30.0f);
        break;
    case 4:  // running at a side-0 character far off
        ai->AttackCharaNo = 1;
        break;
    default:
        break;
    }
}

// Computer: every 25th frame while walking in the fetch, carry and base states, every 7th while
// running at a character; never in the air.
TEST_F(ControllerRulesTest, ComputerFootstepPeriod) {
    AIWork = 1;
    struct Row {
        const char* name;
        int mode;
        float plusY;
        int period;
    } rows[] = {
        {"fetch", 1, 0.0f, 25},         {"carry", 2, 0.0f, 25},         {"walk to the centre", 3, 0.0f, 25},
        {"run at a character", 4, 0.0f, 7}, {"fetch in the air", 1, 0.4f, NO_STEP}, {"run in the air", 4, -0.1f, NO_STEP},
    };
    for (const Row& r : rows) {
        ResetMatchState();
        AIWork = 1;
        ComputerState(r.mode);
        _CHARA* c = &Chara[1][0];
        auto frame = [&] {
            c->Plus.y = r.plusY;
            AIProc(c, nullptr, &Object[1]);
            ASSERT_EQ(c->AI.Mode, r.mode) << r.name << ": the row must stay in its state";
        };
        EXPECT_EQ(FootstepPeriod(frame, r.name), r.period) << r.name;
    }
}

// Computer: one call's horizontal step is 0.3 in the fetch, carry and base states and 0.6 while
// running at a character (every goal here lies level or one unit higher); the vertical speed is
// left alone. The other tests of the computer see only the direction of the step.
TEST_F(ControllerRulesTest, ComputerStepLength) {
    struct Row {
        const char* name;
        int mode;
        float step;
    } rows[] = {
        {"fetch", 1, 0.3f}, {"carry", 2, 0.3f}, {"walk to the centre", 3, 0.3f}, {"run at a character", 4, 0.6f},
    };
    for (const Row& r : rows) {
        ResetMatchState();
        AIWork = 1;
        ComputerState(r.mode);
        _CHARA* c = &Chara[1][0];
        c->Plus = D3DXVECTOR3(0.0f, 0.25f, 0.0f);
        AIProc(c, nullptr, &Object[1]);
        ASSERT_EQ(c->AI.Mode, r.mode) << r.name;
        EXPECT_NEAR(sqrtf(c->Plus.x * c->Plus.x + c->Plus.z * c->Plus.z), r.step, 1e-3f) << r.name;
        EXPECT_EQ(c->Plus.y, 0.25f) << r.name;
    }
}

// Pad: the camera-minus button turns the camera 2 degrees in every frame it is held, from an
// ordinary yaw too (from 0 any step gives 359).
TEST_F(ControllerRulesTest, PadCameraMinusTurnsTwoPerHeldFrame) {
    RunnerPad(0).Clear();
    RunnerPad(0).Plugged = true;
    RunnerAttachPad(0, true);
    Camera[0].Degree_Y = 100;
    const int32_t expect[] = {98, 96, 94};
    for (int32_t e : expect) {
        ScriptedPad& pad = RunnerPad(0);
        pad.Clear();
        pad.SetButton(JoyAct.CameraMinus, true);
        JoyInput(&Chara[0][0], nullptr, &Camera[0], 0, 0);
        EXPECT_EQ(Camera[0].Degree_Y, e);
    }
    RunnerAttachPad(0, false);
}

// Computer: each walking call costs StaminaMinus, running at a character too (no dash surcharge),
// in the air too; calls that only decide, search or put down cost nothing.
TEST_F(ControllerRulesTest, ComputerStaminaPerCall) {
    struct Row {
        const char* name;
        std::function<void()> setup;
        float minus;
        float cost;
    } rows[] = {
        {"fetch walk", [] { ComputerState(1); }, 0.3f, 0.3f},
        {"carry walk", [] { ComputerState(2); }, 0.3f, 0.3f},
        {"walk to the centre", [] { ComputerState(3); }, 0.3f, 0.3f},
        {"run at a character", [] { ComputerState(4); }, 0.3f, 0.3f},
        {"run with a halved cost", [] { ComputerState(4); }, 0.15f, 0.15f},
        {"walk in the air", [] { ComputerState(1); Chara[1][0].Plus.y = 0.5f; }, 0.3f, 0.3f},
        {"search without a target part",
         [] {
             ComputerState(1);
             Chara[1][0].HavePartsNo = -999;
         },
         0.3f, 0.0f},
        {"put down at the slot",
         [] {
             ComputerState(2);
             Object[1].Parts[0].Pos = Chara[1][0].Pos + D3DXVECTOR3(1.0f, 0.0f, 0.0f);
         },
         0.3f, 0.0f},
    };
    for (const Row& r : rows) {
        ResetMatchState();
        AIWork = 1;
        r.setup();
        _CHARA* c = &Chara[1][0];
        c->StaminaMinus = r.minus;
        c->StaminaGaze = 100.0f;
        AIProc(c, nullptr, &Object[1]);
        EXPECT_FLOAT_EQ(c->StaminaGaze, 100.0f - r.cost) << r.name;
    }

    // A decision that leaves the computer standing costs nothing either.
    bool decided = false;
    for (unsigned seed = 1; seed < 1000 && !decided; seed++) {
        srand(seed);
        const int draw = rand() % 10;
        if (draw != 0 && draw != 9) continue;
        ResetMatchState();
        AIWork = 1;
        Object[1].BaseState = 1;
        _CHARA* c = &Chara[1][0];
        c->StaminaGaze = 100.0f;
        srand(seed);
        AIProc(c, nullptr, &Object[1]);
        EXPECT_EQ(c->AI.Mode, 0);
        EXPECT_EQ(c->StaminaGaze, 100.0f) << "standing decision";
        decided = true;
    }
    EXPECT_TRUE(decided) << "no seed gives a standing decision";
}

}  // namespace
