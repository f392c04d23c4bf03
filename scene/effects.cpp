// Hit stars, the skill aura and the attack debris. Each advances once per call, that is once per drawn view.
#include <cmath>
#include <cstdlib>

#include "assets/assets.h"
#include "scene/draw_device.h"
#include "scene/scene.h"

// Each live star is drawn where it is, then moved by Plus, pulled down by 0.02 in y and faded by 5
// in alpha. A star that starts at A 255 is drawn 52 times: on the 52nd call it is drawn at A 0,
// drops to -5 and dies.
void DamagedEffect() {
    for (int32_t i = 0; i < DAMAGE_MAX; i++) {
        _DAMAGE* star = &Damage[i];
        if (star->LiveFlag != 1) continue;
        DrawPointSprite(star->Pos, lpStarText, star->Color, star->Size);
        star->Pos += star->Plus;
        star->Plus.y -= 0.02f;
        star->Color.A -= 5;
        if (star->Color.A < 0) star->LiveFlag = 0;
    }
}

void AuraEffect(D3DXVECTOR3 TmpPos, int32_t E_Ang, float E_Z, float Ang_Cnt_Plus, int32_t Aura_Num,
                _MY_COLOR Aura_COLOR, int32_t kaku) {
    // These two counters are shared by every aura and kept between calls, so each aura drawn in a
    // view advances them again.
    static float E_Y = 6.0f;
    static float Ang_Cnt = 0.0f;
    IDirect3DDevice9* dev = SceneDevice();
    // Aura_Num and kaku are divisors below, so zero or negative counts draw nothing.
    if (!dev || Aura_Num <= 0 || kaku <= 0) return;

    dev->SetFVF(D3DFVF_TLVERTEX);
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    // Additive blending for the panels; it is set back to inverse source alpha at the end, but the
    // cull mode is left as the last pass set it.
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);

    // E_Y is the panel height. Starting at 6.0, the first call makes it 6.5, which wraps to 0. It
    // then climbs 0.5 per call back to 6.0.
    E_Y += 0.5f;
    if (E_Y > 6.0f) E_Y = 0.0f;
    Ang_Cnt += Ang_Cnt_Plus;
    if (Ang_Cnt > 360.0f) Ang_Cnt = 0.0f;

    const DWORD colour = PackColor(Aura_COLOR);
    // With kaku 5: half is 36, turnStep is 72 and t is tan 36° ≈ 0.727. The panel half-width t·r
    // makes five panels a closed pentagon around the centre. Integer division makes a count such
    // as 7 leave a gap.
    const int32_t half = 360 / (kaku * 2);
    const int32_t turnStep = 360 / kaku;
    const float t = (float)tan(half * 3.1415926 / 180.0);

    // Panels facing away first, then those facing the eye.
    const DWORD passes[2] = {D3DCULL_CW, D3DCULL_CCW};
    for (DWORD cull : passes) {
        dev->SetRenderState(D3DRS_CULLMODE, cull);
        for (int32_t i = 0; i < Aura_Num; i++) {
            // Ring i grows outward and tilts further. With the call in RenderProc (E_Z 1.2, E_Ang
            // 50, Aura_Num 2), ring 0 has r 0.6 and tilt 25°, and ring 1 has r 1.2 and tilt 50°.
            const float r = E_Z / (float)Aura_Num * (float)(i + 1);
            const int32_t a = (E_Ang / Aura_Num) * (i + 1);
            const float s = (float)sin(a * 3.1415926 / 180.0);
            const float c = (float)cos(a * 3.1415926 / 180.0);
            const float lowY = r * s * c;
            const float z = r * s * s - r;
            for (int32_t j = 0; j < kaku; j++) {
                _TLVERTEX v[4] = {
                    {D3DXVECTOR3(-t * r, lowY, z), colour, {0.0f, 0.0f}},
                    {D3DXVECTOR3(-t * r, E_Y + lowY, z), colour, {1.0f, 0.0f}},
                    {D3DXVECTOR3(t * r, E_Y + lowY, z), colour, {1.0f, 1.0f}},
                    {D3DXVECTOR3(t * r, lowY, z), colour, {0.0f, 1.0f}},
                };
                // Panels are spaced turnStep apart. Ring i turns with Ang_Cnt divided by i+1, so
                // the inner ring spins fastest.
                const float yaw = (float)(turnStep * j) + Ang_Cnt / (float)(i + 1);
                D3DXMATRIX rot, move, world;
                D3DXMatrixRotationYawPitchRoll(&rot, yaw * DEG_TO_RAD, (float)(-a) * DEG_TO_RAD, 0.0f);
                D3DXMatrixTranslation(&move, TmpPos.x, TmpPos.y, TmpPos.z);
                D3DXMatrixMultiply(&world, &rot, &move);
                dev->SetTransform(D3DTS_WORLD, &world);
                dev->SetTexture(0, lpEffect);
                dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(_TLVERTEX));
            }
        }
    }
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}

void RespawnRock(_ROCK* rock) {
    D3DXVECTOR3 dir;
    // Each axis is drawn from -250 to 249 before normalising, giving a random direction.
    dir.x = (float)(rand() % 500 - 250);
    dir.y = (float)(rand() % 500 - 250);
    dir.z = (float)(rand() % 500 - 250);
    D3DXVec3Normalize(&rock->Pos, &dir);  // a zero draw stays zero and respawns on the next call
    rock->Pos *= 5.0f;
    rock->Plus = D3DXVECTOR3(rock->Pos.x / 20.0f, rock->Pos.y / 20.0f, rock->Pos.z / 20.0f);
}

namespace {
// One distance band of a spark: how many times it is drawn, its colour and size, and the divisor
// on its inward step.
struct RockBand {
    int32_t draws;
    _MY_COLOR color;
    float size;
    float divisor;
};
// Outer to inner: the closer a spark, the more often it is drawn, the larger and the whiter.
const RockBand ROCK_BANDS[4] = {
    {2, {255, 255, 0, 255}, 0.015f, 1.0f},
    {3, {255, 0, 0, 255}, 0.02f, 2.0f},
    {4, {255, 0, 116, 255}, 0.04f, 3.0f},
    {5, {255, 255, 255, 255}, 0.08f, 4.0f},
};
}  // namespace

void RockEffect(_ROCK* rock, D3DXVECTOR3 TmpPos) {
    // A spark within 0.03 of the centre, or one whose respawn drew a zero direction, is respawned
    // before drawing.
    float L = D3DXVec3Length(&rock->Pos);
    if (L <= 0.03f) {
        RespawnRock(rock);
        L = D3DXVec3Length(&rock->Pos);
    }
    // Band by distance from the centre. The inward step is Plus divided by the band's divisor. For
    // a spark respawned at 5 units, that is 0.25 per call down to 4, 0.125 below 4, about 0.083
    // below 3 and 0.0625 below 2, so sparks slow as they close in.
    const RockBand& band = L >= 4.0f ? ROCK_BANDS[0] : L >= 3.0f ? ROCK_BANDS[1] : L >= 2.0f ? ROCK_BANDS[2] : ROCK_BANDS[3];
    const D3DXVECTOR3 at = TmpPos + rock->Pos;
    for (int32_t n = 0; n < band.draws; n++) DrawPointSprite(at, lpPointSpriteText, band.color, band.size);
    rock->Pos.x -= rock->Plus.x / band.divisor;
    rock->Pos.y -= rock->Plus.y / band.divisor;
    rock->Pos.z -= rock->Plus.z / band.divisor;
}
