// The radar: the field from above, characters as turned icons, landed bases as squares.
#include "assets/assets.h"
#include "scene/draw_device.h"
#include "scene/scene.h"

// Side 0 is blue and side 1 is red, both at alpha 0x64 (100 of 255).
static const D3DCOLOR RADAR_SIDE_COLOR[2] = {0x640000FF, 0x64FF0000};

void DrawCharaLader() {
    ID3DXSprite* sprite = SceneSprite();
    if (!sprite) return;
    sprite->Begin(D3DXSPRITE_ALPHABLEND);

    D3DXMATRIX scale, rot, move, transform;
    // One texel of the panel texture is stretched 200 by 200 into a green square from x 412 to 612
    // and y 34 to 234.
    D3DXMatrixScaling(&scale, 200.0f, 200.0f, 0.0f);
    D3DXMatrixTranslation(&move, 412.0f, 34.0f, 0.0f);
    D3DXMatrixMultiply(&transform, &scale, &move);
    sprite->SetTransform(&transform);
    RECT pixel = {0, 0, 1, 1};
    sprite->Draw(lpLaderWindowText, &pixel, nullptr, nullptr, 0x6400FF00);

    const RECT icon = {0, 0, 16, 16};
    const RECT base = {0, 0, 64, 64};
    const D3DXVECTOR3 iconCentre(8.0f, 8.0f, 0.0f);
    for (int32_t side = 0; side < 2; side++) {
        for (int32_t k = 0; k < 3; k++) {
            const _CHARA* chara = &Chara[side][k];
            // The side's active character is drawn 1.7 times larger.
            const float s = (TurnCnt[side] == k) ? 1.7f : 1.0f;
            D3DXMatrixScaling(&scale, s, s, s);
            D3DXMatrixRotationZ(&rot, (float)chara->Degree_Y * DEG_TO_RAD);
            // Field x maps to screen x and field z to screen y upward, at 2 pixels per unit. A
            // character at x 10, z 20 lands at (524, 86).
            D3DXMatrixTranslation(&move, 504.0f + 2.0f * chara->Pos.x, 126.0f - 2.0f * chara->Pos.z, 0.0f);
            // Scale, then turn about the icon's centre (iconCentre), then move. The icon spins in
            // place by the character's yaw.
            D3DXMatrixMultiply(&transform, &scale, &rot);
            D3DXMatrixMultiply(&transform, &transform, &move);
            sprite->SetTransform(&transform);
            sprite->Draw(lpCharaLaderText, &icon, &iconCentre, nullptr, RADAR_SIDE_COLOR[side]);
        }
        // Only BaseState 1 puts a square on the radar, with its top-left corner at the mapped
        // point.
        if (Object[side].BaseState == 1) {
            D3DXMatrixTranslation(&move, 504.0f + 2.0f * Object[side].BasePos.x, 126.0f - 2.0f * Object[side].BasePos.z,
                                  0.0f);
            sprite->SetTransform(&move);
            sprite->Draw(lpBaseText, &base, nullptr, nullptr, RADAR_SIDE_COLOR[side]);
        }
    }
    sprite->End();
}
