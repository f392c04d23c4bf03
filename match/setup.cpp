// Match set-up: characters at their start points, the rain of 64 parts, both blueprints,
// cameras, rock sparks and bonus heights.
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "compat/sound/dsound.h"
#include "match/match.h"
#include "platform/mesh.h"
#include "platform/model.h"
#include "scene/assets.h"

namespace {

// Initialize seeds rand with g_seed when g_fixedSeed is set, and from the clock otherwise.
bool g_fixedSeed = false;
unsigned g_seed = 0;

// A part whose sphere keeps touching lower-numbered parts is placed where its last draw put it
// after this many draws (only an abnormal part radius gets there), so set-up always ends.
const int kScatterTries = 10000;

// Builds the rotation from the part's three angles, then Matrix as that rotation followed by a
// move to Pos. It must run after the part's final Pos and angles are set.
void SetPartMatrices(_PARTS* p) {
    D3DXMatrixRotationYawPitchRoll(&p->RotMatrix, p->Degree_Y * 0.017453292f, p->Degree_X * 0.017453292f,
                                   p->Degree_Z * 0.017453292f);
    D3DXMATRIX trans;
    D3DXMatrixTranslation(&trans, p->Pos.x, p->Pos.y, p->Pos.z);
    D3DXMatrixMultiply(&p->Matrix, &p->RotMatrix, &trans);
}

// X and Z take quarter turns (0, 90, 180 or 270); Y takes any whole degree from 0 to 359.
void DrawAngles(_PARTS* p) {
    p->Degree_X = (rand() % 4) * 90;
    p->Degree_Y = rand() % 360;
    p->Degree_Z = (rand() % 4) * 90;
}

}  // namespace

void MatchSeedForTesting(unsigned seed) {
    g_fixedSeed = true;
    g_seed = seed;
}

void MatchSeedFromClock() { g_fixedSeed = false; }

void ScatterRock() {
    for (int i = 0; i < ROCK_MAX; i++) {
        // Each axis is drawn in -250..249. After normalising, every point sits 5 from the centre
        // and drifts outward 0.25 per step (Pos / 20).
        float x = (float)(rand() % 500 - 250);
        float y = (float)(rand() % 500 - 250);
        float z = (float)(rand() % 500 - 250);
        D3DXVECTOR3 v(x, y, z);
        D3DXVec3Normalize(&v, &v);
        Rock[i].Pos = v * 5.0f;
        Rock[i].Plus = Rock[i].Pos / 20.0f;
    }
}

void RestoreCountDownBeep() {
    IDirectSoundBuffer8* beep = lpCountDown[0];
    if (!beep) return;
    WAVEFORMATEX wfx;
    memset(&wfx, 0, sizeof(wfx));
    // A failed format read, or a rate of 0, falls back to DSBFREQUENCY_ORIGINAL.
    if (SUCCEEDED(beep->GetFormat(&wfx, sizeof(wfx), nullptr)) && wfx.nSamplesPerSec != 0)
        beep->SetFrequency(wfx.nSamplesPerSec);
    else
        beep->SetFrequency(DSBFREQUENCY_ORIGINAL);
}

void Initialize() {
    // The seed is set first, so under a test seed every later draw (kinds, positions, angles, rare
    // parts, bonus heights) repeats in the same order.
    srand(g_fixedSeed ? g_seed : (unsigned)time(NULL));
    GameMode = 0;
    StartCountDown = 0;
    CountDownCnt = 0;
    // Every count-down starts from the beep's own pitch, also after a match left during its last step.
    RestoreCountDownBeep();
    CameraRotCntEnding = 0;

    // The carrying motions are swapped between the sides: side 0 stands with track 4 and walks
    // with 5, side 1 the reverse.
    static const uint8_t kHaveStand[2] = {4, 5};
    static const uint8_t kHaveWalk[2] = {5, 4};
    for (int s = 0; s < 2; s++) {
        for (int m = 0; m < 3; m++) {
            _CHARA* c = &Chara[s][m];
            memset(static_cast<void*>(c), 0, sizeof(*c));
            c->StaminaGaze = 120.0f;
            c->StaminaMax = 120.0f;
            c->StaminaPlus = (float)(m + 1);
            c->StaminaMinus = 0.3f;
            c->HaveFlag = 0;
            c->Degree_Y = 0;
            c->SmokeWait = 0;
            c->HavePartsNo = -999;
            c->TouchPartsNo = -999;
            D3DXMatrixIdentity(&c->RotMatrix);
            D3DXMatrixIdentity(&c->Matrix);
            c->AI.Mode = 0;
            c->AI.PartsType = -999;
            for (int k = 0; k < SMOKE_MAX; k++) {
                c->Smoke[k].LiveFlag = 0;
                c->Smoke[k].Size = 1.0f;
                c->Smoke[k].Alpha = 255;
                D3DXMatrixIdentity(&c->Smoke[k].Matrix);
            }
        }
    }
    TurnCnt[0] = 0;
    TurnCnt[1] = 0;
    // Only side 1's characters get their AI targets set to -999 here; side 0 keeps the zeros from
    // the clear above.
    for (int m = 0; m < 3; m++) {
        _AI* ai = &Chara[1][m].AI;
        ai->JumpFlag = 0;
        ai->ObjectPartsNo = -999;
        ai->BasePos = D3DXVECTOR3(-999.0f, -999.0f, -999.0f);
        ai->AttackCharaNo = -999;
    }
    // Both blueprints are cleared, PartsNum included, before OpenObject fills them.
    memset(static_cast<void*>(&Object[0]), 0, sizeof(Object[0]));
    memset(static_cast<void*>(&Object[1]), 0, sizeof(Object[1]));

    static const D3DXVECTOR3 kStart[2][3] = {
        {D3DXVECTOR3(0.0f, 10.0f, 0.0f), D3DXVECTOR3(40.0f, 0.0f, 27.0f), D3DXVECTOR3(20.0f, 0.0f, 40.0f)},
        {D3DXVECTOR3(5.0f, 0.0f, 2.0f), D3DXVECTOR3(12.0f, 0.0f, 17.0f), D3DXVECTOR3(32.0f, 0.0f, 5.0f)}};
    for (int s = 0; s < 2; s++)
        for (int m = 0; m < 3; m++) Chara[s][m].Pos = kStart[s][m];

    // Every part record starts clean, so nothing of the previous match (velocity, flight,
    // sinking, holder) carries over.
    const D3DXVECTOR3 none(-999.0f, -999.0f, -999.0f);
    for (int i = 0; i < PARTS_MAX; i++) {
        _PARTS* p = &Parts[i];
        memset(static_cast<void*>(p), 0, sizeof(*p));
        D3DXMatrixIdentity(&p->Matrix);
        D3DXMatrixIdentity(&p->RotMatrix);
        D3DXMatrixIdentity(&p->Throw.RotMatrix);
        // The kind is 0, 1 or 2. CreateSphere takes its radius from that kind's mesh; if it fails,
        // the radius stays 0 from the clear.
        p->Type = rand() % 3;
        p->State = 0;
        p->CharaNo = -999;
        p->UpParts = nullptr;
        p->DownParts = nullptr;
        // Off-field until placed. The scatter below tests only lower-numbered parts, which are
        // already placed by then.
        p->Pos = none;
        p->SkillFlag = 0;
        CreateSphere(&parts_x[p->Type], &p->Sphere);
        p->Sphere.Pos = none;
        p->MyNo = i;
    }

    // Part 0 has a fixed start at height 10, below the others' 20.
    Parts[0].Pos = D3DXVECTOR3(30.0f, 10.0f, 20.0f);
    Parts[0].Sphere.Pos = Parts[0].Pos;
    Parts[0].Throw.Degree = 60.0f;
    Parts[0].Throw.Power = 3.0f;

    for (int i = 1; i < PARTS_MAX; i++) {
        _PARTS* p = &Parts[i];
        for (int tries = 0; tries < kScatterTries; tries++) {
            // x and z are each drawn in -49..49. The draw repeats until the sphere touches no
            // lower-numbered part.
            float x = (float)(rand() % 99 - 49);
            float z = (float)(rand() % 99 - 49);
            p->Pos = D3DXVECTOR3(x, 20.0f, z);
            p->Sphere.Pos = p->Pos;
            bool touching = false;
            for (int j = 0; j < i; j++) {
                if (Collision(&p->Sphere, &Parts[j].Sphere) == 1) {
                    touching = true;
                    break;
                }
            }
            if (!touching) break;
        }
        DrawAngles(p);
        // Every part starts falling (State 3), so MoveParts drops it from its start height.
        p->State = 3;
        p->Throw.Degree = 60.0f;
        p->Throw.Power = 3.0f;
        p->UpParts = nullptr;
        p->DownParts = nullptr;
        SetPartMatrices(p);
    }

    // Part 0's angles are drawn only after all the scatter draws, which fixes the order of the
    // random sequence.
    DrawAngles(&Parts[0]);
    Parts[0].State = 3;
    Parts[0].SkillFlag = 0;
    Parts[0].UpParts = nullptr;
    Parts[0].DownParts = nullptr;
    SetPartMatrices(&Parts[0]);

    // One or two rare parts; each kept draw is followed by its new kind.
    int first = rand() % 64;
    Parts[first].SkillFlag = 1;
    Parts[first].Type = rand() % 3;
    int second = rand() % 64;
    if (second != first) {
        Parts[second].SkillFlag = 1;
        Parts[second].Type = rand() % 3;
    }

    // On a read failure, ObjectLoadError posts the quit and the rest of set-up (skills, cameras,
    // spheres, motions, rocks, bonus heights) is not done.
    if (OpenObject(".\\Data\\Object\\TEST_OBJECT04.txt", &Object[0]) == 0) {
        ObjectLoadError();
        return;
    }
    if (OpenObject(".\\Data\\Object\\TEST_OBJECT02.txt", &Object[1]) == 0) {
        ObjectLoadError();
        return;
    }

    for (int s = 0; s < 2; s++) {
        // The skill of the previous match is over: no skill blueprint, no target choice.
        memset(static_cast<void*>(&Skill[s]), 0, sizeof(Skill[s]));
        Skill[s].Object.BaseState = 0;
        Skill[s].Object.BasePos = none;
        D3DXMatrixIdentity(&Skill[s].Object.BaseMatrix);

        _OBJECT* obj = &Object[s];
        // BaseState 0 means not placed yet. SetBase then sets 2 while the base drops, and
        // SetObject fits parts only once it is 1.
        obj->BaseState = 0;
        obj->BasePos = none;
        D3DXMatrixIdentity(&obj->BaseMatrix);
        for (int i = 0; i < obj->PartsNum; i++) {
            obj->SetParts[i].PartsNo = -999;
            obj->SetParts[i].SetFlag = false;
        }
    }

    for (int s = 0; s < 2; s++) {
        Camera[s].Degree_Y = 0;
        D3DXMatrixIdentity(&Camera[s].Matrix);
    }
    D3DXMatrixIdentity(&GroundMatrix);

    for (int s = 0; s < 2; s++) {
        CreateSphere(&chara_x[0], &Chara[s][0].Sphere);
        CreateSphere(&chara_x[1], &Chara[s][1].Sphere);
        // The third character shares the sphere measured from chara_x[0]. Only its Pos is copied
        // here.
        Chara[s][2].Sphere = Chara[s][0].Sphere;
        Chara[s][2].Sphere.Pos = Chara[s][2].Pos;
    }

    for (int s = 0; s < 2; s++) {
        for (int i = 0; i < Object[s].PartsNum; i++) {
            _PARTS* slot = &Object[s].Parts[i];
            // Each slot's sphere is sized from its kind's mesh; its position is not written here.
            CreateSphere(&parts_x[slot->Type], &slot->Sphere);
        }
    }

    for (int s = 0; s < 2; s++) {
        for (int m = 0; m < 3; m++) {
            _CHARA* c = &Chara[s][m];
            c->MotionWalk = 0;
            c->MotionThrow = 1;
            c->MotionDash = 2;
            c->MotionTake = 3;
            c->MotionHaveStand = kHaveStand[s];
            c->MotionHaveWalk = kHaveWalk[s];
            c->MotionStand = 6;
            c->MotionDown = 7;
            c->MotionBlow = 8;
            c->MotionAttack = 9;
            c->MotionNo = c->MotionStand;
            c->MotionTime = 0.0f;
            c->MotionSpeed = 0.02f;
            if (CharaSkin[s][m] != nullptr) {
                // Of tracks 0..9, only the stand track (6) is enabled.
                for (int t = 0; t < 10; t++) CharaSkin[s][m]->SetTrackEnable((UINT)t, t == c->MotionNo ? TRUE : FALSE);
            }
        }
    }

    ScatterRock();
    RockNum = 0;

    for (int i = 0; i < 6; i++) {
        // Integer division gives 0, 1 or 2, so the height is 3, 4 or 5. Each height starts moving
        // at -1 or +1.
        Bonus_Y[i] = (float)(rand() % 300 / 100 + 3);
        Bonus_Y_Plus[i] = (rand() % 2) * 2 - 1;
    }
}
