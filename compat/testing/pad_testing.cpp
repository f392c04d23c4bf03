/*
 * Attaches SDL virtual joysticks and game controllers for tests and keeps each one open so its
 * axes, buttons and hats can be set. Each pad is known by its index in a list of attached pads. An
 * index still names its slot after the pad is detached, with the slot marked closed, until
 * TestDetachAllPads clears the list and quits the game-controller subsystem that the first attach
 * started. Forced open failures go into the shared seam record under its mutex. TestPickTakeOver
 * parses identity strings and hands them to the input layer's take-over choice.
 */
#include "compat/testing/pad_testing.h"

#include <SDL.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "compat/input/internal.h"
#include "compat/seams.h"

namespace {

// A slot whose js is null has been detached, and Find rejects it.
struct VirtualPad {
    SDL_JoystickID id = -1;
    SDL_Joystick* js = nullptr;  // kept open so values can be set
    SDL_VirtualJoystickDesc desc{};  // how it was attached, to plug the same model in again
};
std::vector<VirtualPad> g_pads;
// Set by the first successful attach and cleared by TestDetachAllPads, so the subsystem is started
// and quit once per cycle.
bool g_initialised = false;

int Attach(const SDL_VirtualJoystickDesc& desc) {
    if (!g_initialised) {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return -1;
        g_initialised = true;
    }
    int index = SDL_JoystickAttachVirtualEx(&desc);
    // After a failed attach or open nothing is recorded and -1 is returned. Otherwise the result
    // is the new slot's index in g_pads.
    if (index < 0) return -1;
    VirtualPad p;
    p.desc = desc;
    p.js = SDL_JoystickOpen(index);
    if (!p.js) return -1;
    p.id = SDL_JoystickInstanceID(p.js);
    g_pads.push_back(p);
    return int(g_pads.size()) - 1;
}

SDL_VirtualJoystickDesc Desc(SDL_JoystickType type, int axes, int buttons, int hats) {
    SDL_VirtualJoystickDesc d;
    // Zeroing leaves vendor, product, masks and name unset unless a caller fills them.
    SDL_zero(d);
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = Uint16(type);
    d.naxes = Uint16(axes);
    d.nbuttons = Uint16(buttons);
    d.nhats = Uint16(hats);
    return d;
}

VirtualPad* Find(int pad) {
    if (pad < 0 || size_t(pad) >= g_pads.size() || !g_pads[size_t(pad)].js) return nullptr;
    return &g_pads[size_t(pad)];
}

// While set, CreateDevice fails for the joystick with this SDL instance id (also for a take-over).
void SetOpenFails(SDL_JoystickID id, bool fails) {
    compat::SeamRecord& seams = compat::Seams();
    std::lock_guard<std::mutex> lock(seams.padMutex);
    if (fails) seams.padOpenFails.insert(id);
    else seams.padOpenFails.erase(id);
}

}  // namespace

int TestAttachGamepad() { return Attach(Desc(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0)); }

int TestAttachOtherGamepad() {
    SDL_VirtualJoystickDesc d = Desc(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
    d.vendor_id = 0x2e8a;
    d.product_id = 0x0107;
    d.name = "Other Virtual Controller";
    return Attach(d);
}

int TestAttachMaskedGamepad(uint32_t buttonMask, uint32_t axisMask) {
    // The masks are cut to the bits SDL defines for controller buttons and axes, so other bits
    // neither count nor change the name.
    const uint32_t buttons = buttonMask & ((1u << SDL_CONTROLLER_BUTTON_MAX) - 1);
    const uint32_t axes = axisMask & ((1u << SDL_CONTROLLER_AXIS_MAX) - 1);
    // The name makes the model: SDL's joystick GUID of a virtual pad carries a checksum of it. The
    // names live as long as the program, for plugging the same model in again.
    static std::map<std::pair<uint32_t, uint32_t>, std::string> names;
    std::string& name = names[{buttons, axes}];
    if (name.empty()) {
        char text[64];
        // Example: buttons 0x000f and axes 0x03 give the name Virtual Controller 000f/03, with 4
        // buttons and 2 axes.
        std::snprintf(text, sizeof(text), "Virtual Controller %04x/%02x", unsigned(buttons), unsigned(axes));
        name = text;
    }
    SDL_VirtualJoystickDesc d =
        Desc(SDL_JOYSTICK_TYPE_GAMECONTROLLER, __builtin_popcount(axes), __builtin_popcount(buttons), 0);
    d.button_mask = buttons;
    d.axis_mask = axes;
    d.name = name.c_str();
    return Attach(d);
}

int TestAttachJoystick(int axes, int buttons, int hats) {
    return Attach(Desc(SDL_JOYSTICK_TYPE_UNKNOWN, axes, buttons, hats));
}

int TestAttachSameModel(int pad) {
    if (pad < 0 || size_t(pad) >= g_pads.size()) return -1;
    // The stored description is reused as it stands, name pointer included.
    return Attach(g_pads[size_t(pad)].desc);
}

void TestDetachPad(int pad) {
    VirtualPad* p = Find(pad);
    if (!p) return;
    // The pad is found by instance id among the current joystick indices, since indices shift as
    // pads come and go.
    for (int i = 0; i < SDL_NumJoysticks(); i++)
        if (SDL_JoystickGetDeviceInstanceID(i) == p->id) {
            SDL_JoystickDetachVirtual(i);
            break;
        }
    // Any forced open failure for the pad goes with it.
    SetOpenFails(p->id, false);
    SDL_JoystickClose(p->js);
    p->js = nullptr;
    SDL_JoystickUpdate();
}

void TestDetachAllPads() {
    // Slots already detached are skipped by Find; clearing the list then restarts indices at 0.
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

void TestSetGamepadButton(int pad, int button, bool down) {
    VirtualPad* p = Find(pad);
    if (!p || button < 0 || button >= SDL_CONTROLLER_BUTTON_MAX) return;
    const uint32_t mask = p->desc.button_mask;
    int index = button;
    // With a button mask the pad has only the masked buttons, packed in order. So the joystick
    // index is the count of masked bits below the button: mask 0b1011 maps button 3 to index 2,
    // and button 2, absent, is ignored.
    if (mask != 0) {
        if (!(mask & (1u << button))) return;
        index = __builtin_popcount(mask & ((1u << button) - 1));
    }
    SDL_JoystickSetVirtualButton(p->js, index, down ? 1 : 0);
}

void TestSetPadHat(int pad, int hat, uint8_t value) {
    if (VirtualPad* p = Find(pad)) SDL_JoystickSetVirtualHat(p->js, hat, value);
}

void TestSetPadOpenFails(int pad, bool fails) {
    if (VirtualPad* p = Find(pad)) SetOpenFails(p->id, fails);
}

namespace {

// The string is GUID, path and serial separated by '|'. Missing trailing parts keep their
// defaults, so a bare GUID sets only the GUID.
PadIdentity ParseIdentity(const std::string& s) {
    PadIdentity id;
    size_t a = s.find('|');
    size_t b = a == std::string::npos ? std::string::npos : s.find('|', a + 1);
    id.guid = SDL_JoystickGetGUIDFromString(s.substr(0, a).c_str());
    if (a != std::string::npos) id.path = s.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
    if (b != std::string::npos) id.serial = s.substr(b + 1);
    return id;
}

}  // namespace

int TestPickTakeOver(const std::vector<std::string>& gone, const std::string& added) {
    std::vector<PadIdentity> ids;
    for (const std::string& g : gone) ids.push_back(ParseIdentity(g));
    return PadPickTakeOver(ids, ParseIdentity(added));
}
