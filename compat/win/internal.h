// Links between parts of the stand-in that the game never calls.
#pragma once

#include <string>
#include <vector>

#include "compat/win/win32.h"

// The device calls this at every present; the message queue then knows the idle turn drew a frame.
void CompatNotePresented();
// The SDL scancodes behind a virtual key (at most two); returns how many.
int VirtualKeyToScancodes(int vKey, int out[2]);

// The folder of the running program (SDL's base path, asked once), ending in '/'; "" when unknown.
// Game paths missing from the working directory are looked for there.
const std::string& ProgramFolder();

// For the headless harness.
// A message box shown in test mode: recorded instead of shown.
struct CapturedMessageBox {
    std::string text;     // UTF-8
    std::string caption;  // UTF-8
    UINT type;
};
// The message boxes recorded so far, oldest first.
std::vector<CapturedMessageBox>& CompatMessageBoxes();
// Queues a WM_CLOSE for the window, as when the user closes it.
void CompatPostWindowClose();
// Drops the quit flag, queued messages, the window and the class.
void CompatResetWindowLayer();
