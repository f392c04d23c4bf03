// Keyboard controller: one side's active character from the keys.
#include "app/game.h"
#include "compat/d3dx/d3dx9.h"
#include "control/control.h"
#include "control/control_internal.h"
#include "match/match.h"
#include "platform/model.h"
#include "platform/sound.h"

namespace {

int32_t scnt = 0;      // frames since the last footstep
bool keypush = false;  // latch of the skill-target key Z (one for both sides)

bool KeyDown(int vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; }

}  // namespace

void KeyInput(_CHARA* TmpChara, CD3DXObject* CharaSkin, _CAMERA* TmpCamera, int32_t E_OR_F) {
    const int32_t s = E_OR_F;
    _KEYPUSH* kp = &KeyPush[s];

    if (Skill[s].Mode == 2) {
        if (KeyDown('Z')) {
            if (!keypush) {
                Skill[s].TargetNo++;
                if (Skill[s].TargetNo > 2) Skill[s].TargetNo = 0;
                keypush = true;
            }
        } else {
            keypush = false;
        }
        if (KeyDown(VK_RETURN)) {
            Chara[Skill[s].TargetTeam][Skill[s].TargetNo].AuraFlag = 1;
            Skill[s].Mode = 0;
        }
        return;
    }

    bool attackStarted = false;
    bool took = false;
    _PARTS* held = (TmpChara->HavePartsNo >= 0 && TmpChara->HavePartsNo < PARTS_MAX)
                       ? &Parts[TmpChara->HavePartsNo] : nullptr;

    // 1. C: place the base.
    if (KeyDown('C')) {
        if (kp->BasePush == 0 && Object[s].BaseState == 0 && TmpChara->HaveFlag != 2) {
            SetBase(TmpChara, s);
            kp->BasePush = 1;
        }
    } else {
        kp->BasePush = 0;
    }
    // 2. A: raise the elevation while aiming, attack when empty-handed.
    if (KeyDown('A')) {
        if (TmpChara->HaveFlag == 2) {
            if (held) {
                held->Throw.Degree += 0.1f;
                if (held->Throw.Degree >= 360.0f) held->Throw.Degree = 0.0f;
            }
        } else if (TmpChara->HaveFlag == 0) {
            StartAttack(TmpChara, CharaSkin);
            attackStarted = true;
        }
    }
    // 3. Z: lower the elevation while aiming.
    if (KeyDown('Z') && TmpChara->HaveFlag == 2 && held) {
        held->Throw.Degree -= 0.1f;
        if (held->Throw.Degree <= 0.0f) held->Throw.Degree = 360.0f;
    }
    // 4. D: take or put down. Not in a call that started an attack: a pick-up during an attack
    // would leave both motions waiting on each other and freeze the side.
    if (KeyDown('D')) {
        if (kp->TakePush == 0 && TmpChara->HaveFlag != 2 && !attackStarted) {
            if (TmpChara->HaveFlag == 0) {
                took = TakeParts(TmpChara, s);
            } else {
                PutParts(TmpChara);
            }
            kp->TakePush = 1;
        }
    } else {
        kp->TakePush = 0;
    }
    held = (TmpChara->HavePartsNo >= 0 && TmpChara->HavePartsNo < PARTS_MAX) ? &Parts[TmpChara->HavePartsNo] : nullptr;
    // 5. T: raise the part, then request the throw. No raise in the call that picked the part
    // up: the pick-up motion must end first, or it never would.
    if (KeyDown('T')) {
        if (kp->ThrowPush == 0 && (TmpChara->HaveFlag == 1 || TmpChara->HaveFlag == 2) && held)
            RaiseOrThrow(TmpChara, held, kp, !took);
    } else {
        kp->ThrowPush = 0;
    }
    // 6. Tab: pause.
    PauseControl(KeyDown(VK_TAB), kp);
    // 7. W: the side's next character becomes the active one.
    ChangeControl(KeyDown('W'), TmpChara, kp, s);
    // 8, 9, 10. Q and E turn the camera, Down puts it behind the character.
    bool q = KeyDown('Q');
    bool e = KeyDown('E');
    CameraControl(q, e, KeyDown(VK_DOWN), TmpChara, TmpCamera, kp);
    // 11. S: jump, or more power while aiming.
    if (KeyDown('S')) {
        if (TmpChara->HaveFlag != 2) {
            if (kp->JumpPush == 0) {
                TmpChara->Plus.y += 1.0f;
                kp->JumpPush = 1;
            }
        } else if (kp->JumpPush == 0 && held) {
            held->Throw.Power += 0.01f;
        }
    } else {
        kp->JumpPush = 0;
    }
    // 12. X: less power while aiming.
    if (KeyDown('X') && TmpChara->HaveFlag == 2 && held) held->Throw.Power -= 0.01f;
    // 13, 14. Left and Right turn the character.
    if (KeyDown(VK_LEFT)) {
        TmpChara->Degree_Y -= 4;
        if (TmpChara->Degree_Y < 0) TmpChara->Degree_Y += 360;
    }
    if (KeyDown(VK_RIGHT)) {
        TmpChara->Degree_Y += 4;
        if (TmpChara->Degree_Y > 360) TmpChara->Degree_Y -= 360;
    }
    // 15. Ctrl: dash.
    TmpChara->DashFlag = 0;
    if (KeyDown(VK_CONTROL) && TmpChara->HaveFlag != 2) TmpChara->DashFlag = 1;
    // 16. Up: walk.
    if (KeyDown(VK_UP) && TmpChara->HaveFlag != 2) {
        FootStep(TmpChara, &scnt);
        D3DXMatrixRotationY(&TmpChara->RotMatrix, TmpChara->Degree_Y * 0.017453292f);
        D3DXVECTOR3 local(0.0f, 0.0f, 0.3f + 0.3f * TmpChara->DashFlag), step;
        D3DXVec3TransformCoord(&step, &local, &TmpChara->RotMatrix);
        TmpChara->Plus.x = step.x;
        TmpChara->Plus.z = step.z;
        TmpChara->StaminaGaze -= TmpChara->StaminaMinus;
        WalkMotion(TmpChara);
    }
}
