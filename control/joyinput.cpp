// Game-pad controller: one side's active character from its pad.
#include <cmath>
#include <cstring>

#include "app/game.h"
#include "compat/d3dx/d3dx9.h"
#include "compat/input/dinput.h"
#include "control/control.h"
#include "control/control_internal.h"
#include "match/match.h"
#include "platform/model.h"
#include "platform/pad.h"
#include "platform/sound.h"

namespace {

int32_t scnt = 0;  // frames since the last footstep

}  // namespace

void JoyInput(_CHARA* TmpChara, CD3DXObject* CharaSkin, _CAMERA* TmpCamera, int32_t E_OR_F, int32_t PadNumber) {
    const int32_t s = E_OR_F;
    _KEYPUSH* kp = &KeyPush[s];

    DIJOYSTATE2 js;
    memset(&js, 0, sizeof(js));
    IDirectInputDevice8A* pad = (PadNumber >= 0 && PadNumber < 2) ? pJoyDevice[PadNumber] : nullptr;
    if (!pad) return;
    HRESULT hr = pad->Acquire();
    if (hr != 0 && hr != 1) return;
    pad->GetDeviceState(sizeof(DIJOYSTATE2), &js);
    auto Down = [&js](int b) { return b >= 0 && b < 128 && (js.rgbButtons[b] & 0x80) != 0; };

    if (Skill[s].Mode == 2) {
        if (js.lRz > 500) {
            if (kp->SkillPush == 0) {
                kp->SkillPush = 1;
                Skill[s].TargetNo++;
                if (Skill[s].TargetNo > 2) Skill[s].TargetNo = 0;
            }
        } else if (js.lRz < -500) {
            if (kp->SkillPush == 0) {
                kp->SkillPush = 1;
                Skill[s].TargetNo--;
                if (Skill[s].TargetNo < 0) Skill[s].TargetNo = 2;
            }
        } else {
            kp->SkillPush = 0;
        }
        // Button 11 confirms. A pad with no twelfth button could never leave the choice, so on
        // such a pad a fresh press of the take button confirms as well.
        bool takePress = false;
        if (PadButtons[PadNumber] < 12) {
            if (Down(JoyAct.Take)) {
                if (kp->TakePush == 0) takePress = true;
                kp->TakePush = 1;
            } else {
                kp->TakePush = 0;
            }
        }
        if (Down(11) || takePress) {
            _CHARA* target = &Chara[Skill[s].TargetTeam][Skill[s].TargetNo];
            target->AuraFlag = 1;
            target->StaminaMinus *= 0.5f;
            Skill[s].Mode = 0;
        }
        return;
    }

    // 1. Pause; the call goes on.
    PauseControl(Down(JoyAct.Pause), kp);

    // 2. Stick flags.
    bool moved = js.lX > 500 || js.lX < -500 || js.lY > 500 || js.lY < -500;
    TmpChara->DashFlag = 0;
    if (TmpChara->HaveFlag == 0 && sqrtf((float)js.lX * (float)js.lX + (float)js.lY * (float)js.lY) > 950.0f)
        TmpChara->DashFlag = 1;
    bool aimInput = TmpChara->HaveFlag == 2 && (js.lZ > 500 || js.lZ < -500 || js.lRz > 500 || js.lRz < -500);

    bool attackStarted = false;
    // 3a. Jump.
    if (Down(JoyAct.Jump)) {
        if (kp->JumpPush == 0 && TmpChara->HaveFlag != 2) {
            TmpChara->Plus.y += 1.0f;
            MyPlaySound(lpJump, SOUND_POOL);
            kp->JumpPush = 1;
        }
    } else {
        kp->JumpPush = 0;
    }
    // 3b. Base: also while the side's base is still dropping.
    if (Down(JoyAct.Base)) {
        if (kp->BasePush == 0 && Object[s].BaseState != 1 && TmpChara->HaveFlag != 2) {
            SetBase(TmpChara, s);
            kp->BasePush = 1;
        }
    } else {
        kp->BasePush = 0;
    }
    // 3c. Attack button: raise and throw while carrying, attack when empty-handed.
    if (Down(JoyAct.Attack)) {
        if (kp->ThrowPush == 0) {
            if (TmpChara->HaveFlag == 1 || TmpChara->HaveFlag == 2) {
                if (TmpChara->HavePartsNo >= 0 && TmpChara->HavePartsNo < PARTS_MAX)
                    RaiseOrThrow(TmpChara, &Parts[TmpChara->HavePartsNo], kp, true);
            } else {
                StartAttack(TmpChara, CharaSkin);
                attackStarted = true;
            }
        }
    } else {
        kp->ThrowPush = 0;
    }
    // 3d. Take or put down; not in a call that started an attack (the two motions would wait on
    // each other and freeze the side).
    if (Down(JoyAct.Take)) {
        if (kp->TakePush == 0 && TmpChara->HaveFlag != 2 && !attackStarted) {
            if (TmpChara->HaveFlag == 0)
                TakeParts(TmpChara, s);
            else
                PutParts(TmpChara);
            kp->TakePush = 1;
        }
    } else {
        kp->TakePush = 0;
    }
    // 3e. Next character of the side.
    ChangeControl(Down(JoyAct.Change), TmpChara, kp, s);
    // 3f, 3g, 3h. Camera turns, camera behind the character.
    CameraControl(Down(JoyAct.CameraMinus), Down(JoyAct.CameraPlus), Down(JoyAct.CameraBack), TmpChara, TmpCamera, kp);

    // 4. Heading from the main stick, relative to the camera.
    if (moved) {
        // The angle is rounded to single precision before it is cut to whole degrees, so the
        // straight directions give exactly 90, 180 and 270 (the factor is a little short of 180/pi).
        TmpChara->Degree_Y =
            (int32_t)(float)(atan2((double)js.lX, -(double)js.lY) * 57.29577791868205) + TmpCamera->Degree_Y;
        if (TmpChara->Degree_Y > 360) TmpChara->Degree_Y -= 360;
    }
    if (TmpChara->Degree_Y < 0)
        TmpChara->Degree_Y += 360;
    else if (TmpChara->Degree_Y > 359)
        TmpChara->Degree_Y -= 360;

    // 5. Walk.
    if (moved && TmpChara->HaveFlag != 2) {
        if (TmpChara->Plus.y == 0.0f) FootStep(TmpChara, &scnt);
        D3DXMatrixRotationY(&TmpChara->RotMatrix, TmpChara->Degree_Y * 0.017453292f);
        D3DXVECTOR3 local(0.0f, 0.0f, 0.3f + 0.3f * TmpChara->DashFlag - 0.02f * TmpChara->HaveFlag), step;
        D3DXVec3TransformCoord(&step, &local, &TmpChara->RotMatrix);
        TmpChara->Plus.x = step.x;
        TmpChara->Plus.z = step.z;
        TmpChara->StaminaGaze -= TmpChara->StaminaMinus + 0.5f * TmpChara->DashFlag;
        WalkMotion(TmpChara);
    }

    // 6. Aim with the second stick.
    if (aimInput && TmpChara->HavePartsNo >= 0 && TmpChara->HavePartsNo < PARTS_MAX) {
        _PARTS* held = &Parts[TmpChara->HavePartsNo];
        held->Throw.Power += 0.0001f * (float)(-js.lRz);
        held->Throw.Degree += 0.0001f * (float)js.lZ;
        if (held->Throw.Degree > 360.0f)
            held->Throw.Degree -= 360.0f;
        else if (held->Throw.Degree < 0.0f)
            held->Throw.Degree += 360.0f;
    }
}
