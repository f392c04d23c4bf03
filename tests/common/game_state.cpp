/*
 * Puts the game's globals and the testing layer back to their start-up state between tests.
 * ReleaseHeldObjects releases every device-owned object the globals still hold: textures and
 * meshes, then the device holder, then sound buffers, then the sound device. ResetGameGlobals runs
 * that release first and only then assigns start-up values, group by group. ResetProcessState adds
 * the testing layer's controls on top. ReleaseGamePads is separate because ResetGameGlobals only
 * forgets pDinput and pJoyDevice, so a test that created real pads must call it before the next
 * reset.
 */
#include "common/game_state.h"

#include <cstring>

#include "app/game.h"
#include "app/winmain.h"
#include "compat/sound/dsound.h"
#include "compat/testing/capture.h"
#include "compat/testing/pad_testing.h"
#include "compat/testing/sound_testing.h"
#include "compat/testing/testing.h"
#include "compat/win/internal.h"
#include "frontend/frontend.h"
#include "match/match.h"
#include "platform/directx9.h"
#include "platform/mesh.h"
#include "platform/pad.h"
#include "platform/sound.h"
#include "assets/assets.h"
#include "scene/scene.h"

namespace {

// Releases what a slot still holds and empties it. Every release path of the game clears the slot
// it releases, so a slot that is not null holds a live reference left behind by a test.
template <typename T>
void Drop(T*& slot) {
    // Nulling after Release makes a second Drop of the same slot do nothing, so running the reset
    // twice in a row releases nothing twice.
    if (slot != nullptr) slot->Release();
    slot = nullptr;
}
template <typename T, size_t N>
void Drop(T* (&slots)[N]) {
    for (T*& s : slots) Drop(s);
}
template <size_t N>
void DropMeshes(XFILE (&holders)[N]) {
    // Holders are kept by value, so ReleaseMesh is given each element's address.
    for (XFILE& x : holders) ReleaseMesh(&x);
}

// Records in static storage start all zero.
template <typename T>
void Zero(T& record) {
    std::memset(static_cast<void*>(&record), 0, sizeof(record));
}

void ReleaseHeldObjects() {
    // Textures and meshes belong to the device: they go before it.
    IDirect3DTexture9** textures[] = {&lpStatusWindowText, &lpStatusWindowText2, &lpEffect,       &lpNameText,
                                      &lpPointSpriteText,  &lpCharaLaderText,    &lpSmokeText,    &lpLaderWindowText,
                                      &lpStarText,         &lpCountDownText,     &lpPoseText,     &lpVoltText,
                                      &lpBaseText,         &lpWindowDevideText,  &lpArrowText,    &lpFadeText,
                                      &lpOptionText,       &o_lpFadeText,        &lpConfigText,   &c_lpFadeText};
    // The table holds addresses of the globals, so Drop nulls the globals themselves rather than
    // copies.
    for (IDirect3DTexture9** t : textures) Drop(*t);
    DropMeshes(chara_x);
    DropMeshes(base_x);
    DropMeshes(ground_x);
    DropMeshes(parts_x);
    DropMeshes(parts_skill_x);
    DropMeshes(parts_frame_x);
    // The single mesh holders, taken by address like the arrays above.
    for (XFILE* x : {&Win_x, &Lose_x, &Sky_x, &Around_Ground_x, &Ahiru_x}) ReleaseMesh(x);
    CDirectX9::_CDirectX9_.Release();

    // Sound buffers before the sound device that made them.
    Drop(lpWalkSound);
    Drop(lpPutUp);
    Drop(lpPutDown);
    Drop(lpDockingParts);
    Drop(lpCorrect);
    Drop(lpJump);
    Drop(lpCountDown);
    Drop(lpResult);
    Drop(lpOptionSound);
    Drop(lpSBGM);
    Drop(lpSetParts);
    Drop(lpCursorMove);
    Drop(lpDecided);
    Drop(o_lpCursorMove);
    Drop(o_lpDecided);
    Drop(o_lpCursorMove_LR);
    Drop(c_lpCursorMove);
    Drop(c_lpDecided);
    Drop(c_lpCursorMove_LR);
    // The primary buffer also belongs to lpDSound, so it is dropped just before it.
    Drop(lpSPrimary);
    Drop(lpDSound);
}

}  // namespace

void ResetGameGlobals() {
    // This must come before the assignments below, which overwrite the very pointers it releases.
    ReleaseHeldObjects();

    // Scene control.
    pp = nullptr;
    GoToFlag = 0;
    TitleReleased = OptionReleased = ConfigReleased = GameReleased = true;
    DataErrorFlag = false;

    // Devices and input. Pads and DirectInput may be a test's own fakes: forgotten, not released.
    pDinput = nullptr;
    pJoyDevice[0] = pJoyDevice[1] = nullptr;
    JoyWork[0] = JoyWork[1] = 0;
    AIWork = 0;
    Zero(KeyPush);
    Zero(JoyAct);
    // memcpy copies sizeof(BN) bytes, so BN must be no larger than this nine-entry table.
    static const int32_t kButtonRows[9] = {3, 2, 1, 0, 7, 4, 5, 6, 8};
    std::memcpy(BN, kButtonRows, sizeof(BN));
    Zero(View1p);
    SaveVolume = SavePan = 0;
    PadNo = UsedPadNo = NowPadNo = 0;
    PadButtons[0] = PadButtons[1] = 0;
    SFlag = 0;

    // Match state and world arrays.
    GameMode = 1;
    WinTeam = -999;
    TurnCnt[0] = TurnCnt[1] = 0;
    GroundNo = 0;
    StartCountDown = CountDownCnt = CameraRotCntEnding = 0;
    Mode3Cursor = DisplayNo = RockNum = 0;
    Zero(Bonus_Y);
    Zero(Bonus_Y_Plus);
    Zero(Camera);
    Zero(Damage);
    Zero(Rock);
    Zero(GroundMatrix);
    Zero(Chara);
    Zero(Parts);
    Zero(Object);
    Zero(Skill);
    // Skin pointers are only forgotten, as the header says of character models.
    for (auto& row : CharaSkin) row[0] = row[1] = row[2] = nullptr;
    PrevTime = 0;
    MatchSeedFromClock();

    // Title and logo build-up.
    TitleFlag = 0;
    TitleSkipFlag = false;
    MenuFlag = 0;
    CursorPos = D3DXVECTOR3(-35.0f, -3.0f, 0.0f);
    DownPush = UpPush = ReturnPush = DecidedMenu = false;
    FadeCnt = 0;
    Zero(LogoRotPlus);
    LogoRotWait = 0;
    Zero(TitleCamera);
    ClientStartedNow = true;
    Zero(TitleObject);
    Zero(LogoObject);
    Zero(TitleParts);
    Zero(LogoParts);
    TPN = 185;
    START_NUM = 66;
    CONFIG_NUM = 85;
    EXIT_NUM = 48;
    SoundCnt = 0;

    // Option screen.
    OptionFlag = 0;
    FadeFlag = false;
    o_FadeCnt = 0;
    o_CursorPos = D3DXVECTOR2(0.0f, 0.0f);
    RightPush = LeftPush = o_DownPush = o_UpPush = o_ReturnPush = false;
    Zero(o_Chara);
    // Forgotten, like CharaSkin.
    o_CharaSkin[0] = o_CharaSkin[1] = nullptr;

    // Button-assignment screen.
    CursorPos_Y = 0;
    Back = false;
    c_FadeCnt = 0;
    c_UpPush = c_DownPush = c_EnterPush = false;
}

void ResetProcessState() {
    // Globals first, so the sound and device objects are released before the testing layer's
    // sound, device and window controls go back to their defaults.
    ResetGameGlobals();
    TestSetIdleHook(nullptr);
    TestReleaseAllKeys();
    TestUseRealClock();
    TestSetProgramFolder(nullptr);
    TestClearMessageBoxes();
    TestClearDeviceRefusals();
    TestFailDirect3DCreate(false);
    TestResetDrawCallCount();
    TestSetSoundNoOutput(false);
    TestSetSoundRealTime(false);
    // The game's pad pointers were already forgotten above, so unplugging the virtual pads leaves
    // nothing pointing at them.
    TestDetachAllPads();
    TestResetWindowLayer();
}

void ReleaseGamePads() {
    // Each pad is released and nulled before the DirectInput object it came from.
    for (auto& d : pJoyDevice)
        if (d) {
            d->Release();
            d = nullptr;
        }
    if (pDinput) pDinput->Release();
    pDinput = nullptr;
    JoyWork[0] = JoyWork[1] = 0;
    // Only after the real devices are released are the virtual pads behind them unplugged.
    TestDetachAllPads();
}
