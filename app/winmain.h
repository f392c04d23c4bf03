// Start-up, the scene loop and shutdown of the whole program.
#pragma once

#include "app/game.h"
#include "compat/sound/dsound.h"

// Start-up's own globals: the primary sound buffer, and its volume and pan as start-up found them,
// put back at shutdown. Only start-up and shutdown use them (and the tests' reset).
extern IDirectSoundBuffer* lpSPrimary;
extern int32_t SaveVolume;
extern int32_t SavePan;

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);
