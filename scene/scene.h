// The match scene and its drawing: cameras, world, overlays, radar, effects, point sprites, throw arc.
#pragma once

#include "app/game.h"

struct IDirect3DTexture9;

// ---------------------------------------------------------------- scene and cameras

// Scene steps of the match: start-up, one gated frame, leaving.
void GameInit();
void GameMain();
void GameEnd();

// The world's part of one match frame, without drawing: the six animation clocks and models
// advanced, then the match step. GameMain runs it once its frame gate passes; headless runs call it
// for the same frame.
void AdvanceMatchFrame();

// Clock reading at the start of the last match frame; kept between matches.
extern int32_t PrevTime;

// Eye = the camera's Pos, read as an offset, turned by its yaw and moved to LookPos.
void CameraPosition(_CAMERA* TmpCamera, D3DXVECTOR3 LookPos);
// Moves MyPos 0.9 toward GoalPos in x and z and stores the heading from there to the goal.
void MoveToPoint(D3DXVECTOR3* MyPos, D3DXVECTOR3 GoalPos, int32_t* Degree_Y);

// The pause menu over the current view: dimmed screen, cursor bar, menu picture.
void DrawPauseMenu();

// ---------------------------------------------------------------- world drawing

void RenderProc();
void DrawSkySphere();
void DrawGround();
void DrawParts(int32_t num, _PARTS* TmpParts);
void DrawBase(int32_t E_OR_F);
void DrawObject(_OBJECT* Object);
void DrawPiyo(_CHARA* TmpChara);
void DrawArrow();
void DrawSmoke(_SMOKE* TmpSmoke, int32_t Degree_Y);

// ---------------------------------------------------------------- screen overlays and radar

void DrawStatusWindow(int32_t E_OR_F);
void DrawWindowDevideLine(int32_t IsOneDisplay);
void DrawCountDown();
void DrawVolt(_CHARA TmpChara);
void DrawResult();
void DrawInformation();
void DrawCharaLader();

// ---------------------------------------------------------------- effects

void DamagedEffect();
void AuraEffect(D3DXVECTOR3 TmpPos, int32_t E_Ang, float E_Z, float Ang_Cnt_Plus, int32_t Aura_Num,
                _MY_COLOR Aura_COLOR, int32_t kaku);
void RockEffect(_ROCK* rock, D3DXVECTOR3 TmpPos);

// Respawns one debris spark: a random direction, 5 units out, stepping 0.25 back in.
void RespawnRock(_ROCK* rock);

// ---------------------------------------------------------------- point sprites and throw arc

void DrawPointSprite(D3DXVECTOR3 PointPos, IDirect3DTexture9* Texture, _MY_COLOR TmpColor, float Size);
// The float's own bit pattern, as render states take float values.
DWORD GET_ADDRESS(float f);

void LocusFunc(_CHARA TmpChara, _THROW TmpThrow, int32_t i);
