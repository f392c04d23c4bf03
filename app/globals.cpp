/*
 * Defines every global that game.h declares, with its starting value. The four scene Released
 * flags start true, so a shutdown before any scene has loaded ends none of them. GameMode starts
 * at 1 (play), and device pointers start null. Arrays and records written without a value are
 * zero-filled as namespace-scope objects.
 */
#include "app/game.h"

SCENE_STEP pp = nullptr;
int32_t GoToFlag = 0;
bool TitleReleased = true;
bool OptionReleased = true;
bool ConfigReleased = true;
bool GameReleased = true;
bool DataErrorFlag = false;

IDirectInput8A* pDinput = nullptr;
IDirectInputDevice8A* pJoyDevice[2] = {nullptr, nullptr};
uint8_t JoyWork[2] = {0, 0};
int32_t AIWork = 0;
_KEYPUSH KeyPush[2];
_JOYACT JoyAct;
int32_t BN[9] = {3, 2, 1, 0, 7, 4, 5, 6, 8};
D3DVIEWPORT9 View1p;

IDirectSound8* lpDSound = nullptr;
// No initializer is needed: these pool slots start null, which is what the shutdown's release
// helper checks before releasing each one.
IDirectSoundBuffer8* lpWalkSound[SOUND_POOL];
IDirectSoundBuffer8* lpPutUp[SOUND_POOL];
IDirectSoundBuffer8* lpPutDown[SOUND_POOL];
IDirectSoundBuffer8* lpDockingParts[SOUND_POOL];
IDirectSoundBuffer8* lpCorrect[SOUND_POOL];
IDirectSoundBuffer8* lpJump[SOUND_POOL];
IDirectSoundBuffer8* lpCountDown[2];
IDirectSoundBuffer8* lpResult = nullptr;
IDirectSoundBuffer8* lpOptionSound = nullptr;
IDirectSoundBuffer8* lpSBGM = nullptr;

int32_t GameMode = 1;
int32_t WinTeam = -999;
int32_t TurnCnt[2] = {0, 0};
uint8_t GroundNo = 0;
int32_t StartCountDown = 0;
int32_t CountDownCnt = 0;
int32_t CameraRotCntEnding = 0;
int32_t Mode3Cursor = 0;
int32_t DisplayNo = 0;
int32_t RockNum = 0;
float Bonus_Y[6];
int32_t Bonus_Y_Plus[6];

_CAMERA Camera[2];
_DAMAGE Damage[DAMAGE_MAX];
_ROCK Rock[ROCK_MAX];
D3DXMATRIX GroundMatrix;
_CHARA Chara[2][3];
_PARTS Parts[PARTS_MAX];
_OBJECT Object[2];
_SKILL Skill[2];
