// The match scene: start-up, the gated match frame with one view per player, and leaving.
#include <cstdlib>

#include "compat/sound/dsound.h"
#include "control/control.h"
#include "frontend/frontend.h"
#include "match/match.h"
#include "platform/mesh.h"
#include "platform/model.h"
#include "platform/sound.h"
#include "assets/assets.h"
#include "scene/draw_device.h"
#include "scene/scene.h"

int32_t PrevTime = 0;

// Frames presented and the count of the last whole second; nothing shows them.
static int32_t FPS = 0;
static int32_t SaveFPS = 0;
static DWORD SaveTime = 0;

static const float GROUND_CLEARANCE = 3.0f;
static const float SHAKE_AMPLITUDE = 2.0f;
static const int32_t SHAKE_FRAMES = 10;
static const int32_t RESULT_FRAMES = 1080;

void GameInit() {
    if (lpSBGM) {
        lpSBGM->Release();
        lpSBGM = nullptr;
    }
    LoadWAVE(lpSBGM, ".\\Data\\Sound\\loop_12.wav", lpDSound);
    if (lpSBGM) lpSBGM->Play(0, 0, DSBPLAY_LOOPING);
    LoadThings();
    Initialize();
    pp = GameMain;
}

static bool IsZeroMatrix(const D3DXMATRIX& m) {
    for (int32_t r = 0; r < 4; r++)
        for (int32_t c = 0; c < 4; c++)
            if (m.m[r][c] != 0.0f) return false;
    return true;
}

// Eye and look point of the result orbit around the side's base.
static void ResultCamera(int32_t v, D3DXVECTOR3* eye, D3DXVECTOR3* look) {
    Camera[v].Degree_Y += 1;
    const D3DXVECTOR3 centre = ResultCenter(v);
    CameraPosition(&Camera[v], centre);
    *eye = Camera[v].Pos;
    *look = centre;
    CameraRotCntEnding += 1;
    if (CameraRotCntEnding > RESULT_FRAMES) {
        pp = GameEnd;
        GoToFlag = 2;
        if (lpResult) lpResult->Stop();
    }
}

// Eye, look point and up axis of the camera behind the side's active character.
static void FollowCamera(int32_t v, D3DXVECTOR3* eye, D3DXVECTOR3* look, D3DXVECTOR3* up) {
    _CHARA* chara = ActiveChara(v);
    if (!chara) chara = &Chara[v][0];
    // The view trails the character by four steps; before the history has filled, use where it is now
    // (the empty history is a zero matrix, which gives no view in the first frames of a match).
    const D3DXMATRIX& trail = IsZeroMatrix(chara->OldMatrix[4]) ? chara->Matrix : chara->OldMatrix[4];
    const D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
    const D3DXVECTOR3 upAxis(0.0f, 1.0f, 0.0f);
    D3DXVec3TransformCoord(look, &origin, &trail);
    D3DXVECTOR3 upPoint;
    D3DXVec3TransformCoord(&upPoint, &upAxis, &trail);
    *up = upPoint - *look;
    if (D3DXVec3LengthSq(up) == 0.0f) *up = upAxis;

    CameraPosition(&Camera[v], *look);

    // Keep the eye above the stage that is drawn, not the first stage, so it never sinks under the
    // ground the player sees.
    if (GroundNo < 5) {
        float d = 999.0f;
        if (Ray_PosToMesh(Camera[v].Pos, D3DXVECTOR3(0.0f, -1.0f, 0.0f), GroundMatrix, ground_x[GroundNo], &d) &&
            d < GROUND_CLEARANCE)
            Camera[v].Pos.y += GROUND_CLEARANCE - d;
    }

    for (int32_t side = 0; side < 2; side++) {
        if (!Object[side].ShakeFlag) continue;
        Camera[v].Pos.y += (rand() % 2) ? SHAKE_AMPLITUDE : -SHAKE_AMPLITUDE;
        Camera[v].ShakeCnt += 1;
        if (Camera[v].ShakeCnt > SHAKE_FRAMES) {
            Object[side].ShakeFlag = false;
            Camera[v].ShakeCnt = 0;
        }
    }
    *eye = Camera[v].Pos;

    // Choosing a skill target: swing the eye toward the target and look at it.
    const _SKILL* skill = &Skill[v];
    if (skill->Mode == 2 && skill->TargetTeam >= 0 && skill->TargetTeam <= 1 && skill->TargetNo >= 0 &&
        skill->TargetNo <= 2) {
        const D3DXVECTOR3 target = Chara[skill->TargetTeam][skill->TargetNo].Pos;
        _CAMERA copy = Camera[v];
        CameraPosition(&copy, target);
        MoveToPoint(&Camera[v].Pos, copy.Pos, &copy.Degree_Y);
        *eye = Camera[v].Pos;
        *look = target;
    }
}

void DrawPauseMenu() {
    ID3DXSprite* sprite = SceneSprite();
    if (!sprite) return;
    sprite->Begin(D3DXSPRITE_ALPHABLEND);
    D3DXMATRIX transform, move;
    D3DXMatrixScaling(&transform, 1024.0f, 768.0f, 1.0f);
    sprite->SetTransform(&transform);
    const RECT pixel = {0, 0, 1, 1};
    sprite->Draw(lpLaderWindowText, &pixel, nullptr, nullptr, 0x64000000);
    sprite->Flush();
    D3DXMatrixScaling(&transform, 400.0f, 85.0f, 100.0f);
    D3DXMatrixTranslation(&move, 302.0f, 290.0f + 96.0f * (float)Mode3Cursor, 0.0f);
    D3DXMatrixMultiply(&transform, &transform, &move);
    sprite->SetTransform(&transform);
    sprite->Draw(lpLaderWindowText, &pixel, nullptr, nullptr, 0x9600FF00);
    D3DXMatrixIdentity(&transform);
    sprite->SetTransform(&transform);
    const RECT picture = {0, 0, 512, 512};
    const D3DXVECTOR3 at(256.0f, 150.0f, 0.0f);
    sprite->Draw(lpPoseText, &picture, nullptr, &at, 0xFFFFFFFF);
    sprite->Flush();
    sprite->End();
}

static void DrawView(IDirect3DDevice9* dev, int32_t v) {
    DisplayNo = v;
    SetViewPort(View1p, v * 512, 0, (AIWork + 1) * 512, 768);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0);

    D3DXVECTOR3 up(0.0f, 1.0f, 0.0f), eye, look;
    Camera[v].Pos = D3DXVECTOR3(0.0f, 3.0f, -15.0f);
    if (GameMode == 2) {
        ResultCamera(v, &eye, &look);
    } else {
        FollowCamera(v, &eye, &look, &up);
    }
    const _CHARA* active = ActiveChara(v);
    if (active && active->Flag == 2) up = D3DXVECTOR3(0.0f, 1.0f, 0.0f);

    D3DXMATRIX view, projection;
    D3DXMatrixLookAtLH(&view, &eye, &look, &up);

    D3DLIGHT9 light = {};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse.r = 1.0f;
    light.Diffuse.g = 1.0f;
    light.Diffuse.b = 1.0f;
    light.Diffuse.a = 0.0f;
    D3DXMATRIX turn;
    D3DXMatrixRotationY(&turn, (float)Camera[v].Degree_Y * DEG_TO_RAD);
    const D3DXVECTOR3 shine(0.0f, -1.0f, 1.0f);
    D3DXVECTOR3 dir;
    D3DXVec3TransformCoord(&dir, &shine, &turn);
    D3DXVec3Normalize(&dir, &dir);
    light.Direction = dir;
    light.Range = 1000.0f;
    light.Position = D3DXVECTOR3(eye.x, eye.y + 1.0f, eye.z);
    dev->SetLight(0, &light);
    dev->LightEnable(0, TRUE);

    D3DXMatrixPerspectiveFovLH(&projection, 1.0471976f, 512.0f * (float)(AIWork + 1) / 768.0f, 1.0f, 1000.0f);
    dev->SetTransform(D3DTS_VIEW, &view);
    dev->SetTransform(D3DTS_PROJECTION, &projection);

    RenderProc();
    DrawStatusWindow(v);
    DrawWindowDevideLine(AIWork);
    DrawCharaLader();
    if (GameMode == 0) DrawCountDown();
    if (GameMode == 3) DrawPauseMenu();
    DrawInformation();
}

void AdvanceMatchFrame() {
    for (int32_t side = 0; side < 2; side++) {
        for (int32_t k = 0; k < 3; k++) {
            _CHARA* chara = &Chara[side][k];
            chara->MotionTime += chara->MotionSpeed + 0.03f * (float)chara->DashFlag + 0.03f * (float)chara->TakeFlag;
            if (CharaSkin[side][k]) CharaSkin[side][k]->Update(chara->MotionTime);
        }
    }

    UpDateProc();
}

void GameMain() {
    const DWORD now = timeGetTime();
    if ((DWORD)(now - (DWORD)PrevTime) < 16) return;
    PrevTime = (int32_t)now;

    AdvanceMatchFrame();

    IDirect3DDevice9* dev = SceneDevice();
    if (dev) {
        if (SUCCEEDED(dev->BeginScene())) {
            const int32_t views = (AIWork == 1) ? 1 : 2;
            for (int32_t v = 0; v < views; v++) DrawView(dev, v);
            dev->EndScene();
        }
        dev->Present(nullptr, nullptr, nullptr, nullptr);
    }
    FPS++;
    if (now - SaveTime >= 1000) {
        SaveFPS = FPS;
        FPS = 0;
        SaveTime = now;
    }

    if (GetAsyncKeyState('P') & 0x8000) {
        pp = GameEnd;
        GoToFlag = 1;
    }
    if (GetAsyncKeyState(VK_ESCAPE) & 0x8000) {
        GoToFlag = 3;
        pp = GameEnd;
    }
}

void GameEnd() {
    ReleaseThings();
    switch (GoToFlag) {
    case 1:
        pp = OptionInit;
        break;
    case 3:
        PostQuitMessage(0);
        break;
    default:  // 2, and anything unexpected, returns to the title rather than ending the match again and again
        pp = TitleInit;
        break;
    }
    if (lpSBGM) lpSBGM->Stop();
    if (lpResult) lpResult->Stop();
    // Leaving during the last count-down step would otherwise keep the beep an octave up for good.
    RestoreCountDownBeep();
}
