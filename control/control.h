// The match step and its controllers.
#pragma once

#include "app/game.h"

class CD3DXObject;

// Advances a running match by one frame: motions, phase handling (count-down, play with the
// controllers, pause menu), bases, characters, stamina, parts, skill blueprints, fitting and the
// decision, motions applied, world-matrix history.
void UpDateProc();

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
