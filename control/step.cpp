// The match step: one frame of a running match, in ten stages.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/game.h"
#include "compat/d3dx/d3dx9.h"
#include "compat/input/dinput.h"
#include "compat/sound/dsound.h"
#include "control/control.h"
#include "match/match.h"
#include "platform/model.h"
#include "platform/sound.h"
#include "assets/assets.h"
#include "scene/scene.h"

namespace {

// Hand frames of each side's character model: the first is the throwing hand.
const char* const HandName[2][2] = {{"Hand_R_A", "Hand_L_A"}, {"Hand_R_B", "Hand_L_B"}};
// Where a carried part sits above its holder's feet when the model has no hand frames.
const float CarryHeight = 2.0f;

void RewindTrack(CD3DXObject* Skin, uint32_t Track) {
    if (Skin && Skin->lpAnimController) Skin->lpAnimController->SetTrackPosition(Track, 0.0);
}

void SetMotion(CD3DXObject* Skin, int32_t MotionNo) {
    if (Skin) Skin->MySetMotion(Skin, (UINT)MotionNo, 10);
}

bool KeyDown(int vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; }

// Stage 1 for one character: motion choice and the ends of one-shot motions.
void ChooseMotion(int32_t s, int32_t m) {
    _CHARA* c = &Chara[s][m];
    CD3DXObject* skin = CharaSkin[s][m];
    if (c->HaveFlag == 1) {
        c->MotionNo = c->MotionHaveStand;
        if (c->TakeFlag == 1) {
            c->MotionNo = c->MotionTake;
            if (MotionRatio(skin, c->MotionTake) > (double)0.9f) {
                c->TakeFlag = 0;
                RewindTrack(skin, c->MotionTake);
            }
        }
    } else if (c->AttackFlag == 1) {
        c->MotionNo = c->MotionAttack;
        if (MotionRatio(skin, c->MotionAttack) > (double)0.9f) {
            c->AttackFlag = 0;
            for (int32_t k = 0; k < 3; k++) {
                _CHARA* victim = &Chara[1 - s][k];
                if (Collision(&c->Sphere, &victim->Sphere)) Attack(c, victim);
            }
            RewindTrack(skin, c->MotionAttack);
        }
    } else if (c->ThrowFlag > 0) {
        c->MotionNo = c->MotionThrow;
        if (c->ThrowFlag == 1) {
            RewindTrack(skin, c->MotionThrow);
        } else {
            double r = MotionRatio(skin, c->MotionThrow);
            if (r > (double)0.35f && c->ThrowFlag == 2 && c->HavePartsNo >= 0 && c->HavePartsNo < PARTS_MAX) {
                _PARTS* p = &Parts[c->HavePartsNo];
                p->State = 3;
                double rad = (double)p->Throw.Degree * 3.1415926 / 180.0;
                p->Throw.Speed_Z = (float)((double)p->Throw.Power * cos(rad));
                p->Throw.Speed_Y = (float)((double)p->Throw.Power * sin(rad));
                D3DXMatrixRotationY(&p->Throw.RotMatrix, c->Degree_Y * 0.017453292f);
                p->Throw.State = 2;
                c->HaveFlag = 0;
                c->HavePartsNo = -999;
                c->ThrowFlag = 3;
            }
            if (r > (double)0.9f) {
                c->ThrowFlag = 0;
                RewindTrack(skin, c->MotionThrow);
            }
        }
    } else {
        c->MotionNo = c->MotionStand;
    }
    SetMotion(skin, c->MotionNo);
}

// Stage 2 in play: stun updates, then one controller per side for its active character.
void PlayPhase() {
    for (int32_t s = 0; s < 2; s++)
        for (int32_t m = 0; m < 3; m++) JudgeCharaStatus(&Chara[s][m]);
    for (int32_t s = 0; s < 2; s++) {
        _CHARA* c = &Chara[s][TurnCnt[s]];
        CD3DXObject* skin = CharaSkin[s][TurnCnt[s]];
        if (c->Flag != 0) continue;
        if (s == 1 && AIWork == 1 && c->AttackFlag != 1 && c->TakeFlag != 1) {
            AIProc(c, skin, &Object[1]);
        } else if (c->AttackFlag == 1 || c->TakeFlag == 1) {
            // a one-shot motion is running: no input this frame
        } else if (JoyWork[s] == 1) {
            JoyInput(c, skin, &Camera[s], s, s);
        } else {
            KeyInput(c, skin, &Camera[s], s);
        }
    }
}

// Stage 2 in the count-down. Returns true on the frame play begins (the step ends there).
bool CountDownPhase() {
    IDirectSoundBuffer8* beep = lpCountDown[0];
    if (CountDownCnt == 0) {
        DWORD f = 0;
        if (StartCountDown > 2 && beep) {
            beep->GetFrequency(&f);
            beep->SetFrequency(2 * f);
        }
        if (StartCountDown > 3) {
            GameMode = 1;
            if (beep) beep->SetFrequency(f / 2);
            return true;
        }
        if (beep) MyPlaySound(lpCountDown, 1);
    }
    CountDownCnt++;
    if (CountDownCnt > 60) {
        CountDownCnt = 0;
        StartCountDown++;
    }
    return false;
}

// Stage 2 in the pause menu. Returns true when row 0 is decided (the step ends there).
// Pad 0 when it was set up, else the keyboard; never both.
bool PauseMenuPhase() {
    bool resume, up, down, decide;
    if (JoyWork[0] == 1) {
        // A pad that cannot be acquired leaves the record cleared: no input this frame.
        DIJOYSTATE2 js;
        memset(&js, 0, sizeof(js));
        HRESULT hr = pJoyDevice[0] ? pJoyDevice[0]->Acquire() : E_FAIL;
        if (hr == 0 || hr == 1) pJoyDevice[0]->GetDeviceState(sizeof(DIJOYSTATE2), &js);
        resume = (js.rgbButtons[8] & 0x80) != 0;
        up = js.lY < -500;
        down = js.lY > 500;
        decide = (js.rgbButtons[1] & 0x80) != 0;
    } else {
        resume = KeyDown(VK_TAB);
        up = KeyDown(VK_UP);
        down = KeyDown(VK_DOWN);
        decide = KeyDown(VK_RETURN);
    }
    _KEYPUSH* kp = &KeyPush[0];
    if (resume) {
        if (kp->PausePush == 0) {
            GameMode = 1;
            kp->PausePush = 1;
        }
    } else {
        kp->PausePush = 0;
    }
    if (up) {
        if (kp->MenuUpPush == 0) {
            Mode3Cursor--;
            if (Mode3Cursor < 0) Mode3Cursor = 3;
            kp->MenuUpPush = 1;
        }
    } else {
        kp->MenuUpPush = 0;
    }
    if (down) {
        if (kp->MenuDownPush == 0) {
            Mode3Cursor++;
            if (Mode3Cursor > 3) Mode3Cursor = 0;
            kp->MenuDownPush = 1;
        }
    } else {
        kp->MenuDownPush = 0;
    }
    if (decide) {
        if (Mode3Cursor == 0) {
            GameMode = 1;
            return true;
        }
        pp = GameEnd;
        GoToFlag = Mode3Cursor;
    }
    return false;
}

// The translation row of a frame's world matrix; false when the frame does not exist.
bool HandPoint(CD3DXObject* Skin, const char* Name, D3DXVECTOR3* Out) {
    if (!Skin || !Skin->pFrameRoot) return false;
    CD3DXFrame* f = (CD3DXFrame*)Skin->SearchName(Skin->pFrameRoot, Name);
    if (!f) return false;
    *Out = D3DXVECTOR3(f->CombinedMatrix._41, f->CombinedMatrix._42, f->CombinedMatrix._43);
    return true;
}

}  // namespace

// Stage 3: a dropping base falls 1.0 per step and lands at its goal height.
void BaseProc(int32_t s) {
    _OBJECT* o = &Object[s];
    if (o->BaseState != 2) return;
    o->BasePos.y -= 1.0f;
    D3DXMatrixTranslation(&o->BaseMatrix, o->BasePos.x, o->BasePos.y, o->BasePos.z);
    if (!(o->BasePos.y < o->BaseGoal_Y)) return;
    o->ShakeFlag = true;
    o->BasePos.y = o->BaseGoal_Y;
    D3DXMatrixTranslation(&o->BaseMatrix, o->BasePos.x, o->BasePos.y, o->BasePos.z);
    o->BaseState = 1;
    for (int32_t i = 0; i < o->PartsNum; i++) {
        o->Parts[i].Pos += o->BasePos;
        o->Parts[i].Sphere.Pos = o->Parts[i].Pos;
    }
    o->DrawFlag = true;
    const D3DXVECTOR3 down(0.0f, -1.0f, 0.0f);
    float dist = 0.0f;
    for (int32_t i = 0; i < PARTS_MAX; i++) {
        if (Parts[i].State != 2) continue;
        D3DXVECTOR3 start = Parts[i].Pos;
        start.y += 2.0f;
        if (Ray_PosToMesh(start, down, o->BaseMatrix, base_x[s], &dist)) LetItBeNull(&Parts[i]);
    }
    for (int32_t t = 0; t < 2; t++) {
        for (int32_t m = 0; m < 3; m++) {
            D3DXVECTOR3 start = Chara[t][m].Pos;
            start.y += 2.0f;
            if (Ray_PosToMesh(start, down, o->BaseMatrix, base_x[s], &dist)) Chara[t][m].Plus.y += 1.0f;
        }
    }
}

// Stage 4 for one character: gravity, movement, stun gauge, tumble, world matrix, dash smoke.
void CharaProc(_CHARA* c) {
    c->Plus.y -= 0.08f;
    MoveChara(c);
    c->Sphere.Pos = c->Pos;
    D3DXMATRIX R, T;
    D3DXMatrixRotationY(&R, c->Degree_Y * 0.017453292f);
    D3DXMatrixTranslation(&T, c->Pos.x, c->Pos.y, c->Pos.z);
    c->PiyoriGaze--;
    if (c->PiyoriGaze < 0) c->PiyoriGaze = 0;
    if (c->Flag == 1) {
        c->Degree_Y += 3;
        c->Degree_X += 3;
        c->Degree_Z += 3;
        D3DXMatrixRotationYawPitchRoll(&R, c->Degree_Y * 0.017453292f, c->Degree_X * 0.017453292f,
                                       c->Degree_Z * 0.017453292f);
        c->MotionNo = c->MotionBlow;
    } else if (c->Flag == 2) {
        c->Degree_X = -90;
        c->Degree_Z = -90;
        D3DXMatrixRotationYawPitchRoll(&R, c->Degree_Y * 0.017453292f, c->Degree_X * 0.017453292f,
                                       c->Degree_Z * 0.017453292f);
        c->MotionNo = c->MotionDown;
    }
    D3DXMatrixMultiply(&c->Matrix, &R, &T);

    if (c->DashFlag == 1 && c->SmokeWait <= 0) {
        for (int32_t i = 0; i < SMOKE_MAX; i++) {
            _SMOKE* sm = &c->Smoke[i];
            if (sm->LiveFlag == 1) continue;
            sm->LiveFlag = 1;
            sm->Alpha = 255;
            sm->Size = 1.0f;
            sm->Matrix = c->Matrix;
            sm->Pos = c->Pos;
            sm->Pos.y += 1.0f;
            c->SmokeWait = 5;
            sm->Degree_Z_Plus = (rand() % 2 == 1) ? 0.2f : -0.5f;
            float sign = (rand() % 2 == 1) ? 1.0f : -1.0f;
            float rise = (float)(rand() % 2);
            sm->Plus = D3DXVECTOR3(sign / 5.0f / 50.0f, rise / 50.0f, 0.0f);
            break;
        }
    }
    c->SmokeWait--;
    for (int32_t i = 0; i < SMOKE_MAX; i++) {
        _SMOKE* sm = &c->Smoke[i];
        if (sm->LiveFlag != 1) continue;
        sm->Pos += sm->Plus;
        sm->Degree_Z += sm->Degree_Z_Plus;
        sm->Alpha -= 5;
        sm->Size *= 0.99f;
        if (sm->Alpha < 0) sm->LiveFlag = 0;
    }
}

// Stage 6 for one part: sinking, flying, carried in its holder's hands.
void PartsProc(_PARTS* p) {
    if (p->SkillState == 2) {
        p->Pos.y -= 0.04f;
        if (p->Pos.y < -20.0f) p->Pos.y = -20.0f;
    }
    if (p->State == 3) {
        p->Plus.y -= 0.05f;
        if (p->Throw.State == 2) ThrowFunc(&p->Plus, &p->Throw);
        MoveParts(p);
    } else if (p->State == 1 && p->Team >= 0 && p->Team < 2 && p->CharaNo >= 0 && p->CharaNo < 3) {
        _CHARA* holder = &Chara[p->Team][p->CharaNo];
        CD3DXObject* skin = CharaSkin[p->Team][p->CharaNo];
        D3DXVECTOR3 a, b, h;
        if (skin && skin->pFrameRoot) skin->UpdateFrameMatrices(skin->pFrameRoot, &holder->Matrix);
        if (HandPoint(skin, HandName[p->Team][0], &a) && HandPoint(skin, HandName[p->Team][1], &b)) {
            h = (a + b) * 0.5f;
            if (p->Team == 0 && p->Throw.State > 0) h = a;
        } else {
            // No hands to hold it: keep the part above the holder instead of losing it.
            h = holder->Pos;
            h.y += CarryHeight;
        }
        D3DXMATRIX R, T;
        D3DXMatrixRotationYawPitchRoll(&R, p->Degree_Y * 0.017453292f, p->Degree_X * 0.017453292f,
                                       p->Degree_Z * 0.017453292f);
        D3DXMatrixTranslation(&T, h.x, h.y, h.z);
        D3DXMatrixMultiply(&p->Matrix, &R, &T);
        p->Pos = h;
    }
    if (p->State != 1) {
        D3DXMATRIX R, T;
        D3DXMatrixRotationYawPitchRoll(&R, p->Degree_Y * 0.017453292f, p->Degree_X * 0.017453292f,
                                       p->Degree_Z * 0.017453292f);
        D3DXMatrixTranslation(&T, p->Pos.x, p->Pos.y, p->Pos.z);
        D3DXMatrixMultiply(&p->Matrix, &R, &T);
        p->Sphere.Pos = p->Pos;
    }
}

// Stage 7: a completed skill blueprint and its parts sink into the ground.
void SkillSinkProc(int32_t s) {
    if (Skill[s].Mode != 2) return;
    _OBJECT* o = &Skill[s].Object;
    for (int32_t i = 0; i < o->PartsNum; i++) {
        o->Parts[i].Pos.y -= 0.04f;
        if (o->Parts[i].Pos.y < -20.0f) o->Parts[i].Pos.y = -20.0f;
        int32_t n = o->SetParts[i].PartsNo;
        if (n >= 0 && n < PARTS_MAX) Parts[n].SkillState = 2;
    }
}

// Stage 8: fitting for both sides, skill completion and the decision.
void JudgeProc() {
    for (int32_t s = 0; s < 2; s++) {
        SetObject(&Object[s], Parts, PARTS_MAX);
        if (Skill[s].Mode == 1) {
            SetObject(&Skill[s].Object, Parts, PARTS_MAX);
            if (JudgeObject(&Skill[s].Object)) {
                Skill[s].Mode = 2;
                Skill[s].TargetTeam = s;
            }
        }
    }
    bool a = JudgeObject(&Object[0]);
    bool b = JudgeObject(&Object[1]);
    if (!a && !b) return;
    // The first decision stands: a blueprint completed later does not turn a win into a draw.
    if (GameMode != 2) {
        WinTeam = (a && b) ? 2 : (a ? 0 : 1);
        RestoreCountDownBeep();  // a decision during the last count-down step ends the raised beep
    }
    GameMode = 2;
    for (int32_t s = 0; s < 2; s++)
        for (int32_t m = 0; m < 3; m++) Chara[s][m].MotionNo = Chara[s][m].MotionDown;
    if (lpSBGM) lpSBGM->Stop();
    if (lpResult) lpResult->Play(0, 0, DSBPLAY_LOOPING);
}

// Stages 3 to 10: bases, characters, stamina, parts, skill sinking, fitting and the decision,
// motions applied, world-matrix history.
void WorldProc() {
    BaseProc(0);
    BaseProc(1);
    for (int32_t s = 0; s < 2; s++)
        for (int32_t m = 0; m < 3; m++) CharaProc(&Chara[s][m]);
    TurnProc(0);
    TurnProc(1);
    for (int32_t i = 0; i < PARTS_MAX; i++) PartsProc(&Parts[i]);
    SkillSinkProc(0);
    SkillSinkProc(1);
    JudgeProc();
    for (int32_t s = 0; s < 2; s++)
        for (int32_t m = 0; m < 3; m++) SetMotion(CharaSkin[s][m], Chara[s][m].MotionNo);
    for (int32_t s = 0; s < 2; s++) {
        for (int32_t m = 0; m < 3; m++) {
            _CHARA* c = &Chara[s][m];
            for (int32_t k = 4; k > 0; k--) c->OldMatrix[k] = c->OldMatrix[k - 1];
            c->OldMatrix[0] = c->Matrix;
        }
    }
}

double MotionRatio(CD3DXObject* Skin, uint32_t Track) {
    // Without a controller, a set or a positive period the motion counts as finished (1.0): a one-shot
    // motion must always end, or its character would be held in it for the rest of the match.
    if (!Skin || !Skin->lpAnimController) return 1.0;
    ID3DXAnimationSet* set = nullptr;
    if (FAILED(Skin->lpAnimController->GetTrackAnimationSet(Track, &set)) || !set) return 1.0;
    double period = set->GetPeriod();
    set->Release();
    D3DXTRACK_DESC desc;
    memset(&desc, 0, sizeof(desc));
    if (FAILED(Skin->lpAnimController->GetTrackDesc(Track, &desc))) return 1.0;
    if (!(period > 0.0)) return 1.0;
    return desc.Position / period;
}

void UpDateProc() {
    for (int32_t s = 0; s < 2; s++)
        for (int32_t m = 0; m < 3; m++) ChooseMotion(s, m);

    bool stop = false;
    switch (GameMode) {
    case 0: stop = CountDownPhase(); break;
    case 1: PlayPhase(); break;
    case 3: stop = PauseMenuPhase(); break;
    default: break;
    }
    if (stop) return;

    WorldProc();
}
