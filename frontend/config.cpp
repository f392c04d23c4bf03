// The button-assignment screen: which pad button performs each of the nine pad actions.
#include "frontend/internal.h"
#include "platform/directx9.h"
#include "platform/mesh.h"
#include "platform/sound.h"
#include "scene/scene.h"

// Rows 0 to 8 are the nine actions in the order CopyButtonsToJoyAct reads BN; row 9 is the exit
// row.
int32_t CursorPos_Y = 0;
// Once set, ConfigMain ignores all input and DrawConfig runs the fade-out.
bool Back = 0;
// The fade adds 10 per drawn frame, so after 26 frames it reaches 260, passes 255 and ConfigEnd is
// queued.
int32_t c_FadeCnt = 0;
bool c_UpPush = 0;
bool c_DownPush = 0;
bool c_EnterPush = 0;
IDirect3DTexture9* lpConfigText = nullptr;
IDirect3DTexture9* c_lpFadeText = nullptr;
IDirectSoundBuffer8* c_lpCursorMove[FRONT_SOUND_POOL];
IDirectSoundBuffer8* c_lpDecided[FRONT_SOUND_POOL];
IDirectSoundBuffer8* c_lpCursorMove_LR[FRONT_SOUND_POOL];

// Only the exit row calls this, so assignments made on this screen reach JoyAct only when the
// screen is left through row 9.
void CopyButtonsToJoyAct() {
    JoyAct.Attack = (uint8_t)BN[0];
    JoyAct.Jump = (uint8_t)BN[1];
    JoyAct.Take = (uint8_t)BN[2];
    JoyAct.Change = (uint8_t)BN[3];
    JoyAct.Base = (uint8_t)BN[4];
    JoyAct.CameraPlus = (uint8_t)BN[5];
    JoyAct.CameraMinus = (uint8_t)BN[6];
    JoyAct.CameraBack = (uint8_t)BN[7];
    JoyAct.Pause = (uint8_t)BN[8];
}

// The button moves to this row, and the row that held it takes this row's old button. For example,
// with BN[0]=0 and BN[2]=2, AssignButton(0, 2) leaves BN[0]=2 and BN[2]=0. If the row already
// holds b, nothing changes.
void AssignButton(int32_t row, int32_t b) {
    for (int32_t j = 0; j < 9; j++) {
        if (BN[j] == b) {
            BN[j] = BN[row];
            break;
        }
    }
    BN[row] = b;
}

namespace {

void DrawConfig() {
    IDirect3DDevice9* dev = CDirectX9::_CDirectX9_.lpD3DDevice;
    // When BeginScene fails, nothing is drawn and the fade counter does not advance in that frame.
    if (FAILED(dev->BeginScene())) return;
    FrontSetFullViewport();
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, FRONT_CLEAR_COLOR, 1.0f, 0);

    // Without a sprite (its creation failed) the screen shows no pictures but still runs and fades out.
    ID3DXSprite* sprite = CDirectX9::_CDirectX9_.lpSprite;
    D3DXMATRIX ident, scale, trans, m;
    if (sprite) {
        D3DXMatrixIdentity(&ident);
        sprite->Begin(D3DXSPRITE_ALPHABLEND);
        sprite->SetTransform(&ident);
        RECT panel = {0, 0, 300, 440};
        D3DXVECTOR3 panelPos(256.0f, 196.0f, 0.0f);
        sprite->Draw(lpConfigText, &panel, nullptr, &panelPos, 0xFFFFFFFF);
        RECT caption = {0, 480, 400, 511};
        D3DXVECTOR3 captionPos(330.0f, 100.0f, 0.0f);
        sprite->Draw(lpConfigText, &caption, nullptr, &captionPos, 0xFFFFFFFF);

        // The 1x1 fade texture is scaled into a 300 by 42 bar over the cursor row; for row 9 it
        // sits at y = 196 + 360 = 556.
        D3DXMatrixScaling(&scale, 300.0f, 42.0f, 100.0f);
        D3DXMatrixTranslation(&trans, 242.0f, (float)(196 + 40 * CursorPos_Y), 0.0f);
        D3DXMatrixMultiply(&m, &scale, &trans);
        sprite->SetTransform(&m);
        sprite->Draw(c_lpFadeText, nullptr, nullptr, nullptr, 0x9600FF00);
        sprite->Flush();

        for (int row = 0; row < 9; row++) {
            int32_t b = BN[row];
            // Label cells exist for buttons 0..11 only; a higher button would read the caption below them.
            if (b < 0 || b >= CONFIG_LABEL_BUTTONS) continue;
            D3DXMatrixTranslation(&m, 782.0f, (float)(196 + 40 * row), 0.0f);
            sprite->SetTransform(&m);
            // Each button has a 40-pixel-high cell in column 360..440 of the config texture;
            // button 3 reads y 120..160.
            RECT label = {360, 40 * b, 440, 40 * b + 40};
            sprite->Draw(lpConfigText, &label, nullptr, nullptr, 0xFFFFFFFF);
            sprite->Flush();
        }
        sprite->End();
    }

    if (Back) {
        if (sprite) {
            D3DXMatrixScaling(&scale, 1024.0f, 768.0f, 1.0f);
            sprite->Begin(D3DXSPRITE_ALPHABLEND);
            sprite->SetTransform(&scale);
            // The low byte of the fade counter becomes the alpha of a full-screen quad.
            sprite->Draw(c_lpFadeText, nullptr, nullptr, nullptr, ((DWORD)(c_FadeCnt & 0xFF) << 24) | 0x0D63AA);
            sprite->End();
        }
        c_FadeCnt += 10;
        if (c_FadeCnt > 255) pp = ConfigEnd;
    }
    DrawInformation();
    dev->EndScene();
}

}  // namespace

void ConfigInit() {
    ConfigReleased = 0;
    CursorPos_Y = 0;
    // This texture is 1 by 1 and is stretched by the sprite transforms to make both the cursor bar
    // and the fade quad.
    LoadText(&c_lpFadeText, ".\\Data\\Texture\\キャラ_レーダーウィンドウ.bmp", 1, 1, 0);
    LoadText(&lpConfigText, ".\\Data\\Texture\\Config.bmp", 512, 512, 0);
    FrontLoadPool(c_lpCursorMove, ".\\Data\\Sound\\b_002.wav");
    FrontLoadPool(c_lpDecided, ".\\Data\\Sound\\b_003.wav");
    FrontLoadPool(c_lpCursorMove_LR, ".\\Data\\Sound\\b_008.wav");
    FrontPlayLooping(lpOptionSound);
    Back = 0;
    c_FadeCnt = 0;
    // The next call through pp runs ConfigMain.
    pp = ConfigMain;
}

void ConfigMain() {
    DIJOYSTATE2 js;
    FrontReadPad0(&js);

    if (!Back) {
        // The latch makes a held key or stick move the cursor one step per press; the cursor wraps
        // between 0 and 9.
        bool down = FrontKeyHeld(VK_DOWN) || js.lY > 500;
        if (down && !c_DownPush) {
            MyPlaySound(c_lpCursorMove, FRONT_SOUND_POOL);
            c_DownPush = 1;
            if (++CursorPos_Y > 9) CursorPos_Y = 0;
        }
        if (!down) c_DownPush = 0;

        bool up = FrontKeyHeld(VK_UP) || js.lY < -500;
        if (up && !c_UpPush) {
            MyPlaySound(c_lpCursorMove, FRONT_SOUND_POOL);
            c_UpPush = 1;
            if (--CursorPos_Y < 0) CursorPos_Y = 9;
        }
        if (!up) c_UpPush = 0;

        // Enter acts only on the exit row.
        bool enter = FrontKeyHeld(VK_RETURN) || FrontButtonDown(js, 1);
        if (enter && !c_EnterPush) {
            c_EnterPush = 1;
            if (CursorPos_Y == 9) {
                MyPlaySound(c_lpDecided, FRONT_SOUND_POOL);
                Back = 1;
                CopyButtonsToJoyAct();
            }
        }
        if (!enter) c_EnterPush = 0;

        // Every pad button held in this frame is assigned, lowest number first, so the highest
        // held button ends up on the row. The keyboard can only move the cursor. Pad button 1,
        // which also confirms, is assigned like any other button on rows 0 to 8.
        if (CursorPos_Y != 9) {
            for (int32_t b = 0; b < 128; b++)
                if (FrontButtonDown(js, b)) AssignButton(CursorPos_Y, b);
        }
    }

    DrawConfig();
    CDirectX9::_CDirectX9_.lpD3DDevice->Present(nullptr, nullptr, nullptr, nullptr);
}

void ConfigEnd() {
    // Releasing every texture and pool, stopping the music and queueing TitleInit undoes what
    // ConfigInit set up.
    ConfigReleased = 1;
    FrontReleaseTexture(&lpConfigText);
    FrontReleaseTexture(&c_lpFadeText);
    FrontReleasePool(c_lpCursorMove, FRONT_SOUND_POOL);
    FrontReleasePool(c_lpDecided, FRONT_SOUND_POOL);
    FrontReleasePool(c_lpCursorMove_LR, FRONT_SOUND_POOL);
    FrontStop(lpOptionSound);
    pp = TitleInit;
}
