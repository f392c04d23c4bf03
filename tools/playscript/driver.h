// Runs the whole program (WinMain and its scene loop) headless: one scene step per idle turn, the
// injected clock moved on by 16 ms on every counted turn (so every match frame passes its gate),
// keys and pads set by the caller turn by turn, and frames captured once the step that drew them
// has run. The front-end tests and the playscript tool's program runs both go through it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "compat/win/win32.h"

struct WinMainDriver {
    DWORD StartClock = 100000;  // the injected clock when WinMain starts

    // Called at the start of every idle turn, once the previous turn's step has run and its captures
    // are saved. Returning false leaves the turn uncounted: the clock stays and BeforeStep is not
    // called (a run that is closing). Unset: every turn counts.
    std::function<bool(WinMainDriver&)> TurnStarts;
    // Called on every counted turn, after the clock has moved on, just before the loop runs the scene
    // step that `pp` holds: keys, pads, captures and closes for this turn.
    std::function<void(WinMainDriver&)> BeforeStep;
    // Told of each capture that could not be written.
    std::function<void(const std::string& File)> CaptureFailed;

    int32_t Turn = 0;   // counted turns so far (the current one included)
    int ExitCode = 0;   // what WinMain returned

    // Writes the back buffer to File (PNG) once the current turn's step has run.
    void CaptureAfterStep(const std::string& File) { Captures.push_back(File); }
    // As if the user closed the window: the loop reads it after the current turn's step.
    void Close();
    // Writes the captures that are due.
    void SaveCaptures();

    std::vector<std::string> Captures;  // due after the current turn's step
};

// Runs WinMain once, on a fresh window layer with no keys held, and returns its exit code (also in
// Driver.ExitCode). Captures still due when WinMain returns are written before this returns.
int RunWinMain(WinMainDriver& Driver);
