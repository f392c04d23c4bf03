// Match world and rules: geometry helpers, blueprints and fitting, match set-up,
// character actions, stacks and throws, movement, part physics, stamina.
#pragma once

#include "app/game.h"

struct XFILE;

// ---------------------------------------------------------------- geometry helpers

// 1 when the two spheres touch or overlap (centre distance at most the radii sum), else 0.
int Collision(_SPHERE* thingA, _SPHERE* thingB);
// Fills Center and Radius from the mesh's bounding sphere; never writes Pos.
// 1 on success; E_FAIL when the mesh is absent or its vertices cannot be read (the sphere is then untouched).
HRESULT CreateSphere(XFILE* mesh, _SPHERE* thing);
// Ray against a placed mesh: 1 on a hit (the nearest distance is written), 0 on a miss
// or an absent mesh (the distance is left as it was).
int Ray_PosToMesh(D3DXVECTOR3 StartPos, D3DXVECTOR3 vecDir, D3DXMATRIX TmpMatrix, XFILE GoalMesh, float* Distance);
// Heading in whole degrees (-180..180) at which a thing at Pos1 faces Pos2.
int GetDegree(D3DXVECTOR3 Pos1, D3DXVECTOR3 Pos2);
// RotationY(Degree_Y) times Translation(Pos).
void GetTurnCharaMatrix(D3DXMATRIX* out, _CHARA TmpChara);

// ---------------------------------------------------------------- blueprints and fitting

// Reads a blueprint file into TmpObject. 1 when read; 0 when the file cannot be opened or
// breaks the format (then nothing is written).
int OpenObject(const char* fn, _OBJECT* TmpObject);
// The message shown when a blueprint cannot be read, with the file's path on stderr beside it; marks
// the run as failed (DataErrorFlag) and posts the quit message.
void ObjectLoadError();
// Fits every falling part of the array that reaches an open slot of its kind (landed base only).
void SetObject(_OBJECT* TmpObject, _PARTS* TmpParts, int num);
// True when every slot 0..PartsNum-1 is filled.
bool JudgeObject(_OBJECT* TmpObject);

// ---------------------------------------------------------------- match set-up

// Puts a new match into its starting state (the match assets must be loaded).
void Initialize();
// Tests fix the seed that the set-up otherwise takes from the clock; the second call undoes it.
void MatchSeedForTesting(unsigned seed);
void MatchSeedFromClock();
// Scatters the rock-debris points anew: random directions, 5 out from the centre, drifting outward.
void ScatterRock();
// Puts the count-down beep back at its own pitch, the sample rate of its wave (the count-down
// raises it an octave for its last step).
void RestoreCountDownBeep();

// ---------------------------------------------------------------- character actions

// Picks up the character's candidate part; true when the character carries a part afterwards.
bool TakeParts(_CHARA* Chara, int E_OR_F);
// Puts the carried part down in front of the character.
void PutParts(_CHARA* Chara);
// Places side E_OR_F's base 30 above the character; it then drops (match step).
void SetBase(_CHARA* TmpChara, int E_OR_F);
// CharaA knocks CharaB into the air.
void Attack(_CHARA* CharaA, _CHARA* CharaB);
// Dizziness count of one character (play steps only).
void JudgeCharaStatus(_CHARA* TmpChara);

// ---------------------------------------------------------------- stacks and throws

// Moves the part and every part docked above it by Plus.y.
void SearchPartsRelation(_PARTS* Parts, D3DXVECTOR3 Plus);
// Knocks a resting part loose: unlinks it, gives it a small hop and makes it fall.
void LetItBeNull(_PARTS* Parts);
// One flight step of a thrown part: rewrites its velocity from the throw record.
void ThrowFunc(D3DXVECTOR3* Plus, _THROW* TmpThrow);

// ---------------------------------------------------------------- movement and stamina

// Physics step of one character (gravity already applied to Plus.y).
void MoveChara(_CHARA* TmpChara);
// Physics step of one falling or flying part (gravity and flight already applied).
void MoveParts(_PARTS* TmpParts);
// Stamina refill and hand-over of control for side E_OR_F.
void TurnProc(int E_OR_F);
