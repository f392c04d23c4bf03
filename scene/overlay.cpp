// Flat pictures over each view: status windows, split-screen divider, count-down, and the empty hooks.
#include "assets/assets.h"
#include "scene/draw_device.h"
#include "scene/scene.h"

static RECT MakeRect(LONG left, LONG top, LONG right, LONG bottom) {
    RECT r;
    r.left = left;
    r.top = top;
    r.right = right;
    r.bottom = bottom;
    return r;
}

// Width factor of each status window; carried from match to match.
static float Size[2][3];

// Left edge of window k, by which character is active.
static const int32_t WINDOW_OFFSET[3][3] = {{0, 256, 384}, {0, 128, 384}, {0, 128, 256}};

// Name plates in the name picture: top and bottom rows per side and character.
static const LONG NAME_ROWS[2][3][2] = {{{0, 61}, {62, 122}, {122, 191}}, {{192, 253}, {254, 315}, {315, 382}}};

void DrawStatusWindow(int32_t E_OR_F) {
    ID3DXSprite* sprite = SceneSprite();
    if (!sprite || E_OR_F < 0 || E_OR_F > 1) return;
    const int32_t E = E_OR_F;
    const int32_t active = TurnCnt[E];
    const int32_t row = (active >= 0 && active < 3) ? active : 0;
    const float x0 = (float)(200 * AIWork + 5 + 512 * E);

    sprite->Begin(D3DXSPRITE_ALPHABLEND);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    sprite->SetTransform(&identity);
    const RECT window = MakeRect(0, 0, 255, 126);
    for (int32_t k = 0; k < 3; k++) {
        if (k == active) {
            Size[E][k] += 0.03f;
            if (Size[E][k] > 1.0f) Size[E][k] = 1.0f;
        } else {
            Size[E][k] -= 0.03f;
            if (Size[E][k] < 0.5f) Size[E][k] = 0.5f;
        }
        D3DXMATRIX scale, move, transform;
        D3DXMatrixScaling(&scale, Size[E][k], 1.0f, 1.0f);
        D3DXMatrixTranslation(&move, x0 + (float)WINDOW_OFFSET[row][k], 640.0f, 0.0f);
        D3DXMatrixMultiply(&transform, &scale, &move);
        sprite->SetTransform(&transform);

        sprite->Draw(lpStatusWindowText, &window, nullptr, nullptr, 0xFFFFFFFF);
        if (k > 0) sprite->Flush();
        // Spent stamina as a red strip from the top; kept within the window's rows.
        int32_t h = (int32_t)(120.0f - Chara[E][k].StaminaGaze);
        if (h < 0) h = 0;
        if (h > 126) h = 126;
        const RECT strip = MakeRect(0, 0, 255, h);
        sprite->Draw(lpStatusWindowText, &strip, nullptr, nullptr, 0xBEFF0000);
        sprite->Flush();
        if (Skill[E].Mode == 2 && Skill[E].TargetNo == k)
            sprite->Draw(lpStatusWindowText, &window, nullptr, nullptr, 0xFF00FF00);
        const RECT name = MakeRect(0, NAME_ROWS[E][k][0], 130, NAME_ROWS[E][k][1]);
        sprite->Draw(lpNameText, &name, nullptr, nullptr, 0xFFFFFFFF);
    }
    sprite->End();
}

void DrawWindowDevideLine(int32_t IsOneDisplay) {
    ID3DXSprite* sprite = SceneSprite();
    if (!sprite) return;
    sprite->Begin(D3DXSPRITE_ALPHABLEND);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    sprite->SetTransform(&identity);
    if (IsOneDisplay != 1) {
        const RECT tile = MakeRect(0, 0, 64, 40);
        D3DXMATRIX rot;
        D3DXMatrixRotationZ(&rot, 1.5707964f);
        for (int32_t i = 0; i < 12; i++) {
            D3DXMATRIX move, transform;
            D3DXMatrixTranslation(&move, 525.0f, (float)(64 * i), 0.0f);
            D3DXMatrixMultiply(&transform, &rot, &move);
            sprite->SetTransform(&transform);
            sprite->Draw(lpWindowDevideText, &tile, nullptr, nullptr, 0xFFFFFFFF);
        }
    }
    sprite->End();
}

void DrawCountDown() {
    ID3DXSprite* sprite = SceneSprite();
    if (!sprite) return;
    // The picture holds four rows, one per step; past the last step there is nothing to show.
    if (StartCountDown < 0 || StartCountDown > 3) return;
    sprite->Begin(D3DXSPRITE_ALPHABLEND);
    const RECT row = MakeRect(0, 512 * StartCountDown, 2048, 512 * StartCountDown + 512);
    // The sum of a half scaling and a translation: w becomes 2, halving the translation too.
    D3DXMATRIX scale, move;
    D3DXMatrixScaling(&scale, 0.5f, 0.5f, 1.0f);
    D3DXMatrixTranslation(&move, -488.0f, 337.0f, 0.0f);
    D3DXMATRIX transform = scale + move;
    sprite->SetTransform(&transform);
    sprite->Draw(lpCountDownText, &row, nullptr, nullptr, 0xFFFF0000);
    sprite->End();
}

void DrawVolt(_CHARA TmpChara) { (void)TmpChara; }

void DrawResult() {}

void DrawInformation() {}
