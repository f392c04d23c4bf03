// Links between parts of the stand-in that the game never calls.
#pragma once

// The device calls this at every present; the message queue then knows the idle turn drew a frame.
void CompatNotePresented();
// The SDL scancodes behind a virtual key (at most two); returns how many.
int VirtualKeyToScancodes(int vKey, int out[2]);

// The folder of the running program (SDL's base path, asked once), ending in '/'; "" when unknown.
// Game paths missing from the working directory are looked for there.
#include <string>
const std::string& ProgramFolder();
// Tests: use this folder as the program's (null: the real one again).
void TestSetProgramFolder(const char* folder);
