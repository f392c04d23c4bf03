// Play scripts: a seeded match run headless from a small text script.
//
// One command per line; '#' starts a comment; blank lines are skipped. Frames count from 1, and
// an input given "at F" is in place when frame F runs.
//
//   seed N                 seed of the random generator for the match (default 1)
//   frames N               run N frames (default 1000)
//   ai 0|1                 side 1 is the computer opponent (default 1)
//   pads N                 pads 0..N-1 are attached, so side s plays with pad s (default 0)
//   sound 0|1              load the match's sounds (default 0: every sound slot empty)
//   stop decided           end the run at the first frame with GameMode 2
//   key F NAME down|up     press or release a key at frame F
//   tap F NAME [N]         hold a key from frame F for N frames (default 1)
//   pad F P X Y Z RZ [B,B..|-]   pad P's sticks and held buttons from frame F on
//   unplug F P / plug F P  pad P's Acquire fails / works again from frame F on
//   state F                print a state line after frame F
//   draw 0|1               draw the match through the match scene, one view per player (default 0)
//   capture F FILE         save the frame drawn at frame F as a PNG (needs draw 1)
//   every N                print a state line after every N-th frame
//   program                run the whole program from WinMain instead of a bare match: a frame is one
//                          idle turn of its scene loop (one scene step, 16 ms of clock), the seed is
//                          the clock's start (the title's seed) and every match's seed, captures
//                          need no "draw", pads are not scripted
//   close F                close the window after frame F (program runs)
//
// Key names: a letter A-Z, Tab, Enter, Esc, Ctrl, Up, Down, Left, Right, Space, or a number (virtual key).
// A state line is printed after the last frame too:
//   frame F mode M win W filled a/A b/B base s0 s1 turn t0 t1 c00 x,y,z ... c12 x,y,z
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/playscript/runner.h"

struct ScriptEvent {
    enum Kind { Key, Pad, Unplug, Plug, State, Capture, Close };
    Kind What = Key;
    int32_t Frame = 0;
    int32_t VKey = 0;
    bool Down = false;
    int32_t PadNo = 0;
    LONG Axis[4] = {0, 0, 0, 0};
    std::vector<int> Buttons;
    std::string File;  // Capture: where the PNG goes
};

struct PlayScript {
    RunnerOptions Options;
    int32_t Frames = 1000;
    int32_t Pads = 0;
    int32_t Every = 0;
    bool StopDecided = false;
    bool Program = false;  // run WinMain (tools/playscript/program.h)
    std::vector<ScriptEvent> Events;  // in frame order, stable
};

// Parses a script; on an error returns false with the line number and reason in *Error.
bool ParsePlayScript(const std::string& Text, PlayScript* Out, std::string* Error);

// Sets the match up and runs it; every state line goes to Print. PerFrame runs after each frame's
// match step (before its state line) and may stop the run by returning false. Returns false when
// the set-up failed.
bool RunPlayScript(const PlayScript& Script, const std::function<void(const std::string&)>& Print,
                   const std::function<bool(int32_t Frame)>& PerFrame = nullptr);
