// Match state for controller and step tests: a quiet match in play, no models, no pads.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "app/game.h"
#include "compat/testing/testing.h"
#include "control/control.h"

// Releases held keys first, then zeroes the global match arrays and rebuilds them. -999 marks no
// part, no character or no position throughout.
inline void ResetMatchState() {
    TestReleaseAllKeys();
    memset(Chara, 0, sizeof(Chara));
    memset(Parts, 0, sizeof(Parts));
    memset(Object, 0, sizeof(Object));
    memset(Skill, 0, sizeof(Skill));
    memset(KeyPush, 0, sizeof(KeyPush));
    memset(Camera, 0, sizeof(Camera));
    // The carry motions are mirrored: side 0 stands with 4 and walks with 5, and side 1 the other
    // way round.
    const uint8_t haveStand[2] = {4, 5}, haveWalk[2] = {5, 4};
    for (int s = 0; s < 2; s++) {
        for (int m = 0; m < 3; m++) {
            _CHARA* c = &Chara[s][m];
            // Every character gets stamina 120 of 120, a cost of 0.3 and a regain of m + 1, so
            // members 0, 1 and 2 regain 1, 2 and 3.
            c->StaminaGaze = c->StaminaMax = 120.0f;
            c->StaminaPlus = (float)(m + 1);
            c->StaminaMinus = 0.3f;
            c->HavePartsNo = c->TouchPartsNo = -999;
            D3DXMatrixIdentity(&c->RotMatrix);
            D3DXMatrixIdentity(&c->Matrix);
            c->AI.PartsType = c->AI.ObjectPartsNo = c->AI.AttackCharaNo = -999;
            c->AI.BasePos = D3DXVECTOR3(-999.0f, -999.0f, -999.0f);
            c->MotionWalk = 0;
            c->MotionThrow = 1;
            c->MotionDash = 2;
            c->MotionTake = 3;
            c->MotionHaveStand = haveStand[s];
            c->MotionHaveWalk = haveWalk[s];
            c->MotionStand = 6;
            c->MotionDown = 7;
            c->MotionBlow = 8;
            c->MotionAttack = 9;
            c->MotionNo = 6;
            c->MotionSpeed = 0.02f;
            c->Sphere.Radius = 1.0f;
            // spread out along x, far from each other
            c->Pos = D3DXVECTOR3(-40.0f + 15.0f * (3 * s + m), 0.0f, -40.0f);
            c->Sphere.Pos = c->Pos;
        }
    }
    // Each part knows its own index, has no holder and is parked at the -999 position.
    for (int i = 0; i < PARTS_MAX; i++) {
        Parts[i].CharaNo = -999;
        Parts[i].MyNo = i;
        Parts[i].Sphere.Radius = 1.0f;
        Parts[i].Pos = D3DXVECTOR3(-999.0f, -999.0f, -999.0f);
        Parts[i].Sphere.Pos = Parts[i].Pos;
    }
    for (int s = 0; s < 2; s++) {
        // one open slot each, so nothing is decided unless a test wants it
        Object[s].PartsNum = 1;
        Object[s].SetParts[0].PartsNo = -999;
        Object[s].BasePos = D3DXVECTOR3(-999.0f, -999.0f, -999.0f);
        D3DXMatrixIdentity(&Object[s].BaseMatrix);
        Skill[s].Object.BasePos = D3DXVECTOR3(-999.0f, -999.0f, -999.0f);
    }
    // The match tests read GameMode 1 as play, 2 as decided and 3 as paused.
    GameMode = 1;
    WinTeam = -999;
    TurnCnt[0] = TurnCnt[1] = 0;
    JoyWork[0] = JoyWork[1] = 0;
    // Both pads are detached: JoyWork is 0 and there is no device.
    pJoyDevice[0] = pJoyDevice[1] = nullptr;
    AIWork = 0;
    StartCountDown = CountDownCnt = 0;
    Mode3Cursor = 0;
    pp = nullptr;
    GoToFlag = 0;
    // Pad tests press buttons through these numbers, for example JoyAct.CameraMinus.
    JoyAct.Take = 1;
    JoyAct.Base = 7;
    JoyAct.Jump = 2;
    JoyAct.CameraPlus = 4;
    JoyAct.CameraMinus = 5;
    JoyAct.CameraBack = 6;
    JoyAct.Attack = 3;
    JoyAct.Pause = 8;
    JoyAct.Change = 0;
}

// A resting part of kind Type at Pos.
inline _PARTS* RestingPart(int i, D3DXVECTOR3 Pos, int Type = 0) {
    // State 2 is a part at rest, where the tests use 1 for held and 3 for put down. Only state,
    // kind, position and holder are set; fields such as Team and Throw keep their old values.
    _PARTS* p = &Parts[i];
    p->State = 2;
    p->Type = Type;
    p->Pos = p->Sphere.Pos = Pos;
    p->CharaNo = -999;
    return p;
}

// Holds the given keys for one KeyInput call on side s's active character.
class KeyFrame {
public:
    // Presses the keys for the object's lifetime and releases only these keys when it goes out of
    // scope.
    explicit KeyFrame(std::initializer_list<int> keys) : keys_(keys) {
        for (int k : keys_) TestSetKey(k, true);
    }
    ~KeyFrame() {
        for (int k : keys_) TestSetKey(k, false);
    }

private:
    std::vector<int> keys_;
};

// Drives the active character, Chara[s][TurnCnt[s]], with camera s and no model, with the keys
// held for this one call only.
inline void KeyCall(int s, std::initializer_list<int> keys) {
    KeyFrame held(keys);
    KeyInput(&Chara[s][TurnCnt[s]], nullptr, &Camera[s], s);
}
