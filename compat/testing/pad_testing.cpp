#include "compat/testing/pad_testing.h"

#include <SDL.h>

#include <vector>

#include "compat/input/internal.h"

namespace {

struct VirtualPad {
    SDL_JoystickID id = -1;
    SDL_Joystick* js = nullptr;  // kept open so values can be set
};
std::vector<VirtualPad> g_pads;
bool g_initialised = false;

int Attach(SDL_JoystickType type, int axes, int buttons, int hats) {
    if (!g_initialised) {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return -1;
        g_initialised = true;
    }
    int index = SDL_JoystickAttachVirtual(type, axes, buttons, hats);
    if (index < 0) return -1;
    VirtualPad p;
    p.js = SDL_JoystickOpen(index);
    if (!p.js) return -1;
    p.id = SDL_JoystickInstanceID(p.js);
    g_pads.push_back(p);
    return int(g_pads.size()) - 1;
}

VirtualPad* Find(int pad) {
    if (pad < 0 || size_t(pad) >= g_pads.size() || !g_pads[size_t(pad)].js) return nullptr;
    return &g_pads[size_t(pad)];
}

}  // namespace

int TestAttachGamepad() { return Attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0); }

int TestAttachJoystick(int axes, int buttons, int hats) {
    return Attach(SDL_JOYSTICK_TYPE_UNKNOWN, axes, buttons, hats);
}

void TestDetachPad(int pad) {
    VirtualPad* p = Find(pad);
    if (!p) return;
    for (int i = 0; i < SDL_NumJoysticks(); i++)
        if (SDL_JoystickGetDeviceInstanceID(i) == p->id) {
            SDL_JoystickDetachVirtual(i);
            break;
        }
    PadSetOpenFails(p->id, false);
    SDL_JoystickClose(p->js);
    p->js = nullptr;
    SDL_JoystickUpdate();
}

void TestDetachAllPads() {
    for (size_t i = 0; i < g_pads.size(); i++) TestDetachPad(int(i));
    g_pads.clear();
    if (g_initialised) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        g_initialised = false;
    }
}

void TestSetPadAxis(int pad, int axis, int16_t value) {
    if (VirtualPad* p = Find(pad)) SDL_JoystickSetVirtualAxis(p->js, axis, value);
}

void TestSetPadButton(int pad, int button, bool down) {
    if (VirtualPad* p = Find(pad)) SDL_JoystickSetVirtualButton(p->js, button, down ? 1 : 0);
}

void TestSetPadHat(int pad, int hat, uint8_t value) {
    if (VirtualPad* p = Find(pad)) SDL_JoystickSetVirtualHat(p->js, hat, value);
}

void TestSetPadOpenFails(int pad, bool fails) {
    if (VirtualPad* p = Find(pad)) PadSetOpenFails(p->id, fails);
}
