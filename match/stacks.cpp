// Part stacks (moving a column, knocking a part loose) and the flight of a thrown part.
#include <cstdlib>

#include "match/match.h"

void SearchPartsRelation(_PARTS* Parts, D3DXVECTOR3 Plus) {
    // A column holds at most every part of the match; a fitted or carried part never moves with it.
    _PARTS* p = Parts;
    for (int n = 0; p != nullptr && n < PARTS_MAX; n++) {
        if (p->State == 1 || p->State == 4) break;
        p->Pos.y += Plus.y;
        p = p->UpParts;
        if (p == Parts) break;
    }
}

void LetItBeNull(_PARTS* Parts) {
    if (Parts->UpParts != nullptr) {
        if (Parts->UpParts->DownParts == Parts) Parts->UpParts->DownParts = nullptr;
        Parts->UpParts = nullptr;
    }
    // The part hops away, so it no longer rests on the part below either.
    if (Parts->DownParts != nullptr) {
        if (Parts->DownParts->UpParts == Parts) Parts->DownParts->UpParts = nullptr;
        Parts->DownParts = nullptr;
    }
    float x = ((rand() % 2) * 2 - 1) / 10.0f;
    float z = ((rand() % 2) * 2 - 1) / 10.0f;
    Parts->Plus = D3DXVECTOR3(x, 0.5f, z);
    Parts->State = 3;
}

void ThrowFunc(D3DXVECTOR3* Plus, _THROW* TmpThrow) {
    D3DXVECTOR3 forward(0.0f, 0.0f, TmpThrow->Speed_Z / 5.0f);
    D3DXVec3TransformCoord(Plus, &forward, &TmpThrow->RotMatrix);
    Plus->y = TmpThrow->Speed_Y / 5.0f;
    TmpThrow->Speed_Y -= 0.1f;
}
