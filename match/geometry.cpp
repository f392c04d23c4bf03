// Geometry helpers: sphere contact, heading between two points, a character's turn matrix.
#include <cmath>

#include "match/match.h"

int Collision(_SPHERE* thingA, _SPHERE* thingB) {
    float dx = thingB->Pos.x - thingA->Pos.x;
    float dy = thingB->Pos.y - thingA->Pos.y;
    float dz = thingB->Pos.z - thingA->Pos.z;
    float dist = sqrtf(dx * dx + dy * dy + dz * dz);
    // Written so that a distance that is not a number never counts as contact.
    return (dist <= thingA->Radius + thingB->Radius) ? 1 : 0;
}

int GetDegree(D3DXVECTOR3 Pos1, D3DXVECTOR3 Pos2) {
    D3DXVECTOR3 d = Pos1 - Pos2;
    D3DXVec3Normalize(&d, &d);
    D3DXVECTOR3 back(0.0f, 0.0f, -1.0f);
    float c = D3DXVec3Dot(&d, &back);
    // Rounding may put the cosine a hair outside -1..1; a bad position gives no number at all.
    if (!(c == c)) c = 0.0f;
    if (c > 1.0f) c = 1.0f;
    if (c < -1.0f) c = -1.0f;
    // The arc cosine is rounded to single precision before scaling, so a right angle comes out whole.
    float a = acosf(c);
    a = a * 57.2957763671875f;
    if (d.x < 0.0f) return (int)a;
    return (int)(-a);
}

void GetTurnCharaMatrix(D3DXMATRIX* out, _CHARA TmpChara) {
    D3DXMATRIX rot, trans;
    D3DXMatrixRotationY(&rot, TmpChara.Degree_Y * 0.017453292f);
    D3DXMatrixTranslation(&trans, TmpChara.Pos.x, TmpChara.Pos.y, TmpChara.Pos.z);
    D3DXMatrixMultiply(out, &rot, &trans);
}
