// Start-up, the scene loop and shutdown of the whole program.
#pragma once

#include "app/game.h"

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);
