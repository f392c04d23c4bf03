// Title, option and button-assignment screens: their scene steps and their own state.
#pragma once

#include "app/game.h"

struct IDirect3DTexture9;
class CD3DXObject;
struct DIJOYSTATE2;

// ---------------------------------------------------------------- title screen

void TitleInit();
void TitleMain();
void TitleEnd();

#define FRONT_SOUND_POOL 3

extern int32_t TitleFlag;     // build-up stage: 0 logo, 1 Start, 2 Config, 3 Exit, 4 menu live
extern bool TitleSkipFlag;    // the build-up was skipped in this visit
extern int32_t MenuFlag;      // menu cursor: 0 Start, 1 Config, 2 Exit (kept across visits)
extern D3DXVECTOR3 CursorPos; // cursor mesh position (kept across visits)
extern bool DownPush;
extern bool UpPush;
extern bool ReturnPush;
extern bool DecidedMenu;
extern int32_t FadeCnt;
extern float LogoRotPlus[3];
extern int32_t LogoRotWait;
extern _CAMERA TitleCamera;
extern IDirectSoundBuffer8* lpSetParts[FRONT_SOUND_POOL];
extern IDirectSoundBuffer8* lpCursorMove[FRONT_SOUND_POOL];
extern IDirectSoundBuffer8* lpDecided[FRONT_SOUND_POOL];
extern IDirect3DTexture9* lpFadeText;
extern bool ClientStartedNow;

// ---------------------------------------------------------------- logo build-up

#define TITLE_PARTS_MAX 256
extern _OBJECT TitleObject;
extern _OBJECT LogoObject[3];
extern _PARTS TitleParts[TITLE_PARTS_MAX];
extern _PARTS LogoParts[3][TITLE_PARTS_MAX];
extern int32_t TPN;
extern int32_t START_NUM;
extern int32_t CONFIG_NUM;
extern int32_t EXIT_NUM;
extern int32_t SoundCnt;

// Reads a word's blueprint into its template and builds one flying brick per slot.
void LogoInit(_OBJECT* TmpObject, const char* FileName, _PARTS* TmpParts, int32_t TMP_NUM, D3DXVECTOR3 TmpPlus,
              D3DXVECTOR3 TmpPos, D3DXVECTOR3 TmpInitPos, D3DXVECTOR3 Flag);
// One fly-in step of a word; advances TitleFlag once the word is complete.
void TitlePartsSet(_OBJECT* TmpObject, _PARTS* TmpParts, int32_t TMP_NUM, D3DXVECTOR3 Flag, int32_t Flag2);
// How many bricks of a word are built, moved and drawn: the word's count, but never more than
// its file holds, so a short or long file cannot leave stray bricks or a build-up that never ends.
int32_t LogoBrickCount(const _OBJECT* TmpObject, int32_t TMP_NUM);

// ---------------------------------------------------------------- option screen

void OptionInit();
void OptionMain();
void OptionEnd();

extern int32_t OptionFlag;  // 1 fade-in, 2 choosing, 3 fade-out
extern bool FadeFlag;
extern int32_t o_FadeCnt;
extern D3DXVECTOR2 o_CursorPos;  // x stage column 0..4, y row 0..2
extern bool RightPush;
extern bool LeftPush;
extern bool o_DownPush;
extern bool o_UpPush;
extern bool o_ReturnPush;
extern IDirect3DTexture9* lpOptionText;
extern IDirect3DTexture9* o_lpFadeText;
extern IDirectSoundBuffer8* o_lpCursorMove[FRONT_SOUND_POOL];
extern IDirectSoundBuffer8* o_lpDecided[FRONT_SOUND_POOL];
extern IDirectSoundBuffer8* o_lpCursorMove_LR[FRONT_SOUND_POOL];
extern _CHARA o_Chara[2];
extern CD3DXObject* o_CharaSkin[2];

// ---------------------------------------------------------------- button-assignment screen

void ConfigInit();
void ConfigMain();
void ConfigEnd();

#define CONFIG_ROWS 10  // nine pad actions and the confirm row
extern int32_t CursorPos_Y;
extern bool Back;
extern int32_t c_FadeCnt;
extern bool c_UpPush;
extern bool c_DownPush;
extern bool c_EnterPush;
extern IDirect3DTexture9* lpConfigText;
extern IDirect3DTexture9* c_lpFadeText;
extern IDirectSoundBuffer8* c_lpCursorMove[FRONT_SOUND_POOL];
extern IDirectSoundBuffer8* c_lpDecided[FRONT_SOUND_POOL];
extern IDirectSoundBuffer8* c_lpCursorMove_LR[FRONT_SOUND_POOL];

// Fills JoyAct from BN by the row table of the button-assignment screen.
void CopyButtonsToJoyAct();
// Gives pad button b to assignment row `row`; the row that held b takes the row's old button.
void AssignButton(int32_t row, int32_t b);
// Label cells of the button pictures exist for buttons 0..11 only.
#define CONFIG_LABEL_BUTTONS 12
