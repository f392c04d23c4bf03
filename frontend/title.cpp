// The title screen: the logo and the menu words build up from flying bricks, then a cursor picks
// Start, Config or Exit; the chosen word bursts apart while the screen fades out.
#include "frontend/internal.h"
#include "platform/directx9.h"
#include "platform/mesh.h"
#include "platform/sound.h"
#include "assets/assets.h"
#include "scene/scene.h"

// Runs the title screen as three scene steps. TitleInit resets the flags, loads brick meshes,
// sounds and music, lays out the logo and three menu words with LogoInit, and hands over to
// TitleMain. Each TitleMain frame flies the word for the current TitleFlag stage; TitlePartsSet
// raises the stage, and stage 4 runs the menu, which a skip can also reach. A choice sets
// DecidedMenu: the chosen word's bricks scatter in x while DrawTitle raises FadeCnt. Past 255,
// GoToFlag takes MenuFlag, and TitleEnd frees resources and routes 0 to options, 1 to config and 2
// to quit.
int32_t TitleFlag = 0;
bool TitleSkipFlag = 0;
int32_t MenuFlag = 0;
// The y value follows -14 * MenuFlag - 3: -3, -17 and -31 for Start, Config and Exit.
D3DXVECTOR3 CursorPos(-35.0f, -3.0f, 0.0f);
bool DownPush = 0;
bool UpPush = 0;
bool ReturnPush = 0;
bool DecidedMenu = 0;
int32_t FadeCnt = 0;
// Current spin angle in degrees of each menu word.
float LogoRotPlus[3];
int32_t LogoRotWait = 0;
_CAMERA TitleCamera;
IDirectSoundBuffer8* lpSetParts[FRONT_SOUND_POOL];
IDirectSoundBuffer8* lpCursorMove[FRONT_SOUND_POOL];
IDirectSoundBuffer8* lpDecided[FRONT_SOUND_POOL];
IDirect3DTexture9* lpFadeText = nullptr;
// True only until the first TitleInit has copied the button table into JoyAct.
bool ClientStartedNow = 1;

namespace {

struct TitleWord {
    _OBJECT* object;
    _PARTS* parts;
    int32_t* num;
};
// i must be 0..2; MoveCursor keeps MenuFlag in that range. `num` points at the live count
// variable.
TitleWord MenuWord(int32_t i) {
    static int32_t* nums[3] = {&START_NUM, &CONFIG_NUM, &EXIT_NUM};
    return {&LogoObject[i], LogoParts[i], nums[i]};
}

// Stops the spin of the word under the cursor and stands its bricks back at spin 0.
void StopSpin() {
    // Called before MenuFlag changes, so the word being left stands still again.
    TitleWord w = MenuWord(MenuFlag);
    LogoRotPlus[MenuFlag] = 0;
    int32_t n = LogoBrickCount(w.object, *w.num);
    for (int32_t k = 0; k < n; k++) TitleSpinBrick(w.object, &w.parts[k], k, 0.0f);
}

void MoveCursor(int32_t step) {
    MyPlaySound(lpCursorMove, FRONT_SOUND_POOL);
    StopSpin();
    LogoRotWait = 0;
    MenuFlag += step;
    if (MenuFlag > 2) MenuFlag = 0;
    if (MenuFlag < 0) MenuFlag = 2;
    CursorPos.y = -14.0f * (float)MenuFlag - 3.0f;
}

void RunMenu(const DIJOYSTATE2& js) {
    bool down = FrontKeyHeld(VK_DOWN) || js.lY > 500;
    // DecidedMenu freezes the cursor, so the scattering word stays the chosen one.
    if (down && !DownPush && !DecidedMenu) {
        MoveCursor(+1);
        DownPush = 1;
    }
    if (!down) DownPush = 0;

    bool up = FrontKeyHeld(VK_UP) || js.lY < -500;
    if (up && !UpPush && !DecidedMenu) {
        MoveCursor(-1);
        UpPush = 1;
    }
    if (!up) UpPush = 0;

    // Spin of the word under the cursor; it grows per brick, so bigger words turn faster.
    TitleWord w = MenuWord(MenuFlag);
    // Each brick adds 0.1 degrees while under 360, so a 66-brick word gains 6.6 degrees per frame.
    // Past 360, each brick adds 1 to LogoRotWait, so it pauses about 46 frames (3000 / 66) before
    // the spin restarts from 0.
    if (LogoRotWait < 3000) {
        int32_t n = LogoBrickCount(w.object, *w.num);
        for (int32_t k = 0; k < n; k++) {
            if (LogoRotPlus[MenuFlag] < 360)
                LogoRotPlus[MenuFlag] += 0.1f;
            else
                LogoRotWait += 1;
            TitleSpinBrick(w.object, &w.parts[k], k, LogoRotPlus[MenuFlag]);
        }
    } else {
        LogoRotWait = 0;
        LogoRotPlus[MenuFlag] = 0;
    }

    // Only TitleInit clears ReturnPush, so one choice is made per visit. Odd bricks get +20 and
    // even bricks -20, and TitleMain adds these each frame to split the word apart.
    if ((FrontKeyHeld(VK_RETURN) || FrontButtonDown(js, JoyAct.Take)) && !ReturnPush) {
        MyPlaySound(lpDecided, FRONT_SOUND_POOL);
        ReturnPush = 1;
        DecidedMenu = 1;
        int32_t n = LogoBrickCount(w.object, *w.num);
        for (int32_t k = 0; k < n; k++) w.parts[k].Plus.x = (k % 2 == 1) ? 20.0f : -20.0f;
    }
}

void DrawTitle() {
    IDirect3DDevice9* dev = CDirectX9::_CDirectX9_.lpD3DDevice;
    if (FAILED(dev->BeginScene())) return;
    FrontSetFullViewport();
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, FRONT_CLEAR_COLOR, 1.0f, 0);

    FrontSetCamera(TitleCamera.Pos);

    // Each word appears once its stage is reached, and the cursor appears once the menu is live.
    DrawParts(LogoBrickCount(&TitleObject, TPN), TitleParts);
    if (TitleFlag >= 1) DrawParts(LogoBrickCount(&LogoObject[0], START_NUM), LogoParts[0]);
    if (TitleFlag >= 2) DrawParts(LogoBrickCount(&LogoObject[1], CONFIG_NUM), LogoParts[1]);
    if (TitleFlag >= 3) DrawParts(LogoBrickCount(&LogoObject[2], EXIT_NUM), LogoParts[2]);

    if (TitleFlag >= 4) {
        D3DXMATRIX rot, trans, world;
        // Turns the cursor mesh -90 degrees about z.
        D3DXMatrixRotationZ(&rot, -1.5707964f);
        D3DXMatrixTranslation(&trans, CursorPos.x, CursorPos.y, CursorPos.z);
        D3DXMatrixMultiply(&world, &rot, &trans);
        dev->SetTransform(D3DTS_WORLD, &world);
        DrawMesh(&parts_x[1]);
    }

    if (DecidedMenu) {
        // Without a sprite (its creation failed) the fade is not shown but still runs its course.
        ID3DXSprite* sprite = CDirectX9::_CDirectX9_.lpSprite;
        if (sprite) {
            D3DXMATRIX scale;
            D3DXMatrixScaling(&scale, 1024.0f, 768.0f, 1.0f);
            sprite->Begin(D3DXSPRITE_ALPHABLEND);
            sprite->SetTransform(&scale);
            // Uses the clear colour's RGB with FadeCnt as alpha. FadeCnt passes 255 on the 26th
            // frame (260), and TitleMain leaves before the next draw, so the masked alpha never
            // wraps on screen.
            sprite->Draw(lpFadeText, nullptr, nullptr, nullptr,
                         ((DWORD)(FadeCnt & 255) << 24) | (FRONT_CLEAR_COLOR & 0xFFFFFF));
            sprite->End();
        }
        FadeCnt += 10;
    }

    DrawInformation();
    dev->EndScene();
}

}  // namespace

void TitleInit() {
    ShowCursor(FALSE);
    ReturnPush = 0;
    DecidedMenu = 0;
    TitleFlag = 0;
    TitleSkipFlag = 0;
    FadeCnt = 0;
    // -999 means no destination has been chosen.
    GoToFlag = -999;
    // Seeds the random start offsets used by LogoInit.
    srand(timeGetTime());
    SoundCnt = 0;

    FrontSetLight0(1000.0f);

    LoadMesh(&parts_x[0], ".\\Data\\Xfile\\BOX_YELLOEW_BIG.x");
    LoadMesh(&parts_x[1], ".\\Data\\Xfile\\SIKAKUSUI_GREEN_BIG.x");
    LoadMesh(&parts_x[2], ".\\Data\\Xfile\\SANKAKUCHU_BLUE_BIG.x");
    LoadMesh(&parts_frame_x[0], ".\\Data\\Xfile\\BOX_YELLOW_FRAME_BIG.x");
    LoadMesh(&parts_frame_x[1], ".\\Data\\Xfile\\SIKAKUSUI_GREEN_FRAME_BIG.x");
    LoadMesh(&parts_frame_x[2], ".\\Data\\Xfile\\SANKAKUCHU_FRAME_BLUE_BIG.x");

    FrontLoadPool(lpSetParts, ".\\Data\\Sound\\synth-sweep2.wav");
    FrontLoadPool(lpCursorMove, ".\\Data\\Sound\\b_002.wav");
    FrontLoadPool(lpDecided, ".\\Data\\Sound\\b_003.wav");
    // The music slot may still hold the previous match's music.
    if (lpSBGM) {
        lpSBGM->Release();
        lpSBGM = nullptr;
    }
    LoadWAVE(lpSBGM, ".\\Data\\Sound\\loop_18.wav", lpDSound);
    FrontPlayLooping(lpSBGM);

    TitleCamera.Pos = D3DXVECTOR3(0.0f, 0.0f, -100.0f);

    // The logo falls 1 per frame from 100 to 249 above its slots. Start and Exit come in from 200
    // to 349 on the right at 8 per frame; for example, an offset of 250 arrives in 32 steps.
    // Config comes from -400 to -251 on the left, which is why its stage uses Flag2 -1.
    LogoInit(&TitleObject, "Brickmoor4.txt", TitleParts, TPN, D3DXVECTOR3(0, -1, 0), D3DXVECTOR3(-22, 20, 0),
             D3DXVECTOR3(0, 100, 0), D3DXVECTOR3(0, 1, 0));
    LogoInit(&LogoObject[0], "Start.txt", LogoParts[0], START_NUM, D3DXVECTOR3(-8, 0, 0), D3DXVECTOR3(10, -10, 50),
             D3DXVECTOR3(200, 0, 0), D3DXVECTOR3(1, 0, 0));
    LogoInit(&LogoObject[1], "Config.txt", LogoParts[1], CONFIG_NUM, D3DXVECTOR3(8, 0, 0),
             D3DXVECTOR3(-10, -30, 50), D3DXVECTOR3(-400, 0, 0), D3DXVECTOR3(1, 0, 0));
    LogoInit(&LogoObject[2], "Exit.txt", LogoParts[2], EXIT_NUM, D3DXVECTOR3(-8, 0, 0), D3DXVECTOR3(-5, -55, 50),
             D3DXVECTOR3(200, 0, 0), D3DXVECTOR3(1, 0, 0));

    LoadText(&lpFadeText, ".\\Data\\Texture\\キャラ_レーダーウィンドウ.bmp", 1, 1, 0);
    TitleReleased = 0;
    // The button table is copied into JoyAct on the first visit only.
    if (ClientStartedNow) {
        CopyButtonsToJoyAct();
        ClientStartedNow = 0;
    }
    pp = TitleMain;
}

void TitleMain() {
    DIJOYSTATE2 js;
    FrontReadPad0(&js);

    // The skip works once per visit and only before the menu is live; it settles every brick and
    // jumps straight to stage 4.
    if ((FrontKeyHeld(VK_SPACE) || FrontButtonDown(js, JoyAct.Pause)) && TitleFlag < 4 && !TitleSkipFlag) {
        MyPlaySound(lpSetParts, FRONT_SOUND_POOL);
        TitleSkipFlag = 1;
        TitleSkipBuildUp();
        TitleFlag = 4;
    }

    switch (TitleFlag) {
    case 0:
        TitlePartsSet(&TitleObject, TitleParts, TPN, D3DXVECTOR3(0, 1, 0), 1);
        break;
    case 1:
        TitlePartsSet(&LogoObject[0], LogoParts[0], START_NUM, D3DXVECTOR3(1, 0, 0), 1);
        break;
    case 2:
        TitlePartsSet(&LogoObject[1], LogoParts[1], CONFIG_NUM, D3DXVECTOR3(1, 0, 0), -1);
        break;
    case 3:
        TitlePartsSet(&LogoObject[2], LogoParts[2], EXIT_NUM, D3DXVECTOR3(1, 0, 0), 1);
        break;
    default:
        RunMenu(js);
        break;
    }

    // Once FadeCnt passes 255, the frame is not drawn and the chosen menu index becomes the
    // destination.
    if (DecidedMenu) {
        TitleWord w = MenuWord(MenuFlag);
        int32_t n = LogoBrickCount(w.object, *w.num);
        for (int32_t k = 0; k < n; k++) w.parts[k].Pos.x += w.parts[k].Plus.x;
        if (FadeCnt > 255) {
            GoToFlag = MenuFlag;
            pp = TitleEnd;
            return;
        }
    }

    DrawTitle();
    CDirectX9::_CDirectX9_.lpD3DDevice->Present(nullptr, nullptr, nullptr, nullptr);

    // Escape leaves at any stage, after this frame is shown, and routes to quitting.
    if (FrontKeyHeld(VK_ESCAPE)) {
        pp = TitleEnd;
        GoToFlag = 2;
    }
}

void TitleEnd() {
    TitleReleased = 1;
    for (int i = 0; i < 3; i++) {
        ReleaseMesh(&parts_x[i]);
        ReleaseMesh(&parts_frame_x[i]);
    }
    FrontReleaseTexture(&lpFadeText);
    FrontReleasePool(lpSetParts, FRONT_SOUND_POOL);
    FrontReleasePool(lpCursorMove, FRONT_SOUND_POOL);
    FrontReleasePool(lpDecided, FRONT_SOUND_POOL);
    // The music is only stopped here; the next TitleInit releases it before loading again.
    FrontStop(lpSBGM);
    switch (GoToFlag) {
    case 0:
        pp = OptionInit;
        break;
    case 1:
        pp = ConfigInit;
        break;
    case 2:
        PostQuitMessage(0);
        break;
    }
    // Cleared so the next visit starts with no destination.
    GoToFlag = -999;
}
