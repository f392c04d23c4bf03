// Pieces shared by the keyboard, pad and computer controllers.
#include "control/control_internal.h"

#include "compat/d3dx/d3dx9.h"
#include "match/match.h"
#include "platform/model.h"
#include "platform/sound.h"

// Rewinds the attack motion, starts the attack and scatters the debris points anew.
void StartAttack(_CHARA* TmpChara, CD3DXObject* CharaSkin) {
    // The attack starts even when the model has no animation controller; only the rewind is
    // skipped. RockNum is zeroed before ScatterRock lays out the debris again.
    if (CharaSkin && CharaSkin->lpAnimController)
        CharaSkin->lpAnimController->SetTrackPosition(TmpChara->MotionAttack, 0.0);
    TmpChara->AttackFlag = 1;
    RockNum = 0;
    ScatterRock();
}

// A held part at Throw.State 0 is raised only when MayRaise allows it, which sets HaveFlag 2; a
// part already raised gets ThrowFlag 2 instead.
void RaiseOrThrow(_CHARA* TmpChara, _PARTS* held, _KEYPUSH* kp, bool MayRaise) {
    if (held->Throw.State == 0) {
        if (MayRaise) {
            held->Throw.State = 1;
            TmpChara->HaveFlag = 2;
            TmpChara->ThrowFlag = 1;
            kp->ThrowPush = 1;
        }
    } else {
        TmpChara->ThrowFlag = 2;
    }
}

// The PausePush latch makes this edge-triggered: holding the key enters GameMode 3 once, until it
// is released.
void PauseControl(bool Down, _KEYPUSH* kp) {
    if (Down) {
        if (kp->PausePush == 0) {
            GameMode = 3;
            kp->PausePush = 1;
        }
    } else {
        kp->PausePush = 0;
    }
}

// TurnCnt cycles 0, 1, 2, 0. It never switches while a part is raised (HaveFlag 2).
void ChangeControl(bool Down, _CHARA* TmpChara, _KEYPUSH* kp, int32_t E_OR_F) {
    if (Down) {
        if (kp->ChangePush == 0 && TmpChara->HaveFlag != 2) {
            TurnCnt[E_OR_F]++;
            if (TurnCnt[E_OR_F] > 2) TurnCnt[E_OR_F] = 0;
            kp->ChangePush = 1;
        }
    } else {
        kp->ChangePush = 0;
    }
}

void CameraControl(bool Minus, bool Plus, bool Back, _CHARA* TmpChara, _CAMERA* TmpCamera, _KEYPUSH* kp) {
    if (Minus) {
        TmpCamera->Degree_Y -= 2;
        // The wrap sets 359, not the exact value: 0 minus 2 gives 359.
        if (TmpCamera->Degree_Y < 0) TmpCamera->Degree_Y = 359;
    }
    if (Plus) {
        TmpCamera->Degree_Y += 2;
        if (TmpCamera->Degree_Y > 359) TmpCamera->Degree_Y = 0;
    }
    if (Back) {
        // The snap-back works only while neither turn key is held, and once per press.
        if (kp->CameraBackPush == 0 && !Minus && !Plus) {
            TmpCamera->Degree_Y = TmpChara->Degree_Y;
            kp->CameraBackPush = 1;
        }
    } else {
        kp->CameraBackPush = 0;
    }
}

void FootStep(_CHARA* TmpChara, int32_t* Cnt) {
    // With the counter starting at 0, a dash sounds once every 7 calls (six increments to 6, then
    // reset) and a walk once every 25.
    int32_t limit = TmpChara->DashFlag == 1 ? 5 : 23;
    if (*Cnt > limit) {
        *Cnt = 0;
        MyPlaySound(lpWalkSound, SOUND_POOL);
    } else {
        (*Cnt)++;
    }
}

void WalkMotion(_CHARA* TmpChara) {
    // Carrying outranks dashing when choosing the motion.
    if (TmpChara->HaveFlag == 1)
        TmpChara->MotionNo = TmpChara->MotionHaveWalk;
    else if (TmpChara->DashFlag == 1)
        TmpChara->MotionNo = TmpChara->MotionDash;
    else
        TmpChara->MotionNo = TmpChara->MotionWalk;
}
