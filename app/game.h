// The game's shared records and global state, and the scene loop.
// Records are plain data: globals start all zero, locals are filled by their users.
#pragma once

#include "compat/win/win32.h"
#include "compat/d3dx/d3dx9math.h"

struct IDirectInput8A;
struct IDirectInputDevice8A;
struct IDirectSound8;
struct IDirectSoundBuffer;
struct IDirectSoundBuffer8;

// ---------------------------------------------------------------- character records

struct _SPHERE {
    D3DXVECTOR3 Center;  // bounding-sphere centre in the mesh's own space; never read
    D3DXVECTOR3 Pos;     // world centre used by the contact test
    float Radius;
};

struct _AI {
    int32_t Mode;           // 0 decide, 1 fetch, 2 carry to slot, 3 set base, 4 attack
    uint8_t JumpFlag;       // 1 once the one jump of this carry was made
    int32_t PartsType;      // wanted kind 0..2, -999 none
    int32_t ObjectPartsNo;  // target slot, -999 none
    D3DXVECTOR3 BasePos;    // where to set the base, (-999,-999,-999) none
    int32_t AttackCharaNo;  // side-0 character to run at, -999 none
};

struct _SMOKE {
    int32_t LiveFlag;
    float Size;
    int32_t Alpha;
    D3DXVECTOR3 Pos;
    D3DXMATRIX Matrix;
    float Degree_Z;
    float Degree_Z_Plus;
    D3DXVECTOR3 Plus;
};

#define SMOKE_MAX 32

struct _CHARA {
    D3DXVECTOR3 Pos;     // feet
    D3DXVECTOR3 Plus;    // velocity
    D3DXMATRIX Matrix;   // world matrix
    D3DXMATRIX RotMatrix;
    _SPHERE Sphere;
    int32_t Degree_Y;
    int32_t Degree_X;
    int32_t Degree_Z;
    float StaminaGaze;
    float StaminaMax;
    float StaminaPlus;
    float StaminaMinus;
    int32_t HaveFlag;      // 0 empty, 1 carrying, 2 aiming
    int32_t HavePartsNo;   // -999 none
    int32_t TouchPartsNo;  // -999 none
    _AI AI;
    int32_t PiyoriGaze;
    int32_t Flag;  // 0 normal, 1 knocked into the air, 2 dizzy
    float MotionTime;
    float MotionSpeed;
    int32_t DashFlag;
    _SMOKE Smoke[SMOKE_MAX];
    int32_t SmokeWait;
    D3DXMATRIX OldMatrix[5];
    int32_t PiyoDegree;
    int32_t PiyoCnt;
    int32_t AuraFlag;
    int32_t TakeFlag;
    int32_t AttackFlag;
    int32_t ThrowFlag;  // 0 none, 1 raised, 2 requested, 3 released
    int32_t MotionNo;
    uint8_t MotionStand;
    uint8_t MotionWalk;
    uint8_t MotionDash;
    uint8_t MotionHaveStand;
    uint8_t MotionHaveWalk;
    uint8_t MotionTake;
    uint8_t MotionAttack;
    uint8_t MotionDown;
    uint8_t MotionBlow;
    uint8_t MotionThrow;
};

// ---------------------------------------------------------------- part and blueprint records

struct _THROW {
    float Power;
    float Degree;  // elevation, degrees
    D3DXMATRIX RotMatrix;
    float Speed_Y;
    float Speed_Z;
    int32_t State;  // 0 none, 1 raised, 2 thrown
};

struct _PARTS {
    D3DXMATRIX Matrix;
    D3DXMATRIX RotMatrix;
    D3DXVECTOR3 Pos;
    _SPHERE Sphere;
    int32_t State;  // 0 out of play, 1 carried, 2 resting, 3 falling or flying, 4 fitted
    int32_t Type;   // 0 box, 1 square pyramid, 2 triangular prism
    int32_t Degree_X;
    int32_t Degree_Y;
    int32_t Degree_Z;
    D3DXVECTOR3 Plus;
    int32_t CharaNo;  // -999 none
    int32_t Team;
    _PARTS* UpParts;
    _PARTS* DownParts;
    int32_t MyNo;
    int32_t SkillFlag;
    int32_t SkillState;  // 0 none, 1 rare part picked up, 2 spent (sinking)
    _THROW Throw;
};

struct _SET_PARTS {
    int32_t PartsNo;  // -999 none
    bool SetFlag;
};

#define PARTS_MAX 64
#define OBJECT_PARTS_MAX 256

struct _OBJECT {
    _PARTS Parts[OBJECT_PARTS_MAX];
    int32_t PartsNum;
    bool DrawFlag;
    int32_t BaseState;  // 0 not placed, 2 dropping, 1 landed
    D3DXVECTOR3 BasePos;
    D3DXMATRIX BaseMatrix;
    _SET_PARTS SetParts[OBJECT_PARTS_MAX];
    float BaseGoal_Y;
    bool ShakeFlag;
};

struct _SKILL {
    int32_t Mode;  // 0 none, 1 being filled, 2 choosing a target
    _OBJECT Object;
    int32_t TargetNo;
    int32_t TargetTeam;
};

// ---------------------------------------------------------------- small records

struct _MY_COLOR {
    int32_t A;
    int32_t R;
    int32_t G;
    int32_t B;
};
// Packs by masking each channel to 8 bits (no clamping).
inline DWORD PackColor(const _MY_COLOR& c) {
    return ((DWORD)(c.A & 255) << 24) | ((DWORD)(c.R & 255) << 16) | ((DWORD)(c.G & 255) << 8) | (DWORD)(c.B & 255);
}

struct _CAMERA {
    D3DXVECTOR3 Pos;
    D3DXMATRIX Matrix;
    int32_t Degree_Y;
    int32_t ShakeCnt;
};

struct _DAMAGE {
    int32_t LiveFlag;
    float Size;
    _MY_COLOR Color;
    D3DXVECTOR3 Pos;
    D3DXVECTOR3 Plus;
};

struct _ROCK {
    D3DXVECTOR3 Pos;
    D3DXVECTOR3 Plus;
};

#define D3DFVF_TLVERTEX 0x142
struct _TLVERTEX {
    D3DXVECTOR3 Pos;
    DWORD Color;
    float Tex[2];
};

#define D3DFVF_COLOR_VERTEX 0x42
struct _COLOR_VERTEX {
    D3DXVECTOR3 Pos;
    DWORD Color;
};

struct _KEYPUSH {
    uint8_t ChangePush;
    uint8_t JumpPush;
    uint8_t BasePush;
    uint8_t CameraBackPush;
    uint8_t ThrowPush;
    uint8_t TakePush;
    uint8_t SkillPush;
    uint8_t PausePush;
    uint8_t MenuUpPush;
    uint8_t MenuDownPush;
};

struct _JOYACT {
    uint8_t Take;
    uint8_t Base;
    uint8_t Jump;
    uint8_t CameraPlus;
    uint8_t CameraMinus;
    uint8_t CameraBack;
    uint8_t Attack;
    uint8_t Pause;
    uint8_t Change;
};

#define DAMAGE_MAX 64
#define ROCK_MAX 200

// ---------------------------------------------------------------- global state

// Scene control.
typedef void (*SCENE_STEP)();
extern SCENE_STEP pp;
extern int32_t GoToFlag;
extern bool TitleReleased;
extern bool OptionReleased;
extern bool ConfigReleased;
extern bool GameReleased;
// Set when a data file the program cannot go on without could not be read (a blueprint); the quit
// message that follows then ends the program with a failure status.
extern bool DataErrorFlag;

// Devices and input.
extern IDirectInput8A* pDinput;
extern IDirectInputDevice8A* pJoyDevice[2];
extern uint8_t JoyWork[2];
extern int32_t AIWork;
extern _KEYPUSH KeyPush[2];
extern _JOYACT JoyAct;
extern int32_t BN[9];
extern D3DVIEWPORT9 View1p;

// Sound.
#define SOUND_POOL 5
extern IDirectSound8* lpDSound;
extern IDirectSoundBuffer8* lpWalkSound[SOUND_POOL];
extern IDirectSoundBuffer8* lpPutUp[SOUND_POOL];
extern IDirectSoundBuffer8* lpPutDown[SOUND_POOL];
extern IDirectSoundBuffer8* lpDockingParts[SOUND_POOL];
extern IDirectSoundBuffer8* lpCorrect[SOUND_POOL];
extern IDirectSoundBuffer8* lpJump[SOUND_POOL];
extern IDirectSoundBuffer8* lpCountDown[2];
extern IDirectSoundBuffer8* lpResult;
extern IDirectSoundBuffer8* lpOptionSound;
extern IDirectSoundBuffer8* lpSBGM;

// Match state.
extern int32_t GameMode;  // 0 count-down, 1 play, 2 result, 3 pause menu
extern int32_t WinTeam;
extern int32_t TurnCnt[2];
extern uint8_t GroundNo;
extern int32_t StartCountDown;
extern int32_t CountDownCnt;
extern int32_t CameraRotCntEnding;
extern int32_t Mode3Cursor;
extern int32_t DisplayNo;
extern int32_t RockNum;
extern float Bonus_Y[6];
extern int32_t Bonus_Y_Plus[6];

// World arrays.
extern _CAMERA Camera[2];
extern _DAMAGE Damage[DAMAGE_MAX];
extern _ROCK Rock[ROCK_MAX];
extern D3DXMATRIX GroundMatrix;
extern _CHARA Chara[2][3];
extern _PARTS Parts[PARTS_MAX];
extern _OBJECT Object[2];
extern _SKILL Skill[2];

// ---------------------------------------------------------------- scene loop

// The window procedure: quit on close or destroy, swallow key-downs, pass the rest on.
LRESULT CALLBACK MsgProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Runs the message loop until the quit message: one message per turn, else one scene step.
void RunSceneLoop();
