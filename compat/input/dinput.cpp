// DirectInput 8 game pads on SDL joysticks and game controllers.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "compat/input/dinput.h"
#include "compat/input/internal.h"
#include "compat/seams.h"
#include "compat/win/refcount.h"

namespace {

GUID MakeGuid(uint32_t d1, uint8_t tag) { return GUID{d1, 0x7d31, 0x4c2a, {0x91, 0x5e, 0x3b, 0x60, 0x2f, 0x88, 0x0c, tag}}; }

}  // namespace

const GUID IID_IDirectInput8A = MakeGuid(0xbf798030, 0x01);
const GUID IID_IDirectInputDevice8A = MakeGuid(0x54d41080, 0x02);
const GUID GUID_XAxis = MakeGuid(0xa36d02e0, 0x10);
const GUID GUID_YAxis = MakeGuid(0xa36d02e1, 0x11);
const GUID GUID_ZAxis = MakeGuid(0xa36d02e2, 0x12);
const GUID GUID_RxAxis = MakeGuid(0xa36d02f4, 0x13);
const GUID GUID_RyAxis = MakeGuid(0xa36d02f5, 0x14);
const GUID GUID_RzAxis = MakeGuid(0xa36d02e3, 0x15);
const GUID GUID_Slider = MakeGuid(0xa36d02e4, 0x16);
const GUID GUID_Button = MakeGuid(0xa36d02f0, 0x17);
const GUID GUID_POV = MakeGuid(0xa36d02f2, 0x18);
const GUID DIPROP_RANGE = MakeGuid(0x00000004, 0x20);
const DIDATAFORMAT c_dfDIJoystick2 = {24, 16, 0x1 /* absolute axes */, sizeof(DIJOYSTATE2), 164, nullptr};

namespace {

// Instance GUIDs carry SDL's instance id of the joystick.
const GUID kInstanceBase = MakeGuid(0, 0x30);

GUID InstanceGuid(SDL_JoystickID id) {
    GUID g = kInstanceBase;
    g.Data1 = uint32_t(id);
    return g;
}
bool InstanceFromGuid(const GUID& g, SDL_JoystickID* id) {
    GUID base = g;
    base.Data1 = 0;
    if (base != kInstanceBase) return false;
    *id = SDL_JoystickID(g.Data1);
    return true;
}

bool OpenFails(SDL_JoystickID id) {
    compat::SeamRecord& seams = compat::Seams();
    std::lock_guard<std::mutex> lock(seams.padMutex);
    return seams.padOpenFails.count(id) != 0;
}

// The newest SDL instance id that is not news: listed by an enumeration, or already looked at after
// a hot-plug event. SDL numbers joysticks upwards and never reuses a number.
SDL_JoystickID g_newestKnown = -1;

std::string Text(const char* s) { return s ? std::string(s) : std::string(); }

PadIdentity IdentityOf(SDL_Joystick* js) {
    return PadIdentity{SDL_JoystickGetGUID(js), Text(SDL_JoystickPath(js)), Text(SDL_JoystickGetSerial(js))};
}

// Axis slots of DIJOYSTATE2, by the instance number of the axis object.
enum Slot { kX, kY, kZ, kRx, kRy, kRz, kSlider0, kSlider1, kSlots };
const DWORD kSlotOffset[kSlots] = {0, 4, 8, 12, 16, 20, 24, 28};
const GUID* const kSlotGuid[kSlots] = {&GUID_XAxis, &GUID_YAxis,  &GUID_ZAxis,  &GUID_RxAxis,
                                       &GUID_RyAxis, &GUID_RzAxis, &GUID_Slider, &GUID_Slider};
const char* const kSlotName[kSlots] = {"X Axis", "Y Axis", "Z Axis", "X Rotation", "Y Rotation", "Z Rotation",
                                       "Slider", "Slider"};
// A raw joystick's SDL axes fill X, Y, Z, Rz first: on most pads the third and fourth axis are the
// second stick, which the game reads from lZ and lRz.
const Slot kRawAxisSlot[kSlots] = {kX, kY, kZ, kRz, kRx, kRy, kSlider0, kSlider1};

// The fixed layout of a game controller.
const SDL_GameControllerButton kPadButtons[] = {
    SDL_CONTROLLER_BUTTON_A,         SDL_CONTROLLER_BUTTON_B,          SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,         SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_INVALID,   SDL_CONTROLLER_BUTTON_INVALID,    SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_BACK,      SDL_CONTROLLER_BUTTON_LEFTSTICK,  SDL_CONTROLLER_BUTTON_RIGHTSTICK,
};
constexpr int kPadButtonCount = 12;  // buttons of the whole layout
constexpr int kTriggerDown = 8192;  // a trigger counts as pressed beyond a quarter of its travel

// Whether the controller's mapping binds layout button b (the triggers, 6 and 7, are axes in SDL).
bool LayoutButtonBound(SDL_GameController* gc, int b) {
    if (b == 6) return SDL_GameControllerHasAxis(gc, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    if (b == 7) return SDL_GameControllerHasAxis(gc, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    return SDL_GameControllerHasButton(gc, kPadButtons[b]);
}

// The buttons a game controller reports, as DirectInput reports the buttons a device has: one more
// than the highest layout button its mapping binds. A pad mapped without stick clicks has 10, so
// the game can tell that it has no button 11.
int LayoutButtonCount(SDL_GameController* gc) {
    for (int b = kPadButtonCount - 1; b >= 0; b--)
        if (LayoutButtonBound(gc, b)) return b + 1;
    return 0;
}

bool LayoutButtonDown(SDL_GameController* gc, int b) {
    if (b == 6) return SDL_GameControllerGetAxis(gc, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > kTriggerDown;
    if (b == 7) return SDL_GameControllerGetAxis(gc, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > kTriggerDown;
    return SDL_GameControllerGetButton(gc, kPadButtons[b]) != 0;
}

DWORD PovFromHat(Uint8 hat) {
    switch (hat) {
        case SDL_HAT_UP: return 0;
        case SDL_HAT_RIGHTUP: return 4500;
        case SDL_HAT_RIGHT: return 9000;
        case SDL_HAT_RIGHTDOWN: return 13500;
        case SDL_HAT_DOWN: return 18000;
        case SDL_HAT_LEFTDOWN: return 22500;
        case SDL_HAT_LEFT: return 27000;
        case SDL_HAT_LEFTUP: return 31500;
        default: return 0xFFFFFFFFu;
    }
}

// SDL's -32768..32767 to lo..hi, symmetric: both ends of the stick reach both ends of the range.
LONG ScaleAxis(int v, LONG lo, LONG hi) {
    double t = v < 0 ? double(v) / 32768.0 : double(v) / 32767.0;
    double out = double(lo) + (t + 1.0) * 0.5 * (double(hi) - double(lo));
    return LONG(std::lround(out));
}

class PadDevice final : public wincompat::RefCounted<IDirectInputDevice8A> {
public:
    PadDevice(SDL_GameController* gc, SDL_Joystick* js) : gc_(gc), js_(js), identity_(IdentityOf(js)) {
        Devices().push_back(this);
        if (gc_) {
            axisSlots_ = {kX, kY, kZ, kRz};
            buttons_ = LayoutButtonCount(gc_);
            povs_ = 1;
        } else {
            int n = std::min(SDL_JoystickNumAxes(js_), int(kSlots));
            for (int i = 0; i < n; i++) axisSlots_.push_back(kRawAxisSlot[i]);
            buttons_ = std::clamp(SDL_JoystickNumButtons(js_), 0, 128);
            povs_ = std::clamp(SDL_JoystickNumHats(js_), 0, 4);
        }
        // DirectInput's own axis range until the owner sets one.
        for (int s = 0; s < kSlots; s++) {
            min_[s] = 0;
            max_[s] = 65535;
        }
    }
    // The device holds its own reference on SDL's joystick layer (taken by CreateDevice), so it may
    // be released after the DirectInput object that made it.
    ~PadDevice() override {
        auto& all = Devices();
        all.erase(std::find(all.begin(), all.end(), this));
        if (gc_) SDL_GameControllerClose(gc_);
        else if (js_) SDL_JoystickClose(js_);
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }

    bool Answers(REFIID riid) const override { return riid == IID_IDirectInputDevice8A; }

    HRESULT GetCapabilities(LPDIDEVCAPS caps) override {
        if (!caps || caps->dwSize != sizeof(DIDEVCAPS)) return DIERR_INVALIDPARAM;
        std::memset(reinterpret_cast<BYTE*>(caps) + sizeof(DWORD), 0, sizeof(DIDEVCAPS) - sizeof(DWORD));
        caps->dwFlags = Attached() ? DIDC_ATTACHED : 0;
        caps->dwDevType = gc_ ? DI8DEVTYPE_GAMEPAD : DI8DEVTYPE_JOYSTICK;
        caps->dwAxes = DWORD(axisSlots_.size());
        caps->dwButtons = DWORD(buttons_);
        caps->dwPOVs = DWORD(povs_);
        return DI_OK;
    }

    HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA cb, LPVOID ref, DWORD flags) override {
        if (!cb) return DIERR_INVALIDPARAM;
        const DWORD kinds = flags & 0xFF;
        auto wanted = [&](DWORD kind) { return kinds == DIDFT_ALL || (kinds & kind) != 0; };
        DIDEVICEOBJECTINSTANCEA obj;
        auto call = [&](const GUID& type, DWORD ofs, DWORD dwType, const char* name) {
            std::memset(&obj, 0, sizeof(obj));
            obj.dwSize = sizeof(obj);
            obj.guidType = type;
            obj.dwOfs = ofs;
            obj.dwType = dwType;
            std::snprintf(obj.tszName, sizeof(obj.tszName), "%s", name);
            return cb(&obj, ref) != DIENUM_STOP;
        };
        if (wanted(DIDFT_AXIS)) {
            for (Slot s : axisSlots_)
                if (!call(*kSlotGuid[s], kSlotOffset[s], DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(s), kSlotName[s]))
                    return DI_OK;
        }
        if (wanted(DIDFT_BUTTON)) {
            char name[32];
            for (int b = 0; b < buttons_; b++) {
                std::snprintf(name, sizeof(name), "Button %d", b);
                if (!call(GUID_Button, DWORD(offsetof(DIJOYSTATE2, rgbButtons) + b),
                          DIDFT_PSHBUTTON | DIDFT_MAKEINSTANCE(b), name))
                    return DI_OK;
            }
        }
        if (wanted(DIDFT_POV)) {
            for (int p = 0; p < povs_; p++)
                if (!call(GUID_POV, DWORD(offsetof(DIJOYSTATE2, rgdwPOV) + 4 * p), DIDFT_POV | DIDFT_MAKEINSTANCE(p),
                          "Hat Switch"))
                    return DI_OK;
        }
        return DI_OK;
    }

    HRESULT GetProperty(REFGUID prop, LPDIPROPHEADER hdr) override {
        int slot;
        HRESULT hr = RangeTarget(prop, hdr, &slot);
        if (FAILED(hr)) return hr;
        if (slot < 0) slot = axisSlots_.empty() ? kX : axisSlots_[0];
        auto* range = reinterpret_cast<DIPROPRANGE*>(hdr);
        range->lMin = min_[slot];
        range->lMax = max_[slot];
        return DI_OK;
    }

    HRESULT SetProperty(REFGUID prop, LPCDIPROPHEADER hdr) override {
        int slot;
        HRESULT hr = RangeTarget(prop, hdr, &slot);
        if (FAILED(hr)) return hr;
        if (acquired_) return DIERR_ACQUIRED;
        const auto* range = reinterpret_cast<const DIPROPRANGE*>(hdr);
        if (range->lMin >= range->lMax) return DIERR_INVALIDPARAM;
        for (Slot s : axisSlots_) {
            if (slot >= 0 && s != slot) continue;
            min_[s] = range->lMin;
            max_[s] = range->lMax;
        }
        return DI_OK;
    }

    HRESULT Acquire() override {
        if (!formatSet_) return DIERR_INVALIDPARAM;
        SDL_JoystickUpdate();
        if (!Attached()) {
            acquired_ = false;
            return DIERR_INPUTLOST;
        }
        if (acquired_) return S_FALSE;
        acquired_ = true;
        return DI_OK;
    }

    HRESULT Unacquire() override {
        if (!acquired_) return DI_NOEFFECT;
        acquired_ = false;
        return DI_OK;
    }

    HRESULT GetDeviceState(DWORD cb, LPVOID data) override {
        if (!data || !formatSet_ || cb != sizeof(DIJOYSTATE2)) return DIERR_INVALIDPARAM;
        if (!acquired_) return DIERR_NOTACQUIRED;
        SDL_JoystickUpdate();
        if (!Attached()) {
            acquired_ = false;
            return DIERR_INPUTLOST;
        }
        DIJOYSTATE2 st;
        std::memset(&st, 0, sizeof(st));
        for (DWORD& pov : st.rgdwPOV) pov = 0xFFFFFFFFu;
        LONG* slots[kSlots] = {&st.lX, &st.lY, &st.lZ, &st.lRx, &st.lRy, &st.lRz, &st.rglSlider[0], &st.rglSlider[1]};
        if (gc_) {
            const SDL_GameControllerAxis axes[4] = {SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY,
                                                    SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY};
            for (int i = 0; i < 4; i++) {
                Slot s = axisSlots_[i];
                *slots[s] = ScaleAxis(SDL_GameControllerGetAxis(gc_, axes[i]), min_[s], max_[s]);
            }
            // Buttons the mapping lacks read as up (SDL gives 0 for them); none beyond the count.
            for (int b = 0; b < buttons_; b++) st.rgbButtons[b] = LayoutButtonDown(gc_, b) ? 0x80 : 0;
            Uint8 hat = SDL_HAT_CENTERED;
            if (SDL_GameControllerGetButton(gc_, SDL_CONTROLLER_BUTTON_DPAD_UP)) hat |= SDL_HAT_UP;
            if (SDL_GameControllerGetButton(gc_, SDL_CONTROLLER_BUTTON_DPAD_DOWN)) hat |= SDL_HAT_DOWN;
            if (SDL_GameControllerGetButton(gc_, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) hat |= SDL_HAT_LEFT;
            if (SDL_GameControllerGetButton(gc_, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) hat |= SDL_HAT_RIGHT;
            st.rgdwPOV[0] = PovFromHat(hat);
        } else {
            // A controller that took this device over may have fewer controls: the rest stay at rest.
            const int axes = std::min(int(axisSlots_.size()), SDL_JoystickNumAxes(js_));
            const int buttons = std::min(buttons_, SDL_JoystickNumButtons(js_));
            const int povs = std::min(povs_, SDL_JoystickNumHats(js_));
            for (int i = 0; i < int(axisSlots_.size()); i++) {
                Slot s = axisSlots_[size_t(i)];
                *slots[s] = ScaleAxis(i < axes ? SDL_JoystickGetAxis(js_, i) : 0, min_[s], max_[s]);
            }
            for (int b = 0; b < buttons; b++) st.rgbButtons[b] = SDL_JoystickGetButton(js_, b) ? 0x80 : 0;
            for (int p = 0; p < povs; p++) st.rgdwPOV[p] = PovFromHat(SDL_JoystickGetHat(js_, p));
        }
        std::memcpy(data, &st, sizeof(st));
        return DI_OK;
    }

    HRESULT SetDataFormat(LPCDIDATAFORMAT fmt) override {
        if (!fmt) return DIERR_INVALIDPARAM;
        if (acquired_) return DIERR_ACQUIRED;
        if (fmt != &c_dfDIJoystick2 && fmt->dwDataSize != sizeof(DIJOYSTATE2)) return DIERR_INVALIDPARAM;
        formatSet_ = true;
        return DI_OK;
    }

    HRESULT SetCooperativeLevel(HWND, DWORD flags) override {
        const DWORD excl = flags & (DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE);
        const DWORD fore = flags & (DISCL_FOREGROUND | DISCL_BACKGROUND);
        if (excl == 0 || excl == (DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE) || fore == 0 ||
            fore == (DISCL_FOREGROUND | DISCL_BACKGROUND))
            return DIERR_INVALIDPARAM;
        return DI_OK;
    }

    HRESULT Poll() override {
        if (!acquired_) return DIERR_NOTACQUIRED;
        SDL_JoystickUpdate();
        return Attached() ? DI_NOEFFECT : DIERR_INPUTLOST;
    }

    // Every device alive, in the order they were made.
    static std::vector<PadDevice*>& Devices() {
        static std::vector<PadDevice*> devices;
        return devices;
    }

    // The controller this device reads has gone.
    bool Gone() const { return !Attached(); }
    const PadIdentity& Identity() const { return identity_; }

    // Reads the joystick at SDL device index `index` from now on, in the layout this device has
    // (through the game-controller mapping when it had one) and with its axis ranges and data format.
    // The device keeps the capabilities it reported: it reads no more buttons than it had, whatever
    // the new controller's mapping binds (a controller of the same model normally binds the same ones).
    // The device is not acquired afterwards. False, and nothing changed, when it cannot be opened so.
    bool TakeOver(int index, const PadIdentity& identity) {
        SDL_GameController* gc = nullptr;
        SDL_Joystick* js = nullptr;
        if (gc_) {
            if (!SDL_IsGameController(index) || !(gc = SDL_GameControllerOpen(index))) return false;
            js = SDL_GameControllerGetJoystick(gc);
        } else {
            js = SDL_JoystickOpen(index);
        }
        if (!js) {
            if (gc) SDL_GameControllerClose(gc);
            return false;
        }
        if (gc_) SDL_GameControllerClose(gc_);
        else if (js_) SDL_JoystickClose(js_);
        gc_ = gc;
        js_ = js;
        identity_ = identity;
        acquired_ = false;
        return true;
    }

private:
    bool Attached() const { return js_ && SDL_JoystickGetAttached(js_); }

    // Checks a DIPROP_RANGE request; *slot is the axis slot, or -1 for the whole device.
    HRESULT RangeTarget(REFGUID prop, LPCDIPROPHEADER hdr, int* slot) const {
        if (!hdr || hdr->dwHeaderSize != sizeof(DIPROPHEADER)) return DIERR_INVALIDPARAM;
        if (prop != DIPROP_RANGE) return DIERR_UNSUPPORTED;
        if (hdr->dwSize != sizeof(DIPROPRANGE)) return DIERR_INVALIDPARAM;
        *slot = -1;
        switch (hdr->dwHow) {
            case DIPH_DEVICE:
                return hdr->dwObj == 0 ? DI_OK : DIERR_INVALIDPARAM;
            case DIPH_BYID:
                if (!(hdr->dwObj & DIDFT_AXIS)) return DIERR_OBJECTNOTFOUND;
                for (Slot s : axisSlots_)
                    if (DIDFT_GETINSTANCE(hdr->dwObj) == s) {
                        *slot = s;
                        return DI_OK;
                    }
                return DIERR_OBJECTNOTFOUND;
            case DIPH_BYOFFSET:
                for (Slot s : axisSlots_)
                    if (hdr->dwObj == kSlotOffset[s]) {
                        *slot = s;
                        return DI_OK;
                    }
                return DIERR_OBJECTNOTFOUND;
            default:
                return DIERR_INVALIDPARAM;
        }
    }

    SDL_GameController* gc_;
    SDL_Joystick* js_;
    PadIdentity identity_;         // of the controller read now (or last, when it has gone)
    std::vector<Slot> axisSlots_;  // by SDL axis order (game controllers: left x/y, right x/y)
    int buttons_ = 0;
    int povs_ = 0;
    LONG min_[kSlots];
    LONG max_[kSlots];
    bool formatSet_ = false;
    bool acquired_ = false;
};

class DirectInput final : public wincompat::RefCounted<IDirectInput8A> {
public:
    DirectInput() = default;
    ~DirectInput() override { SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER); }

    bool Answers(REFIID riid) const override { return riid == IID_IDirectInput8A; }

    HRESULT CreateDevice(REFGUID guid, LPDIRECTINPUTDEVICE8A* out, LPUNKNOWN outer) override {
        if (!out) return DIERR_INVALIDPARAM;
        *out = nullptr;
        if (outer) return DIERR_INVALIDPARAM;
        SDL_JoystickID id;
        if (!InstanceFromGuid(guid, &id)) return DIERR_DEVICENOTREG;
        int index = -1;
        for (int i = 0; i < SDL_NumJoysticks(); i++)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) index = i;
        if (index < 0 || OpenFails(id)) return DIERR_DEVICENOTREG;
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return DIERR_GENERIC;
        SDL_GameController* gc = nullptr;
        SDL_Joystick* js = nullptr;
        if (SDL_IsGameController(index)) {
            gc = SDL_GameControllerOpen(index);
            if (gc) js = SDL_GameControllerGetJoystick(gc);
        }
        if (!js) js = SDL_JoystickOpen(index);
        if (!js) {
            SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
            return DIERR_DEVICENOTREG;
        }
        *out = new PadDevice(gc, js);
        return DI_OK;
    }

    HRESULT EnumDevices(DWORD devType, LPDIENUMDEVICESCALLBACKA cb, LPVOID ref, DWORD) override {
        if (!cb) return DIERR_INVALIDPARAM;
        if (devType != DI8DEVCLASS_ALL && devType != DI8DEVCLASS_GAMECTRL) return DI_OK;
        SDL_JoystickUpdate();
        // Every listed joystick is attached; SDL drops a device from its list when it goes.
        const int n = SDL_NumJoysticks();
        std::vector<SDL_JoystickID> ids;
        for (int i = 0; i < n; i++) {
            ids.push_back(SDL_JoystickGetDeviceInstanceID(i));
            g_newestKnown = std::max(g_newestKnown, ids.back());
        }
        for (int i = 0; i < n; i++) {
            DIDEVICEINSTANCEA inst;
            std::memset(&inst, 0, sizeof(inst));
            inst.dwSize = sizeof(inst);
            inst.guidInstance = InstanceGuid(ids[size_t(i)]);
            SDL_JoystickGUID pg = SDL_JoystickGetDeviceGUID(i);
            std::memcpy(&inst.guidProduct, pg.data, sizeof(GUID));
            inst.dwDevType = SDL_IsGameController(i) ? DI8DEVTYPE_GAMEPAD : DI8DEVTYPE_JOYSTICK;
            const char* name = SDL_JoystickNameForIndex(i);
            std::snprintf(inst.tszInstanceName, sizeof(inst.tszInstanceName), "%s", name ? name : "");
            std::snprintf(inst.tszProductName, sizeof(inst.tszProductName), "%s", name ? name : "");
            if (cb(&inst, ref) == DIENUM_STOP) break;
        }
        return DI_OK;
    }

private:
};

}  // namespace

HRESULT DirectInput8Create(HINSTANCE, DWORD, REFIID riidltf, LPVOID* ppvOut, LPUNKNOWN punkOuter) {
    if (!ppvOut) return DIERR_INVALIDPARAM;
    *ppvOut = nullptr;
    if (punkOuter) return DIERR_INVALIDPARAM;
    if (riidltf != IID_IDirectInput8A) return DIERR_NOINTERFACE;
    // Pads are read even while another window has the focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return DIERR_GENERIC;
    *ppvOut = static_cast<IDirectInput8A*>(new DirectInput());
    return DI_OK;
}

int PadPickTakeOver(const std::vector<PadIdentity>& gone, const PadIdentity& added) {
    auto sameModel = [&](const PadIdentity& g) { return SDL_memcmp(&g.guid, &added.guid, sizeof(added.guid)) == 0; };
    // The same controller, by its serial or by the device path, where SDL gives them.
    for (size_t i = 0; i < gone.size(); i++)
        if (sameModel(gone[i]) && !added.serial.empty() && gone[i].serial == added.serial) return int(i);
    for (size_t i = 0; i < gone.size(); i++)
        if (sameModel(gone[i]) && !added.path.empty() && gone[i].path == added.path) return int(i);
    for (size_t i = 0; i < gone.size(); i++)
        if (sameModel(gone[i])) return int(i);
    return -1;
}

void PadJoysticksAdded() {
    auto& devices = PadDevice::Devices();
    const int n = SDL_NumJoysticks();
    SDL_JoystickID newest = g_newestKnown;
    for (int index = 0; index < n; index++) {
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
        if (id <= g_newestKnown) continue;
        newest = std::max(newest, id);
        // Only a device whose controller has gone may take the new one, and only the same model.
        const SDL_JoystickGUID guid = SDL_JoystickGetDeviceGUID(index);
        std::vector<PadDevice*> gone;
        for (PadDevice* d : devices)
            if (d->Gone() && SDL_memcmp(&d->Identity().guid, &guid, sizeof(guid)) == 0) gone.push_back(d);
        if (gone.empty() || OpenFails(id)) continue;
        // Open it once to learn its serial; the device then opens its own handle in its layout.
        SDL_Joystick* js = SDL_JoystickOpen(index);
        if (!js) continue;
        const PadIdentity identity = IdentityOf(js);
        std::vector<PadIdentity> identities;
        for (PadDevice* d : gone) identities.push_back(d->Identity());
        const int pick = PadPickTakeOver(identities, identity);
        if (pick >= 0) gone[size_t(pick)]->TakeOver(index, identity);
        SDL_JoystickClose(js);
    }
    g_newestKnown = newest;
}
