// The option screen: stage and number of players before a match, over a turning stage preview and
// two animated characters; it fades in and out and always leads into the match.
#include "frontend/internal.h"
#include "platform/directx9.h"
#include "platform/mesh.h"
#include "platform/model.h"
#include "platform/sound.h"
#include "assets/assets.h"
#include "scene/scene.h"

// Runs the option screen as three scene steps. OptionInit loads the texture, five stage meshes,
// the sound pools and two skinned previews, starts the music and hands over to OptionMain.
// OptionMain runs each frame: it reads pad 0, advances both previews' animation time, and steps
// OptionFlag from fade-in (1) through choosing (2) to fade-out (3), then draws and presents. On
// choosing, o_CursorPos.x picks the stage, later stored in GroundNo, and AIWork picks one or two
// players and which preview plays its down track. OptionEnd frees what OptionInit loaded and
// always moves on to GameInit.
int32_t OptionFlag = 0;
bool FadeFlag = 0;
int32_t o_FadeCnt = 0;
D3DXVECTOR2 o_CursorPos(0.0f, 0.0f);
bool RightPush = 0;
bool LeftPush = 0;
bool o_DownPush = 0;
bool o_UpPush = 0;
bool o_ReturnPush = 0;
IDirect3DTexture9* lpOptionText = nullptr;
IDirect3DTexture9* o_lpFadeText = nullptr;
IDirectSoundBuffer8* o_lpCursorMove[FRONT_SOUND_POOL];
IDirectSoundBuffer8* o_lpDecided[FRONT_SOUND_POOL];
IDirectSoundBuffer8* o_lpCursorMove_LR[FRONT_SOUND_POOL];
_CHARA o_Chara[2];
CD3DXObject* o_CharaSkin[2];

namespace {

// Red marks the row or cell under the cursor, green the other text rows, and grey the other stage
// cells and player choices; grey's alpha of 0x96 also makes those cells partly transparent.
const DWORD kRed = 0xFFFF0000;
const DWORD kGreen = 0xFF88F7BF;
const DWORD kGrey = 0x96969696;

// Plays one track of a preview and silences the others.
void SetPreviewTrack(int i, int32_t track) {
    o_Chara[i].MotionNo = track;
    if (!o_CharaSkin[i]) return;
    // Tracks 0 through 8 are each enabled only when equal to `track`, so exactly one plays;
    // MotionNo is recorded even when the skin is missing.
    for (UINT t = 0; t <= 8; t++) o_CharaSkin[i]->SetTrackEnable(t, (int32_t)t == track);
}

// The stick counts past 500 on either side of rest, so small drift does not move the cursor; the
// arrow keys act the same.
bool PadRight(const DIJOYSTATE2& js) { return FrontKeyHeld(VK_RIGHT) || js.lX > 500; }
bool PadLeft(const DIJOYSTATE2& js) { return FrontKeyHeld(VK_LEFT) || js.lX < -500; }

// Wraps over the five stage columns that index ground_x[0..4]: from 4, a step right gives 0; from
// 0, a step left gives 4.
void StepColumn(int dir) {
    MyPlaySound(o_lpCursorMove_LR, FRONT_SOUND_POOL);
    o_CursorPos.x += (float)dir;
    if (o_CursorPos.x > 4.0f) o_CursorPos.x = 0.0f;
    if (o_CursorPos.x < 0.0f) o_CursorPos.x = 4.0f;
}

// A press on the player row toggles one or two players. Without any pad only the computer can be
// the opponent: the choice stays on one player and the screen carries on as usual.
void StepPlayers() {
    if (JoyWork[0] != 1 && JoyWork[1] != 1) {
        AIWork = 1;
        return;
    }
    MyPlaySound(o_lpCursorMove_LR, FRONT_SOUND_POOL);
    AIWork = (AIWork == 1) ? 0 : 1;
}

void Controls(const DIJOYSTATE2& js) {
    bool right = PadRight(js), left = PadLeft(js);
    if (o_CursorPos.y == 0.0f || o_CursorPos.y == 1.0f) {
        // Edge-triggered: each direction acts once when it becomes held, and its latch clears only
        // once it is released.
        if (right && !RightPush) {
            RightPush = 1;
            if (o_CursorPos.y == 0.0f)
                StepColumn(+1);
            else
                StepPlayers();
        }
        if (left && !LeftPush) {
            LeftPush = 1;
            if (o_CursorPos.y == 0.0f)
                StepColumn(-1);
            else
                StepPlayers();
        }
        if (!right) RightPush = 0;
        if (!left) LeftPush = 0;
    }

    // Rows wrap: down from 2 gives 0, and up from 0 gives 2.
    bool down = FrontKeyHeld(VK_DOWN) || js.lY > 500;
    if (down && !o_DownPush) {
        MyPlaySound(o_lpCursorMove, FRONT_SOUND_POOL);
        o_DownPush = 1;
        o_CursorPos.y += 1.0f;
        if (o_CursorPos.y > 2.0f) o_CursorPos.y = 0.0f;
    }
    if (!down) o_DownPush = 0;
    bool up = FrontKeyHeld(VK_UP) || js.lY < -500;
    if (up && !o_UpPush) {
        MyPlaySound(o_lpCursorMove, FRONT_SOUND_POOL);
        o_UpPush = 1;
        o_CursorPos.y -= 1.0f;
        if (o_CursorPos.y < 0.0f) o_CursorPos.y = 2.0f;
    }
    if (!up) o_UpPush = 0;

    // Confirms only on row 2, with Return or pad button 1. o_ReturnPush is cleared only by
    // OptionInit, so a visit confirms once. Setting OptionFlag to 3 starts the fade-out on this
    // same frame.
    if ((FrontKeyHeld(VK_RETURN) || FrontButtonDown(js, 1)) && o_CursorPos.y == 2.0f && !o_ReturnPush) {
        GroundNo = (uint8_t)(int)o_CursorPos.x;
        o_ReturnPush = 1;
        MyPlaySound(o_lpDecided, FRONT_SOUND_POOL);
        FadeFlag = 1;
        OptionFlag = 3;
    }
}

// Each picture resets the sprite transform to identity first. Every picture but the last is
// flushed; End submits the last one.
void DrawPicture(ID3DXSprite* sprite, LONG l, LONG t, LONG r, LONG b, float x, float y, DWORD color, bool last) {
    D3DXMATRIX ident;
    D3DXMatrixIdentity(&ident);
    sprite->SetTransform(&ident);
    RECT rc = {l, t, r, b};
    D3DXVECTOR3 pos(x, y, 0.0f);
    sprite->Draw(lpOptionText, &rc, nullptr, &pos, color);
    if (!last) sprite->Flush();
}

void DrawOption() {
    // Static, so the preview's angle carries over between visits.
    static float Degree_y = 0.0f;  // the preview keeps turning from visit to visit
    IDirect3DDevice9* dev = CDirectX9::_CDirectX9_.lpD3DDevice;
    if (FAILED(dev->BeginScene())) return;
    FrontSetFullViewport();
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, FRONT_CLEAR_COLOR, 1.0f, 0);
    FrontSetCamera(D3DXVECTOR3(0.0f, 50.0f, 100.0f));

    if (OptionFlag == 2) {
        // Turns 0.5 degrees per frame and resets once past 360, so a full turn takes about 720
        // frames.
        D3DXMatrixRotationY(&GroundMatrix, Degree_y * 0.017453292f);
        dev->SetTransform(D3DTS_WORLD, &GroundMatrix);
        dev->SetRenderState(D3DRS_LIGHTING, TRUE);
        DrawMesh(&ground_x[(int)o_CursorPos.x]);
        Degree_y += 0.5f;
        if (Degree_y > 360.0f) Degree_y = 0.0f;

        for (int i = 0; i < 2; i++) {
            if (!o_CharaSkin[i]) continue;
            o_CharaSkin[i]->UpdateFrameMatrices(o_CharaSkin[i]->pFrameRoot, &o_Chara[i].Matrix);
            o_CharaSkin[i]->Render();
        }
    }

    // Without a sprite (its creation failed) the rows and the fade are not shown; the screen still runs.
    ID3DXSprite* sprite = CDirectX9::_CDirectX9_.lpSprite;
    if (OptionFlag == 2 && sprite) {
        int x = (int)o_CursorPos.x, y = (int)o_CursorPos.y;
        sprite->Begin(D3DXSPRITE_ALPHABLEND);
        // Source cells in lpOptionText: five stage cells are 30 pixels wide on a 33-pixel pitch
        // and are drawn 90 pixels apart from x 285. For example, column 2 takes pixels 66 to 96
        // and is drawn at x 465.
        DrawPicture(sprite, 0, 0, 160, 55, 400, 100, y == 0 ? kRed : kGreen, false);
        for (int i = 0; i < 5; i++)
            DrawPicture(sprite, 33 * i, 64, 33 * i + 30, 118, (float)(285 + 90 * i), 180, x == i ? kRed : kGrey, false);
        for (int i = 0; i < 2; i++)
            DrawPicture(sprite, 0, 128 + 64 * i, 191, 182 + 64 * i, (float)(240 + 300 * i), 360,
                        i == AIWork ? kRed : kGrey, false);
        DrawPicture(sprite, 0, 256, 158, 310, 405, 500, y == 2 ? kRed : kGreen, true);
        sprite->End();
    }

    // The 1x1 fade texture is scaled over 1024x768. Its alpha is the low byte of o_FadeCnt, so 255
    // is opaque and 0 is invisible.
    if (FadeFlag && sprite) {
        D3DXMATRIX scale;
        D3DXMatrixScaling(&scale, 1024.0f, 768.0f, 1.0f);
        sprite->Begin(D3DXSPRITE_ALPHABLEND);
        sprite->SetTransform(&scale);
        sprite->Draw(o_lpFadeText, nullptr, nullptr, nullptr, ((DWORD)(o_FadeCnt & 255) << 24) | 0x0000FF);
        sprite->End();
    }
    dev->EndScene();
}

}  // namespace

// Every visit starts on stage 0, row 0, with the fade fully opaque.
void OptionInit() {
    o_ReturnPush = 0;
    o_CursorPos = D3DXVECTOR2(0.0f, 0.0f);
    OptionFlag = 1;
    FadeFlag = 1;
    o_FadeCnt = 255;

    LoadText(&lpOptionText, ".\\Data\\Texture\\Option2.bmp", 512, 512, 0xFF000000);
    LoadText(&o_lpFadeText, ".\\Data\\Texture\\キャラ_レーダーウィンドウ.bmp", 1, 1, 0);

    LoadMesh(&ground_x[0], ".\\Data\\Xfile\\Field2.x");
    LoadMesh(&ground_x[1], ".\\Data\\Xfile\\Field3.x");
    LoadMesh(&ground_x[2], ".\\Data\\Xfile\\Ground2.x");
    LoadMesh(&ground_x[3], ".\\Data\\Xfile\\Ground2.x");
    LoadMesh(&ground_x[4], ".\\Data\\Xfile\\Field5.x");

    FrontLoadPool(o_lpCursorMove, ".\\Data\\Sound\\b_002.wav");
    FrontLoadPool(o_lpDecided, ".\\Data\\Sound\\b_003.wav");
    FrontLoadPool(o_lpCursorMove_LR, ".\\Data\\Sound\\b_008.wav");

    // A preview whose file is missing stays without hierarchy and is neither animated nor drawn.
    o_CharaSkin[0] = new CD3DXObject();
    o_CharaSkin[0]->Load(".\\Data\\Xfile\\Chara0Skin0.003_070222.x");
    o_CharaSkin[1] = new CD3DXObject();
    o_CharaSkin[1]->Load(".\\Data\\Xfile\\Chara1Skin0.003_070222.x");

    // Both previews stand on track 6, fall on track 7, and advance 0.02 per frame.
    for (int i = 0; i < 2; i++) {
        o_Chara[i].MotionStand = 6;
        o_Chara[i].MotionDown = 7;
        o_Chara[i].MotionTime = 0.0f;
        o_Chara[i].MotionSpeed = 0.02f;
        SetPreviewTrack(i, o_Chara[i].MotionStand);
    }
    D3DXMATRIX rot, trans;
    // -0.34906587 radians tilts both previews 20 degrees about x; they stand at y 40 and z 80,
    // with x at 10 and -7.
    D3DXMatrixRotationX(&rot, -0.34906587f);
    D3DXMatrixTranslation(&trans, 10.0f, 40.0f, 80.0f);
    D3DXMatrixMultiply(&o_Chara[0].Matrix, &rot, &trans);
    D3DXMatrixTranslation(&trans, -7.0f, 40.0f, 80.0f);
    D3DXMatrixMultiply(&o_Chara[1].Matrix, &rot, &trans);

    // The music started here is stopped, not rewound, in OptionEnd; OptionReleased stays 0 until
    // OptionEnd sets it.
    FrontPlayLooping(lpOptionSound);
    OptionReleased = 0;

    FrontSetLight0(0.0f);  // a directional light has no range
    pp = OptionMain;
}

void OptionMain() {
    DIJOYSTATE2 js;
    FrontReadPad0(&js);

    for (int i = 0; i < 2; i++) {
        // A DashFlag of 1 adds 0.03, for a time step of 0.05 per frame.
        o_Chara[i].MotionTime += o_Chara[i].MotionSpeed + 0.03f * (float)o_Chara[i].DashFlag;
        if (o_CharaSkin[i]) o_CharaSkin[i]->Update(o_Chara[i].MotionTime);
    }

    // Fade-in: from 255, down 10 per frame, o_FadeCnt goes below 0 on frame 26 (255 - 260 = -5);
    // it is clamped to 0 and choosing begins.
    switch (OptionFlag) {
    case 1:
        o_FadeCnt -= 10;
        if (o_FadeCnt < 0) {
            o_FadeCnt = 0;
            FadeFlag = 0;
            OptionFlag = 2;
        }
        break;
    case 2:
        Controls(js);
        break;
    }
    // Checked after the switch, so the fade-out begins on the frame Controls confirms. From 0, it
    // passes 255 after 26 frames (260); that frame is still drawn before OptionEnd runs.
    if (OptionFlag == 3) {
        o_FadeCnt += 10;
        if (o_FadeCnt > 255) {
            o_FadeCnt = 255;
            pp = OptionEnd;
        }
    }

    // The AIWork index selects which preview plays its down track; the other one stands.
    for (int i = 0; i < 2; i++) SetPreviewTrack(i, i == AIWork ? o_Chara[i].MotionDown : o_Chara[i].MotionStand);

    DrawOption();
    CDirectX9::_CDirectX9_.lpD3DDevice->Present(nullptr, nullptr, nullptr, nullptr);
}

// Releases everything OptionInit loaded and deletes both previews. Whatever was chosen, the next
// step is GameInit.
void OptionEnd() {
    OptionReleased = 1;
    FrontReleaseTexture(&lpOptionText);
    FrontReleaseTexture(&o_lpFadeText);
    for (int i = 0; i < 5; i++) ReleaseMesh(&ground_x[i]);
    FrontReleasePool(o_lpCursorMove, FRONT_SOUND_POOL);
    FrontReleasePool(o_lpDecided, FRONT_SOUND_POOL);
    FrontReleasePool(o_lpCursorMove_LR, FRONT_SOUND_POOL);
    for (int i = 0; i < 2; i++) {
        if (o_CharaSkin[i]) {
            o_CharaSkin[i]->Release();
            delete o_CharaSkin[i];
            o_CharaSkin[i] = nullptr;
        }
    }
    FrontStop(lpOptionSound);
    pp = GameInit;
}
