// Runs the whole program (WinMain and its scene loop) headless with a per-turn script.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/game.h"

namespace front_test {

struct ProgramRun {
    // Called on every idle turn, just before the loop runs the scene step that `pp` holds.
    std::function<void(ProgramRun&)> script;
    int turn = 0;          // idle turns so far (the current one included)
    int maxTurns = 30000;  // safety: the window is closed after this many turns
    bool timedOut = false;
    std::vector<SCENE_STEP> steps;  // every scene step called, in order, consecutive repeats folded
    int exitCode = 0;
};

// Presses a key for one turn: down on this turn, up on the next. The turn that releases it presses
// nothing, so the game always sees the key up between two presses.
struct Tap {
    int vk = 0;
    int releaseTurn = -1;
    void Press(ProgramRun& run, int key);
    // Releases the key when its turn has come; true while a key is down or was released this turn.
    bool Busy(ProgramRun& run);
};

// Title: skip the build-up, put the cursor on `row`, decide. Step returns true while on the title.
struct TitleChoice {
    int row = 0;
    Tap tap;
    bool Step(ProgramRun& run);
};

// Option screen: once the menu shows, go down to Start and decide.
struct OptionStart {
    Tap tap;
    void Step(ProgramRun& run);
};

// Runs WinMain once through the headless program driver (tools/playscript/driver.h): an injected
// clock, 16 ms per idle turn, so every match step passes its frame gate; returns when WinMain does.
void RunProgram(ProgramRun& run);

// How many times a step occurs in a folded step list.
int CountStep(const std::vector<SCENE_STEP>& steps, SCENE_STEP step);

// Writes the back buffer to <build>/frontend_frames/<name>.png for a person to look at.
void SaveFrame(const std::string& name);

// 0xAARRGGBB channels.
inline int Red(uint32_t c) { return (c >> 16) & 255; }
inline int Green(uint32_t c) { return (c >> 8) & 255; }
inline int Blue(uint32_t c) { return c & 255; }
// Whether a pixel is within `tol` of an RGB colour.
bool Near(uint32_t pixel, int r, int g, int b, int tol = 3);

}  // namespace front_test
