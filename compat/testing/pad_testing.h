// What tests drive in the pad devices: SDL virtual joysticks.
// A pad is named by the handle its attach call returned.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A virtual pad that SDL knows as a game controller. Its SDL buttons, in order: south, east, west,
// north, back, guide, start, left stick, right stick, left shoulder, right shoulder, d-pad up, down,
// left, right; its axes: left x, left y, right x, right y, left trigger, right trigger.
// Returns a handle, or -1.
int TestAttachGamepad();
// A virtual game controller like TestAttachGamepad's but of another model (another SDL joystick GUID).
int TestAttachOtherGamepad();
// Every SDL game-controller axis (both sticks and both triggers), for TestAttachMaskedGamepad.
constexpr uint32_t kAllGamepadAxes = 0x3F;
// A virtual game controller with only the SDL game-controller buttons in buttonMask (bit b for
// SDL_CONTROLLER_BUTTON b) and the axes in axisMask (bit a for SDL_CONTROLLER_AXIS a; 0: none), so
// that SDL's mapping for it binds only those. Its SDL buttons and axes are the masks' bits in order;
// press its buttons with TestSetGamepadButton. Each pair of masks is a model of its own.
int TestAttachMaskedGamepad(uint32_t buttonMask, uint32_t axisMask);
// A plain virtual joystick, read raw. Returns a handle, or -1.
int TestAttachJoystick(int axes, int buttons, int hats);
// Plugs in a controller of the same model (same SDL joystick GUID and controls) as the pad with this
// handle, at rest, as SDL sees a pulled-out pad plugged back in: a new joystick with a new handle.
// SDL reports it added; the event pump (PeekMessageA) lets a device whose pad has gone take it over.
int TestAttachSameModel(int pad);
// Pulls the pad out; devices opened on it stay valid but can no longer be acquired (until a
// controller of the same model is plugged in and the event pump has run).
void TestDetachPad(int pad);
// Pulls out every pad attached by a test, clears the open failures and lets go of SDL's joystick layer.
void TestDetachAllPads();
// SDL values: axes -32768..32767, hats SDL_HAT_* bits.
void TestSetPadAxis(int pad, int axis, int16_t value);
void TestSetPadButton(int pad, int button, bool down);
// Game controllers: the SDL game-controller button `button` (SDL_CONTROLLER_BUTTON_*); nothing when
// the pad was attached without it.
void TestSetGamepadButton(int pad, int button, bool down);
void TestSetPadHat(int pad, int hat, uint8_t value);
// While set, CreateDevice fails for this pad, as for a controller that cannot be opened; nor can
// it take over a device whose pad has gone.
void TestSetPadOpenFails(int pad, bool fails);
// The take-over rule on its own (PadPickTakeOver), for what virtual joysticks cannot carry: device
// paths and serials. Each pad is "GUID|path|serial" (GUID as SDL writes it, 32 hex digits; empty
// path or serial: SDL gives none). Returns the index in `gone` taken over, or -1.
int TestPickTakeOver(const std::vector<std::string>& gone, const std::string& added);
