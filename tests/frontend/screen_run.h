// Runs one front-end screen frame by frame inside the whole program: the program is brought to the
// screen, a script sets keys and pad before each of the screen's frames, and a recorder reads the
// state after each one. Sound advances 1/60 s per idle turn, as on a 60 Hz display, so one-shot
// voices finish and count again.
#pragma once

#include <functional>
#include <vector>

#include "app/game.h"
#include "frontend/frontend.h"
#include "harness.h"

namespace front_test {

struct ScreenRun {
    SCENE_STEP screen = nullptr;                    // the screen's Main step
    std::function<void(ProgramRun&)> reach;         // called each turn until the screen's first frame
    std::function<void(int frame)> before;          // keys for frame `frame` (1-based) of the screen
    // State after frame `frame`; `left` when that frame ended the screen. Returning true ends the run
    // (on the frame that left, the screen's End still runs, but not the step after it).
    std::function<bool(int frame, bool left)> after;
    int maxFrames = 400;                            // the window is closed after this many frames

    // Results.
    int frames = 0;              // frames of the screen that ran
    SCENE_STEP next = nullptr;   // the step the screen handed over to (null when the program quit)
    int exitCode = -1;
    bool timedOut = false;
};

// Runs the program until the screen has been left (then the window is closed on the next step) or
// has run maxFrames frames. Keys and pad buttons that the script set are released afterwards.
void RunScreen(ScreenRun& run);

// Sounds that a pool of front-end voices has started so far.
int Plays(IDirectSoundBuffer8* const* pool);

// Pixels at fixed points of the back buffer (one read for all of them).
struct Point {
    int x, y;
};
std::vector<uint32_t> Probe(const std::vector<Point>& points);

// Pure red pixels (a highlighted picture) of the back buffer `frame` in a region.
int RedIn(const std::vector<uint32_t>& frame, int x0, int y0, int x1, int y1);

// Whether `pixel` is `over` (an RGB colour) blended with alpha a / 255 over `under`.
bool Blended(uint32_t pixel, uint32_t over, int a, uint32_t under, int tol = 4);

// What the screens keep from visit to visit and from run to run, as at program start: the pad-button
// table, the title's cursor and spin, the screens' latches, the players' choice and stage, and the
// pad set-up counts.
void ResetFrontEndGlobals();

}  // namespace front_test
