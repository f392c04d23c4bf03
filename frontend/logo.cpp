// The title's logo and menu words: blueprints whose slots are filled by bricks flying in from off-screen.
#include <cstdio>
#include <cstdlib>

#include "frontend/internal.h"
#include "match/match.h"
#include "platform/sound.h"

_OBJECT TitleObject;
_OBJECT LogoObject[3];
_PARTS TitleParts[TITLE_PARTS_MAX];
_PARTS LogoParts[3][TITLE_PARTS_MAX];
int32_t TPN = 185;
int32_t START_NUM = 66;
int32_t CONFIG_NUM = 85;
int32_t EXIT_NUM = 48;
int32_t SoundCnt = 0;

int32_t LogoBrickCount(const _OBJECT* TmpObject, int32_t TMP_NUM) {
    // Never more bricks than the word's file holds: the missing ones would never settle, so the
    // build-up would not end, and they would fly in from stale records.
    int32_t n = TmpObject->PartsNum < TMP_NUM ? TmpObject->PartsNum : TMP_NUM;
    if (n > TITLE_PARTS_MAX) n = TITLE_PARTS_MAX;
    return n < 0 ? 0 : n;
}

// A brick's rotation from its whole-degree angles, then its world matrix at Pos.
static void SetBrickMatrix(_PARTS* p) {
    D3DXMatrixRotationYawPitchRoll(&p->RotMatrix, (float)p->Degree_Y * 0.017453292f,
                                   (float)p->Degree_X * 0.017453292f, (float)p->Degree_Z * 0.017453292f);
    D3DXMATRIX trans;
    D3DXMatrixTranslation(&trans, p->Pos.x, p->Pos.y, p->Pos.z);
    D3DXMatrixMultiply(&p->Matrix, &p->RotMatrix, &trans);
}

void LogoInit(_OBJECT* TmpObject, const char* FileName, _PARTS* TmpParts, int32_t TMP_NUM, D3DXVECTOR3 TmpPlus,
              D3DXVECTOR3 TmpPos, D3DXVECTOR3 TmpInitPos, D3DXVECTOR3 Flag) {
    std::memset(TmpObject, 0, sizeof(_OBJECT));
    char path[256];
    std::snprintf(path, sizeof(path), ".\\Data\\Object\\%s", FileName);
    if (OpenObject(path, TmpObject) == 0) {
        std::memset(TmpObject, 0, sizeof(_OBJECT));
        ObjectLoadError();
        return;
    }
    TmpObject->DrawFlag = 1;
    TmpObject->BaseState = 1;
    int32_t n = LogoBrickCount(TmpObject, TMP_NUM);
    for (int32_t k = 0; k < n; k++) {
        _PARTS* brick = &TmpParts[k];
        _PARTS* slot = &TmpObject->Parts[k];
        std::memset(brick, 0, sizeof(_PARTS));
        slot->Pos += TmpPos;
        *brick = *slot;
        // Three draws in x, y, z order; only the fly axis keeps its offset.
        float r1 = (float)(rand() % 150);
        float r2 = (float)(rand() % 150);
        float r3 = (float)(rand() % 150);
        brick->Pos.x += Flag.x * (TmpInitPos.x + r1);
        brick->Pos.y += Flag.y * (TmpInitPos.y + r2);
        brick->Pos.z += Flag.z * (TmpInitPos.z + r3);
        brick->State = 3;
        brick->SkillFlag = 0;
        brick->Plus = TmpPlus;
        TmpObject->SetParts[k].SetFlag = 0;
        slot->State = 0;
        brick->UpParts = nullptr;
        brick->DownParts = nullptr;
        SetBrickMatrix(brick);
    }
}

void TitlePartsSet(_OBJECT* TmpObject, _PARTS* TmpParts, int32_t TMP_NUM, D3DXVECTOR3 Flag, int32_t Flag2) {
    int32_t n = LogoBrickCount(TmpObject, TMP_NUM);
    bool complete = true;
    for (int32_t k = 0; k < n; k++) {
        if (!TmpObject->SetParts[k].SetFlag) {
            complete = false;
            break;
        }
    }
    if (complete) {
        TitleFlag++;
        if (SoundCnt < 3) {
            MyPlaySound(lpSetParts, FRONT_SOUND_POOL);
            SoundCnt++;
        }
        return;
    }
    for (int32_t k = 0; k < n; k++) {
        _PARTS* brick = &TmpParts[k];
        const _PARTS* slot = &TmpObject->Parts[k];
        if (brick->State == 3) {
            brick->Pos.x += Flag.x * brick->Plus.x;
            brick->Pos.y += Flag.y * brick->Plus.y;
            brick->Pos.z += Flag.z * brick->Plus.z;
            float* pos[3] = {&brick->Pos.x, &brick->Pos.y, &brick->Pos.z};
            const float target[3] = {slot->Pos.x, slot->Pos.y, slot->Pos.z};
            const float axis[3] = {Flag.x, Flag.y, Flag.z};
            for (int a = 0; a < 3; a++) {
                if (axis[a] != 1.0f) continue;
                bool arrived = Flag2 > 0 ? *pos[a] <= target[a] : *pos[a] >= target[a];
                if (arrived) {
                    *pos[a] = target[a];
                    TmpObject->SetParts[k].SetFlag = 1;
                }
            }
        }
        SetBrickMatrix(brick);
        brick->Sphere.Pos = brick->Pos;
    }
}

// The skip: every brick of the logo and the three words stands on its slot at once.
void TitleSkipBuildUp() {
    struct Word {
        _OBJECT* object;
        _PARTS* parts;
        int32_t num;
    } words[4] = {{&TitleObject, TitleParts, TPN},
                  {&LogoObject[0], LogoParts[0], START_NUM},
                  {&LogoObject[1], LogoParts[1], CONFIG_NUM},
                  {&LogoObject[2], LogoParts[2], EXIT_NUM}};
    for (const Word& w : words) {
        int32_t n = LogoBrickCount(w.object, w.num);
        for (int32_t k = 0; k < n; k++) {
            w.parts[k].Pos = w.object->Parts[k].Pos;
            SetBrickMatrix(&w.parts[k]);
            w.object->SetParts[k].SetFlag = 1;
        }
    }
}

// The menu word's spin: each brick turns about its own vertical axis by `spin` degrees.
void TitleSpinBrick(_OBJECT* word, _PARTS* brick, int32_t k, float spin) {
    const _PARTS* slot = &word->Parts[k];
    D3DXMATRIX rot, trans;
    D3DXMatrixRotationYawPitchRoll(&rot, (spin + (float)slot->Degree_Y) * 0.017453292f,
                                   (float)slot->Degree_X * 0.017453292f, (float)slot->Degree_Z * 0.017453292f);
    D3DXMatrixTranslation(&trans, brick->Pos.x, brick->Pos.y, brick->Pos.z);
    D3DXMatrixMultiply(&brick->Matrix, &rot, &trans);
}
