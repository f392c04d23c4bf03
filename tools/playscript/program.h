// Whole-program runs: WinMain and its scene loop driven from a play script, headless.
#pragma once

#include <functional>
#include <string>

#include "tools/playscript/script.h"

// Runs WinMain through the headless program driver (driver.h) with the script's keys, closes and
// captures applied turn by turn (one idle turn of the scene loop per frame, 16 ms of clock per turn). The clock starts at the script's seed and every
// match is seeded with it, so a script gives the same frames and state lines on every run. The window
// is closed after Script.Frames turns or a "close" frame (one more scene step runs before the loop
// reads the close). State lines go to Print:
//   turn F scene STEP mode M win W ai A stage G menu C
// and a last line "exit CODE turns F". Returns WinMain's exit code.
int RunProgramScript(const PlayScript& Script, const std::function<void(const std::string&)>& Print);

// Name of a scene step ("TitleMain", "GameInit", ...), "none" for null.
std::string SceneStepName(SCENE_STEP step);
