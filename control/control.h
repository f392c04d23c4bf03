// The match step and its controllers.
#pragma once

#include "app/game.h"

class CD3DXObject;

// Advances a running match by one frame: motions, phase handling (count-down, play with the
// controllers, pause menu), bases, characters, stamina, parts, skill blueprints, fitting and the
// decision, motions applied, world-matrix history.
void UpDateProc();

// The world stages of the match step, which UpDateProc runs after the phase handling on every
// frame that does not stop early. WorldProc runs them all in order: BaseProc for both sides,
// CharaProc for the six characters, TurnProc for both sides, PartsProc for the 64 parts,
// SkillSinkProc for both sides, JudgeProc, then the chosen motions and the world-matrix history.
void WorldProc();
// A dropping base falls 1.0 per step and lands at its goal height.
void BaseProc(int32_t s);
// Gravity, movement, stun gauge, tumble, world matrix and dash smoke of one character.
void CharaProc(_CHARA* c);
// One part sinking, flying, or carried in its holder's hands.
void PartsProc(_PARTS* p);
// A completed skill blueprint of side s and its parts sink into the ground.
void SkillSinkProc(int32_t s);
// Fitting for both sides, skill completion and the decision.
void JudgeProc();

// Keyboard controller for side E_OR_F's active character.
void KeyInput(_CHARA* TmpChara, CD3DXObject* CharaSkin, _CAMERA* TmpCamera, int32_t E_OR_F);

// Game-pad controller for side E_OR_F's active character, reading pad PadNumber.
void JoyInput(_CHARA* TmpChara, CD3DXObject* CharaSkin, _CAMERA* TmpCamera, int32_t E_OR_F, int32_t PadNumber);

// Computer opponent for side 1's active character; TmpObject is side 1's blueprint and base.
void AIProc(_CHARA* TmpChara, CD3DXObject* CharaSkin, _OBJECT* TmpObject);

// Progress of a one-shot motion: the track's position over its animation set's period.
// A model without controller, set or positive period counts as finished (1.0), so a one-shot
// can never hold a character for ever.
double MotionRatio(CD3DXObject* Skin, uint32_t Track);
