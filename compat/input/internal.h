// Links between the pad devices, the window's event pump and the test hooks.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

// While set, CreateDevice fails for the joystick with this SDL instance id (also for a take-over).
void PadSetOpenFails(int instanceId, bool fails);

// What tells one controller from another: SDL's joystick GUID (the model), and the device path and
// serial number where SDL gives them (empty otherwise).
struct PadIdentity {
    SDL_JoystickGUID guid;
    std::string path;
    std::string serial;
};

// The take-over rule: of the devices whose controller has gone (in the order they were made), the
// one a newly added controller takes over: the same model (GUID) with the same serial, else with the
// same device path, else the first of the same model. -1 when none is the same model.
int PadPickTakeOver(const std::vector<PadIdentity>& gone, const PadIdentity& added);

// The event pump calls this when SDL reports a joystick added. Each joystick added since the last
// look (and since the enumeration) may take over a device whose controller has gone, by the rule
// above; the device then reads it with the axis ranges, data format and layout it had.
void PadJoysticksAdded();
