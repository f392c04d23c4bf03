// Computer opponent: side 1's active character builds, sets its base and now and then charges.
#include <cmath>
#include <cstdlib>

#include "app/game.h"
#include "compat/d3dx/d3dx9.h"
#include "control/control.h"
#include "control/control_internal.h"
#include "match/match.h"
#include "platform/sound.h"

namespace {

// Footstep counters of the fetch, carry, base and attack states.
int32_t FetchCnt = 0;
int32_t CarryCnt = 0;
int32_t BaseCnt = 0;
int32_t AttackCnt = 0;

// One step toward Goal at Speed: velocity in x and z, stamina, heading, footsteps.
void WalkTo(_CHARA* c, D3DXVECTOR3 Goal, float Speed, int32_t* Cnt) {
    D3DXVECTOR3 d = Goal - c->Pos;
    D3DXVec3Normalize(&d, &d);
    d *= Speed;
    c->Plus.x = d.x;
    c->Plus.z = d.z;
    c->StaminaGaze -= c->StaminaMinus;
    c->Degree_Y = GetDegree(c->Pos, Goal);
    if (c->Degree_Y < 0)
        c->Degree_Y += 360;
    else if (c->Degree_Y > 360)
        c->Degree_Y -= 360;
    if (c->Plus.y == 0.0f) FootStep(c, Cnt);
}

// Puts the carried part down and goes back to deciding, with a fresh fetch.
void PutDownAndDecide(_CHARA* TmpChara) {
    _AI* ai = &TmpChara->AI;
    PutParts(TmpChara);
    ai->PartsType = -999;
    TmpChara->HavePartsNo = -999;
    ai->Mode = 0;
    TmpChara->TouchPartsNo = -999;
    ai->JumpFlag = 0;
}

}  // namespace

void AIProc(_CHARA* TmpChara, CD3DXObject* CharaSkin, _OBJECT* TmpObject) {
    (void)CharaSkin;
    _AI* ai = &TmpChara->AI;
    TmpChara->DashFlag = 0;

    // State 0: decide.
    if (ai->Mode == 0) {
        int32_t r = rand() % 10;
        if (r >= 1 && r <= 7)
            ai->Mode = 1;
        else if (r == 8)
            ai->Mode = 4;
        if (TmpObject->BaseState == 0) {
            ai->Mode = 3;
            ai->BasePos = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        }
    }

    // State 1: fetch a resting part of the kind the first open slot needs.
    if (ai->Mode == 1) {
        if (ai->PartsType < 0) {
            for (int32_t i = 0; i < TmpObject->PartsNum; i++) {
                if (!TmpObject->SetParts[i].SetFlag) {
                    ai->PartsType = TmpObject->Parts[i].Type;
                    ai->ObjectPartsNo = i;
                    break;
                }
            }
        }
        if (TmpChara->HavePartsNo < 0) {
            for (int32_t i = 0; i < PARTS_MAX; i++) {
                if (Parts[i].CharaNo < 0 && Parts[i].Type == ai->PartsType && Parts[i].State == 2 &&
                    Parts[i].SkillFlag != 1) {
                    TmpChara->HavePartsNo = i;
                    break;
                }
            }
            return;
        }
        if (TmpChara->HavePartsNo >= PARTS_MAX || Parts[TmpChara->HavePartsNo].State != 2) {
            TmpChara->HavePartsNo = -999;
            return;
        }
        _PARTS* target = &Parts[TmpChara->HavePartsNo];
        if (Collision(&TmpChara->Sphere, &target->Sphere)) {
            TmpChara->TouchPartsNo = TmpChara->HavePartsNo;
            TakeParts(TmpChara, 1);
            if (TmpChara->HaveFlag == 1) {
                ai->Mode = 2;
                // A new carry gets its own jump, also after a carry that a hit ended.
                ai->JumpFlag = 0;
                return;
            }
        } else {
            WalkTo(TmpChara, target->Pos, 0.3f, &FetchCnt);
            TmpChara->MotionNo = TmpChara->MotionWalk;
        }
    }

    // State 2: carry the part to its slot and put it down there.
    if (ai->Mode == 2) {
        if (ai->ObjectPartsNo < 0 || ai->ObjectPartsNo >= OBJECT_PARTS_MAX) {
            // No slot to serve (the blueprint was full when the part was chosen): put it down.
            PutDownAndDecide(TmpChara);
            return;
        }
        D3DXVECTOR3 e = TmpObject->Parts[ai->ObjectPartsNo].Pos;
        float dx = TmpChara->Pos.x - e.x;
        float dz = TmpChara->Pos.z - e.z;
        if (sqrtf(dx * dx + dz * dz) < 5.0f) {
            if (fabsf(TmpChara->Pos.y - e.y) < 2.0f) {
                PutDownAndDecide(TmpChara);
                return;
            }
            if (ai->JumpFlag == 0) {
                TmpChara->Plus.y += 1.0f;
                ai->JumpFlag = 1;
            }
        }
        WalkTo(TmpChara, e, 0.3f, &CarryCnt);
        TmpChara->MotionNo = TmpChara->MotionHaveWalk;
    }

    // State 3: walk to the centre and set the base there. When a teammate has placed the base
    // meanwhile, decide anew instead of standing (or placing it a second time).
    if (ai->Mode == 3) {
        if (TmpObject->BaseState != 0) {
            ai->Mode = 0;
            return;
        }
        WalkTo(TmpChara, ai->BasePos, 0.3f, &BaseCnt);
        TmpChara->MotionNo = TmpChara->MotionWalk;
        D3DXVECTOR3 d = TmpChara->Pos - ai->BasePos;
        if (D3DXVec3Length(&d) < 3.0f) {
            SetBase(TmpChara, 1);
            ai->Mode = 0;
        }
    }

    // State 4: run at a character of side 0 and knock over the first one touched.
    if (ai->Mode == 4) {
        if (ai->AttackCharaNo < 0 || ai->AttackCharaNo > 2) ai->AttackCharaNo = rand() % 3;
        TmpChara->DashFlag = 1;
        WalkTo(TmpChara, Chara[0][ai->AttackCharaNo].Pos, 0.6f, &AttackCnt);
        TmpChara->MotionNo = TmpChara->MotionDash;
        for (int32_t k = 0; k < 3; k++) {
            if (Collision(&TmpChara->Sphere, &Chara[0][k].Sphere)) {
                Attack(TmpChara, &Chara[0][k]);
                ai->Mode = 0;
                ai->AttackCharaNo = -999;
                return;
            }
        }
    }
}
