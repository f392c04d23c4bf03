// The match's asset holders: textures, static meshes and the six character models.
#pragma once

#include "app/game.h"
#include "platform/mesh.h"

struct IDirect3DTexture9;
class CD3DXObject;

extern IDirect3DTexture9* lpStatusWindowText;
extern IDirect3DTexture9* lpStatusWindowText2;
extern IDirect3DTexture9* lpEffect;
extern IDirect3DTexture9* lpNameText;
extern IDirect3DTexture9* lpPointSpriteText;
extern IDirect3DTexture9* lpCharaLaderText;
extern IDirect3DTexture9* lpSmokeText;
extern IDirect3DTexture9* lpLaderWindowText;
extern IDirect3DTexture9* lpStarText;
extern IDirect3DTexture9* lpCountDownText;
extern IDirect3DTexture9* lpPoseText;
extern IDirect3DTexture9* lpVoltText;
extern IDirect3DTexture9* lpBaseText;
extern IDirect3DTexture9* lpWindowDevideText;
extern IDirect3DTexture9* lpArrowText;

extern XFILE chara_x[3];        // character bodies: collision-sphere sizes only
extern XFILE base_x[2];         // side 0's and side 1's base
extern XFILE ground_x[5];       // the five stages, by GroundNo
extern XFILE parts_x[3];        // parts by kind: box, square pyramid, triangular prism
extern XFILE parts_skill_x[3];  // red meshes of rare parts, by kind
extern XFILE parts_frame_x[3];  // blueprint-slot frames, by kind
extern XFILE Win_x;
extern XFILE Lose_x;
extern XFILE Sky_x;
extern XFILE Around_Ground_x;
extern XFILE Ahiru_x;

extern CD3DXObject* CharaSkin[2][3];  // [side][member]; null between matches

// Loads every match asset (GameReleased becomes false).
void LoadThings();
// Releases every match asset (GameReleased becomes true).
void ReleaseThings();
