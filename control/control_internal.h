// Shared by the keyboard and pad controllers.
#pragma once

#include "app/game.h"

class CD3DXObject;

// Rewinds the attack motion, starts the attack and scatters the debris points anew.
void StartAttack(_CHARA* TmpChara, CD3DXObject* CharaSkin);

// The throw control with a part in hand: raises the part (the throw motion waits at its first
// pose) when it is not raised yet and MayRaise, or requests the throw of a raised part.
void RaiseOrThrow(_CHARA* TmpChara, _PARTS* held, _KEYPUSH* kp, bool MayRaise);
// A press of the pause control sets GameMode to 3; the latch clears when it is up.
void PauseControl(bool Down, _KEYPUSH* kp);
// A press of the change control makes side E_OR_F's next character the active one (not while
// holding a part up to throw).
void ChangeControl(bool Down, _CHARA* TmpChara, _KEYPUSH* kp, int32_t E_OR_F);
// The camera turns 2 degrees per frame while Minus or Plus is held; a press of Back with neither
// held puts the camera behind the character.
void CameraControl(bool Minus, bool Plus, bool Back, _CHARA* TmpChara, _CAMERA* TmpCamera, _KEYPUSH* kp);
// Counts walking frames in *Cnt and plays a footstep every 25th (every 7th when dashing).
void FootStep(_CHARA* TmpChara, int32_t* Cnt);
// The walking motion: carrying, dashing or plain walking.
void WalkMotion(_CHARA* TmpChara);
