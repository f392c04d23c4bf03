// Physics steps of characters and of falling or flying parts: landing, push-out, friction,
// field limits and the skill blueprint started by a landed rare part.
#include <cstdlib>

#include "match/match.h"
#include "platform/mesh.h"
#include "platform/sound.h"
#include "assets/assets.h"

namespace {

const float kNoSurface = 999.0f;
const D3DXVECTOR3 kDown(0.0f, -1.0f, 0.0f);
const D3DXVECTOR3 kUp(0.0f, 1.0f, 0.0f);

// The first landed base (side 0 before side 1) that the downward ray meets, unless the stage
// is met nearer by the same ray. True when a base counts; *b is its distance.
bool LandedBaseBelow(const D3DXVECTOR3& start, float* b) {
    for (int s = 0; s < 2; s++) {
        if (Object[s].BaseState != 1) continue;
        float dist = kNoSurface;
        if (!Ray_PosToMesh(start, kDown, Object[s].BaseMatrix, base_x[s], &dist)) continue;
        float stage = kNoSurface;
        int stageHit = Ray_PosToMesh(start, kDown, GroundMatrix, ground_x[GroundNo], &stage);
        if (stageHit && stage < dist) return false;
        *b = dist;
        return true;
    }
    return false;
}

// Height of the stage surface under (x, z), from a ray cast upward from below the field.
// False when the ray meets no surface: then there is no stage landing in this step.
bool GroundHeight(float x, float z, float* height) {
    float dist = kNoSurface;
    if (!Ray_PosToMesh(D3DXVECTOR3(x, -10.0f, z), kUp, GroundMatrix, ground_x[GroundNo], &dist)) return false;
    *height = dist - 10.0f;
    return true;
}

// Moves toward 0 by 0.1 without crossing it.
void Friction(float* v) {
    if (*v > 0.0f) {
        *v -= 0.1f;
        if (*v < 0.0f) *v = 0.0f;
    } else if (*v < 0.0f) {
        *v += 0.1f;
        if (*v > 0.0f) *v = 0.0f;
    }
}

// A coordinate moves only when it stays strictly inside the field; one found outside is brought back.
void FieldStep(float* pos, float plus) {
    float next = *pos + plus;
    if (next > -48.0f && next < 48.0f) *pos = next;
    if (*pos < -48.0f) *pos = -47.0f;
    if (*pos > 48.0f) *pos = 47.0f;
}

// Pushes pos out radially in the x-z plane to 2.5 from centre; straight above the centre it
// goes back against the facing.
void PushOut(D3DXVECTOR3* pos, const D3DXVECTOR3& centre, const D3DXVECTOR3& facing) {
    D3DXVECTOR3 d(pos->x - centre.x, 0.0f, pos->z - centre.z);
    if (d.x == 0.0f && d.z == 0.0f) d = D3DXVECTOR3(-facing.x, 0.0f, -facing.z);
    D3DXVec3Normalize(&d, &d);
    if (d.x == 0.0f && d.z == 0.0f) return;
    d *= 2.5f;
    pos->x = centre.x + d.x;
    pos->z = centre.z + d.z;
}

// True when other sits in the column above p (so docking p on it would close a loop).
bool InColumnAbove(_PARTS* p, _PARTS* other) {
    _PARTS* q = p->UpParts;
    for (int n = 0; q != nullptr && n < PARTS_MAX; n++) {
        if (q == other) return true;
        if (q == p) return false;
        q = q->UpParts;
    }
    return false;
}

// Reads a skill blueprint for the side that last picked the rare part up and places it around
// the part's landing point. False when the file cannot be read (the side's skill is then left
// as it was).
bool StartSkill(_PARTS* part) {
    _SKILL* skill = &Skill[part->Team];
    const char* file = (rand() % 2 == 0) ? ".\\Data\\Object\\TEST_OBJECT01.txt" : ".\\Data\\Object\\TEST_OBJECT02.txt";
    if (OpenObject(file, &skill->Object) == 0) return false;
    skill->Mode = 1;
    part->SkillState = 2;
    skill->Object.DrawFlag = true;
    skill->Object.BaseState = 1;
    for (int i = 0; i < skill->Object.PartsNum; i++) {
        _PARTS* slot = &skill->Object.Parts[i];
        slot->Pos += part->Pos;
        slot->Sphere.Pos = slot->Pos;
    }
    for (int i = 0; i < skill->Object.PartsNum; i++) {
        skill->Object.SetParts[i].SetFlag = false;
        skill->Object.SetParts[i].PartsNo = -999;
    }
    return true;
}

}  // namespace

void MoveChara(_CHARA* TmpChara) {
    _CHARA* c = TmpChara;
    bool onPart = false;

    if (c->Plus.y < 0.0f) {
        D3DXVECTOR3 start(c->Pos.x, c->Pos.y + 1.0f, c->Pos.z);
        float b = kNoSurface;
        bool baseCounts = LandedBaseBelow(start, &b);

        float nearest = kNoSurface;
        int hit = -1;
        for (int i = 0; i < PARTS_MAX; i++) {
            _PARTS* p = &Parts[i];
            if (p->State == 1) continue;
            if (Collision(&c->Sphere, &p->Sphere) != 1) continue;
            float d = kNoSurface;
            if (Ray_PosToMesh(start, kDown, p->Matrix, parts_x[p->Type], &d) && d < nearest) {
                nearest = d;
                hit = i;
            }
        }

        bool landed = false;
        if (hit >= 0) {
            onPart = true;
            if (nearest + c->Plus.y <= 1.0f) {
                c->Plus.y = 0.0f;
                landed = true;
            }
        } else if (baseCounts) {
            if (c->Pos.y + c->Plus.y <= c->Pos.y + 1.0f - b) {
                c->Plus.y = 1.0f - b;
                landed = true;
            }
        } else {
            float ground;
            if (GroundHeight(c->Pos.x, c->Pos.z, &ground) && c->Pos.y + c->Plus.y < ground) {
                c->Plus.y = 0.0f;
                c->Pos.y = ground;
                landed = true;
            }
        }
        if (landed && c->Flag == 1) c->Flag = 2;
    }

    if (c->Plus.x != 0.0f || c->Plus.z != 0.0f) {
        D3DXVECTOR3 ahead(0.0f, 0.0f, 1.0f), f;
        D3DXVec3TransformCoord(&f, &ahead, &c->RotMatrix);
        D3DXVec3Normalize(&f, &f);
        c->TouchPartsNo = -999;

        float best = kNoSurface;
        int chosen = -1;
        for (int i = 0; i < PARTS_MAX; i++) {
            if (i == c->HavePartsNo) continue;
            _PARTS* p = &Parts[i];
            if (Collision(&c->Sphere, &p->Sphere) != 1) continue;
            for (int k = 0; k < 3; k++) {
                D3DXVECTOR3 start(c->Pos.x, c->Pos.y + 1.0f + 1.5f * k, c->Pos.z);
                float d = kNoSurface;
                if (Ray_PosToMesh(start, f, p->Matrix, parts_x[p->Type], &d) && d < best) {
                    best = d;
                    chosen = i;
                    break;
                }
            }
        }
        if (!onPart && chosen >= 0) {
            c->TouchPartsNo = chosen;
            if (best < 2.5f) PushOut(&c->Pos, Parts[chosen].Pos, f);
        }
    }

    if (c->Flag != 1) {
        Friction(&c->Plus.x);
        Friction(&c->Plus.z);
    }
    FieldStep(&c->Pos.x, c->Plus.x);
    FieldStep(&c->Pos.z, c->Plus.z);
    c->Pos.y += c->Plus.y;
}

void MoveParts(_PARTS* TmpParts) {
    _PARTS* tp = TmpParts;
    bool onPart = false;

    if (tp->Plus.y < 0.0f) {
        D3DXVECTOR3 start(tp->Pos.x, tp->Pos.y + 1.0f, tp->Pos.z);
        float b = kNoSurface;
        bool baseCounts = LandedBaseBelow(start, &b);

        // The part itself is skipped by identity, so a part can never land on itself.
        float nearest = kNoSurface;
        _PARTS* lower = nullptr;
        for (int i = 0; i < PARTS_MAX; i++) {
            _PARTS* p = &Parts[i];
            if (p == tp || p->State == 1 || p->State == 4) continue;
            if (Collision(&tp->Sphere, &p->Sphere) != 1) continue;
            float d = kNoSurface;
            if (Ray_PosToMesh(start, kDown, p->Matrix, parts_x[p->Type], &d) && d < nearest) {
                nearest = d;
                lower = p;
            }
        }

        if (lower != nullptr) {
            onPart = true;
            if (nearest + tp->Plus.y <= 2.0f) {
                if (lower->UpParts == nullptr && !InColumnAbove(tp, lower)) {
                    MyPlaySound(lpDockingParts, SOUND_POOL);
                    // Leave the part it was docked on before, so every link keeps its back link.
                    if (tp->DownParts != nullptr && tp->DownParts->UpParts == tp) tp->DownParts->UpParts = nullptr;
                    lower->UpParts = tp;
                    tp->DownParts = lower;
                    tp->SkillState = 0;
                    tp->Pos = lower->Pos + D3DXVECTOR3(0.0f, 2.2f, 0.0f);
                    tp->Plus = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
                    tp->State = (lower->State == 3) ? 3 : 2;
                }
                tp->Plus.y = 0.0f;
                tp->Throw.State = 0;
            }
        } else if (baseCounts) {
            if (tp->Pos.y + tp->Plus.y <= tp->Pos.y + 2.0f - b) tp->Plus.y = 2.0f - b;
        } else {
            float ground;
            if (GroundHeight(tp->Pos.x, tp->Pos.z, &ground) && tp->Pos.y + tp->Plus.y < ground + 1.0f) {
                tp->Plus.y = 0.0f;
                tp->Throw.State = 0;
                tp->Pos.y = ground + 1.0f;
                tp->State = 2;
                if (tp->SkillFlag == 1 && tp->SkillState == 1 && tp->Team >= 0 && tp->Team <= 1 &&
                    Skill[tp->Team].Mode != 1) {
                    if (!StartSkill(tp)) {
                        ObjectLoadError();
                        return;
                    }
                }
            }
        }
    }

    if (tp->Plus.x != 0.0f || tp->Plus.z != 0.0f) {
        // The facing of the character holding or last throwing the part; a part that nobody
        // holds (put down or knocked away) looks along its own velocity.
        D3DXVECTOR3 f;
        if (tp->Team >= 0 && tp->Team <= 1 && tp->CharaNo >= 0 && tp->CharaNo <= 2) {
            D3DXVECTOR3 ahead(0.0f, 0.0f, 1.0f);
            D3DXVec3TransformCoord(&f, &ahead, &Chara[tp->Team][tp->CharaNo].RotMatrix);
        } else {
            f = D3DXVECTOR3(tp->Plus.x, 0.0f, tp->Plus.z);
        }
        D3DXVec3Normalize(&f, &f);

        float best = kNoSurface;
        int chosen = -1;
        for (int i = 0; i < PARTS_MAX; i++) {
            _PARTS* p = &Parts[i];
            if (p == tp || p->State == 4) continue;
            if (Collision(&tp->Sphere, &p->Sphere) != 1) continue;
            for (int k = 0; k < 3; k++) {
                D3DXVECTOR3 start(tp->Pos.x, tp->Pos.y + 1.5f * k, tp->Pos.z);
                float d = kNoSurface;
                if (Ray_PosToMesh(start, f, p->Matrix, parts_x[p->Type], &d) && d < best) {
                    best = d;
                    chosen = i;
                    break;
                }
            }
        }
        if (!onPart && chosen >= 0 && best < 2.5f) PushOut(&tp->Pos, Parts[chosen].Pos, f);
    }

    if (tp->State == 2) {
        Friction(&tp->Plus.x);
        Friction(&tp->Plus.z);
    }
    if (tp->UpParts != nullptr) SearchPartsRelation(tp->UpParts, tp->Plus);
    FieldStep(&tp->Pos.x, tp->Plus.x);
    FieldStep(&tp->Pos.z, tp->Plus.z);
    tp->Pos.y += tp->Plus.y;
}
