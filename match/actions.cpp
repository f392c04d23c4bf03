// Character actions: pick up, put down, place the base, hit, and the dizziness count.
#include <cstdlib>

#include "match/match.h"
#include "platform/sound.h"

// Works on the part that MoveChara last chose as TouchPartsNo. Nothing changes when the character
// already carries a part or is attacking, or when that part is held (State 1) or fitted in a
// blueprint (State 4). The result only reads HaveFlag, so it is also true when the character was
// already carrying before the call.
bool TakeParts(_CHARA* Chara, int E_OR_F) {
    int no = Chara->TouchPartsNo;
    // A character in its attack motion cannot pick up: the attack would never end while it carries.
    if (no >= 0 && no < PARTS_MAX && Chara->HaveFlag == 0 && Chara->AttackFlag == 0 && Parts[no].State != 1 &&
        Parts[no].State != 4) {
        _PARTS* p = &Parts[no];
        Chara->TakeFlag = 1;
        MyPlaySound(lpPutUp, SOUND_POOL);
        Chara->HaveFlag = 1;
        Chara->HavePartsNo = no;
        // Cleared so that the same candidate is not offered again until the forward ray picks it
        // anew.
        Chara->TouchPartsNo = -999;
        p->State = 1;
        // MoveParts reads Chara[Team][CharaNo] for the part's facing, and it accepts CharaNo only
        // in 0..2.
        p->CharaNo = TurnCnt[E_OR_F];
        p->Team = E_OR_F;
        // SkillState 1 marks a rare part as picked up. MoveParts starts the skill blueprint only
        // when such a part later lands on the stage.
        if (p->SkillFlag == 1) p->SkillState = 1;

        // Cut the part out of its column; a neighbour is touched only when its link points back.
        if (p->DownParts != nullptr && p->DownParts->UpParts == p) p->DownParts->UpParts = nullptr;
        if (p->UpParts != nullptr && p->UpParts->DownParts == p) {
            _PARTS* upper = p->UpParts;
            upper->DownParts = nullptr;
            // The part above loses its support and falls (State 3), whether it was resting or
            // already falling.
            if (upper->State == 2 || upper->State == 3) upper->State = 3;
        }
        p->UpParts = nullptr;
        p->DownParts = nullptr;

        _OBJECT* obj = &Object[E_OR_F];
        // Any slot of this side's blueprint that records this part number is opened again.
        for (int i = 0; i < obj->PartsNum; i++) {
            if (obj->SetParts[i].PartsNo == no) {
                obj->SetParts[i].SetFlag = false;
                obj->SetParts[i].PartsNo = -999;
            }
        }
    }
    return Chara->HaveFlag == 1;
}

void PutParts(_CHARA* Chara) {
    if (Chara->HaveFlag != 1) return;
    int no = Chara->HavePartsNo;
    if (no < 0 || no >= PARTS_MAX) return;
    _PARTS* p = &Parts[no];
    if (p->State != 1) return;
    // Still in the pick-up motion: putting down now would leave that motion running for good.
    if (Chara->TakeFlag == 1) return;

    // 0.017453292 converts degrees to radians. At Degree_Y 90 the push (0, 0.5, 0.25) turns to
    // about (0.25, 0.5, 0): a small hop forward.
    D3DXMatrixRotationY(&p->RotMatrix, Chara->Degree_Y * 0.017453292f);
    D3DXVECTOR3 push(0.0f, 0.5f, 0.25f);
    D3DXVec3TransformCoord(&p->Plus, &push, &p->RotMatrix);
    p->Pos = Chara->Pos + D3DXVECTOR3(0.0f, 2.0f, 0.0f);
    // Falling with no holder, so MoveParts lets it drop and takes its facing from its own
    // velocity.
    p->State = 3;
    p->CharaNo = -999;
    Chara->HaveFlag = 0;
    Chara->HavePartsNo = -999;
    MyPlaySound(lpPutDown, SOUND_POOL);
}

void SetBase(_CHARA* TmpChara, int E_OR_F) {
    _OBJECT* obj = &Object[E_OR_F];
    // A landed base stays where it is: its slots are already placed around it.
    if (obj->BaseState == 1) return;
    // A call while the base is still dropping (BaseState 2) starts the drop again, 30 above this
    // character.
    obj->BasePos = TmpChara->Pos + D3DXVECTOR3(0.0f, 30.0f, 0.0f);
    obj->BaseGoal_Y = TmpChara->Pos.y + 1.5f;
    D3DXMatrixTranslation(&obj->BaseMatrix, obj->BasePos.x, obj->BasePos.y, obj->BasePos.z);
    obj->BaseState = 2;
}

void Attack(_CHARA* CharaA, _CHARA* CharaB) {
    D3DXMATRIX rot;
    D3DXMatrixRotationY(&rot, CharaA->Degree_Y * 0.017453292f);
    D3DXVECTOR3 ahead(0.0f, 0.0f, 1.0f), facing;
    D3DXVec3TransformCoord(&facing, &ahead, &rot);
    D3DXVec3Normalize(&facing, &facing);
    // The hit sends B 0.3 along A's facing and 2.0 upward.
    CharaB->Plus = D3DXVECTOR3(0.3f * facing.x, 2.0f, 0.3f * facing.z);

    // Flag 1 means airborne after a hit. MoveChara skips friction while it lasts and turns it to 2
    // on landing.
    CharaB->Flag = 1;
    CharaB->DashFlag = 0;
    CharaB->AttackFlag = 0;
    CharaB->TakeFlag = 0;
    CharaB->PiyoriGaze += 40;

    if (CharaB->HavePartsNo >= 0 && CharaB->HaveFlag > 0) {
        if (CharaB->HavePartsNo < PARTS_MAX) {
            _PARTS* p = &Parts[CharaB->HavePartsNo];
            p->State = 3;
            // a and b are each 0 or 0.5, so the dropped part flies out at random.
            float a = (rand() % 2) / 2.0f;
            float b = (rand() % 2) / 2.0f;
            p->Plus = D3DXVECTOR3(a, 1.0f, b);
            p->CharaNo = -999;
            p->Throw.State = 0;
        }
        // The carrying state is cleared even when the part number is out of range.
        CharaB->HaveFlag = 0;
        CharaB->TouchPartsNo = -999;
        CharaB->ThrowFlag = 0;
        CharaB->HavePartsNo = -999;
        CharaB->AI.Mode = 0;
        CharaB->AI.PartsType = -999;
        CharaB->AI.ObjectPartsNo = -999;
    }

    int made = 0;
    // Up to 11 spark particles are made, using only Damage records that are not live. Fewer appear
    // when too few records are free.
    for (int i = 0; i < DAMAGE_MAX && made < 11; i++) {
        _DAMAGE* d = &Damage[i];
        if (d->LiveFlag != 0) continue;
        d->Pos = CharaB->Pos + D3DXVECTOR3(0.0f, 4.0f, 0.0f);
        // px and pz are 0.001, 0.101 or 0.201; py runs from 0 to 5/9.
        float px = (rand() % 3) / 10.0f + 0.001f;
        float py = (rand() % 6) / 9.0f;
        float pz = (rand() % 3) / 10.0f + 0.001f;
        D3DXMATRIX turn;
        D3DXMatrixRotationY(&turn, (rand() % 360) * 0.017453292f);
        D3DXVECTOR3 v(px, py, pz);
        D3DXVec3TransformCoord(&d->Plus, &v, &turn);
        d->Color.A = 255;
        d->Color.R = rand() % 255;
        d->Color.G = rand() % 255;
        d->Color.B = rand() % 255;
        d->Size = (rand() % 3) / 10.0f;
        d->LiveFlag = 1;
        made++;
    }
}

// Only Flag 2, landed after a hit, counts down. Starting from a count of 0, the character recovers
// on the 301st step, and its dizziness gauge is emptied.
void JudgeCharaStatus(_CHARA* TmpChara) {
    if (TmpChara->Flag != 2) return;
    TmpChara->PiyoDegree -= 5;
    // Wraps the spin angle, for example 0 - 5 = -5 becomes 355.
    if (TmpChara->PiyoDegree < 0) TmpChara->PiyoDegree += 360;
    TmpChara->PiyoCnt++;
    if (TmpChara->PiyoCnt > 300) {
        TmpChara->Flag = 0;
        TmpChara->PiyoriGaze = 0;
        TmpChara->PiyoCnt = 0;
    }
}
