// The predicted throw arc: white dots along the path a throw would take now.
#include <cmath>

#include "assets/assets.h"
#include "scene/draw_device.h"
#include "scene/scene.h"

// A throw power beyond any reachable value could make the arc run very long; this bounds the dots.
static const int32_t LOCUS_MAX_POINTS = 10000;

void LocusFunc(_CHARA TmpChara, _THROW TmpThrow, int32_t i) {
    (void)i;
    const _MY_COLOR white = {255, 255, 255, 255};
    D3DXVECTOR3 p = TmpChara.Pos;
    float speedZ = (float)(TmpThrow.Power * cos(TmpThrow.Degree * 3.1415926 / 180.0));
    float speedY = (float)(TmpThrow.Power * sin(TmpThrow.Degree * 3.1415926 / 180.0));

    D3DXMATRIX turn;
    D3DXMatrixRotationY(&turn, (float)TmpChara.Degree_Y * DEG_TO_RAD);
    D3DXVECTOR3 forward(0.0f, 0.0f, speedZ);
    D3DXVECTOR3 step;
    D3DXVec3TransformCoord(&step, &forward, &turn);

    for (int32_t n = 0; n < LOCUS_MAX_POINTS; n++) {
        p += step;
        p.y += speedY;
        speedY -= 0.5f;
        if (!(p.y > 1.0f)) break;
        DrawPointSprite(p, lpPointSpriteText, white, 0.05f);
    }
}
