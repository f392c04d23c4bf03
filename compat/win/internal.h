// Links between parts of the stand-in that the game never calls.
#pragma once

// The device calls this at every present; the message queue then knows the idle turn drew a frame.
void CompatNotePresented();
// The SDL scancodes behind a virtual key (at most two); returns how many.
int VirtualKeyToScancodes(int vKey, int out[2]);
