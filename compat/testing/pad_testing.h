// What tests drive in the pad devices: SDL virtual joysticks.
// A pad is named by the handle its attach call returned.
#pragma once

#include <cstdint>

// A virtual pad that SDL knows as a game controller. Its SDL buttons, in order: south, east, west,
// north, back, guide, start, left stick, right stick, left shoulder, right shoulder, d-pad up, down,
// left, right; its axes: left x, left y, right x, right y, left trigger, right trigger.
// Returns a handle, or -1.
int TestAttachGamepad();
// A plain virtual joystick, read raw. Returns a handle, or -1.
int TestAttachJoystick(int axes, int buttons, int hats);
// Pulls the pad out; devices opened on it stay valid but can no longer be acquired.
void TestDetachPad(int pad);
// Pulls out every pad attached by a test, clears the open failures and lets go of SDL's joystick layer.
void TestDetachAllPads();
// SDL values: axes -32768..32767, hats SDL_HAT_* bits.
void TestSetPadAxis(int pad, int axis, int16_t value);
void TestSetPadButton(int pad, int button, bool down);
void TestSetPadHat(int pad, int hat, uint8_t value);
// While set, CreateDevice fails for this pad, as for a controller that cannot be opened.
void TestSetPadOpenFails(int pad, bool fails);
