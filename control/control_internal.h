// Shared by the keyboard and pad controllers.
#pragma once

#include "app/game.h"

class CD3DXObject;

// Rewinds the attack motion, starts the attack and scatters the debris points anew.
void StartAttack(_CHARA* TmpChara, CD3DXObject* CharaSkin);
