// What tests drive: injected keys and clock, posted window closes, captured message boxes.
// Other areas add their own headers beside this one (frame capture, sound mixing, virtual pads).
#pragma once

#include <string>
#include <vector>

#include "compat/win/internal.h"
#include "compat/win/win32.h"

// Test mode: message boxes are recorded and never shown, display pacing is off.
void CompatTestingEnable();
bool CompatTestingEnabled();

// Keyboard: while an injected state is set for a virtual key it overrides the real keyboard.
void TestSetKey(int vKey, bool down);
void TestReleaseAllKeys();

// Clock: once set, timeGetTime returns the injected value (it wraps like the real one).
void TestSetClock(DWORD ms);
void TestAdvanceClock(DWORD ms);
void TestUseRealClock();

// Window: as if the user closed the window (arrives as WM_CLOSE).
void TestPostWindowClose();

// Idle turns: the hook runs each time PeekMessageA finds no message, just before the loop's scene step
// (null removes it). Lets a test script keys, clock and closes frame by frame while WinMain runs.
void TestSetIdleHook(void (*hook)());

// Message boxes recorded in test mode (CapturedMessageBox: text, caption, type).
const std::vector<CapturedMessageBox>& TestMessageBoxes();
void TestClearMessageBoxes();

// A fresh window layer with a hidden 1024 x 768 window of a class that passes every message to
// DefWindowProcA; what device tests and benchmarks draw into. Null when no window can be made.
HWND TestCreateWindow();

// Resets the window layer between tests: drops the quit flag, queued messages and the class.
void TestResetWindowLayer();

// Paths: use this folder as the program's (null: the real one again).
void TestSetProgramFolder(const char* folder);
