// Game pads through SDL virtual joysticks: finding up to two pads, the axis range, the button bytes,
// the d-pad, a pad pulled out at run time, and the same controller plugged back in (the take-over rule).
#include <SDL.h>
#include <gtest/gtest.h>

#include "app/game.h"
#include "common/game_state.h"
#include "compat/testing/pad_testing.h"
#include "compat/win/win32.h"
#include "platform/pad.h"

namespace {

// SDL game-controller buttons, and the layout button each one is.
const struct {
    int sdl;
    int di;
} kLayout[] = {{SDL_CONTROLLER_BUTTON_A, 0},           {SDL_CONTROLLER_BUTTON_B, 1},
               {SDL_CONTROLLER_BUTTON_X, 2},           {SDL_CONTROLLER_BUTTON_Y, 3},
               {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 4}, {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 5},
               {SDL_CONTROLLER_BUTTON_START, 8},       {SDL_CONTROLLER_BUTTON_BACK, 9},
               {SDL_CONTROLLER_BUTTON_LEFTSTICK, 10},  {SDL_CONTROLLER_BUTTON_RIGHTSTICK, 11}};

class PadTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestDetachAllPads();
        PadNo = UsedPadNo = NowPadNo = 0;
        pJoyDevice[0] = pJoyDevice[1] = nullptr;
        ASSERT_EQ(DI_OK, DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A,
                                            reinterpret_cast<void**>(&pDinput), nullptr));
    }
    void TearDown() override { ReleaseGamePads(); }
    // Both start-up calls, as the program makes them.
    void InitBoth() {
        for (int no = 0; no < 2; no++) JoyWork[no] = InitDinput(nullptr, no) >= 0 ? 1 : 0;
    }
    // The program's event pump: each call of PeekMessageA takes SDL's events, hot-plug ones included.
    static void Pump() {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    // Two game controllers of one model, set up as pads 0 and 1; their handles go to h.
    void TwoGamepads(int h[2]) {
        for (int i = 0; i < 2; i++) {
            h[i] = TestAttachGamepad();
            ASSERT_GE(h[i], 0);
        }
        InitBoth();
        ASSERT_EQ(1, JoyWork[0]);
        ASSERT_EQ(1, JoyWork[1]);
    }
    // Six axes, button 13 and the hat of a raw joystick (6 axes, 16 buttons, 1 hat).
    static void SetRawControls(int h) {
        const int16_t v[6] = {-32768, 32767, 16384, -16384, 32767, -32768};
        for (int a = 0; a < 6; a++) TestSetPadAxis(h, a, v[a]);
        TestSetPadButton(h, 13, true);
        TestSetPadHat(h, 0, SDL_HAT_RIGHT);
    }
    // What they read as: the third and fourth axes are the second stick (lZ, lRz); the rest follow.
    static void ExpectRawRead(const DIJOYSTATE2& st) {
        EXPECT_EQ(-1000, st.lX);
        EXPECT_EQ(1000, st.lY);
        EXPECT_EQ(500, st.lZ);
        EXPECT_EQ(-500, st.lRz);
        EXPECT_EQ(1000, st.lRx);
        EXPECT_EQ(-1000, st.lRy);
        for (int i = 0; i < 16; i++) EXPECT_EQ(i == 13 ? 0x80 : 0, st.rgbButtons[i]) << i;
        EXPECT_EQ(9000u, st.rgdwPOV[0]);
    }
    // One frame's reading, as every user of a pad makes it.
    static HRESULT ReadPad(IDirectInputDevice8A* dev, DIJOYSTATE2* st) {
        std::memset(st, 0, sizeof(*st));
        HRESULT hr = dev->Acquire();
        if (hr == DI_OK || hr == S_FALSE) dev->GetDeviceState(sizeof(DIJOYSTATE2), st);
        return hr;
    }
};

TEST_F(PadTest, NoControllerLeavesBothPadsAbsent) {
    InitBoth();
    EXPECT_EQ(0, JoyWork[0]);
    EXPECT_EQ(0, JoyWork[1]);
    EXPECT_EQ(nullptr, pJoyDevice[0]);
    EXPECT_EQ(nullptr, pJoyDevice[1]);
    EXPECT_EQ(0, PadNo);
}

TEST_F(PadTest, OneControllerBecomesPadZeroOnly) {
    ASSERT_GE(TestAttachGamepad(), 0);
    InitBoth();
    EXPECT_EQ(1, JoyWork[0]);
    EXPECT_EQ(0, JoyWork[1]);
    EXPECT_NE(nullptr, pJoyDevice[0]);
    EXPECT_EQ(nullptr, pJoyDevice[1]);
    EXPECT_EQ(1, PadNo);
}

// Tells the pads apart by the left stick's x position each virtual device holds.
struct Case {
    const char* name;
    int failOpen;      // controller whose device cannot be created, or -1
    int expectPad0;    // controller that becomes pad 0
    int expectPad1;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class PadChoiceTest : public PadTest, public ::testing::WithParamInterface<Case> {};

TEST_P(PadChoiceTest, FirstTwoUsableControllersBecomePads) {
    const Case& c = GetParam();
    const int16_t x[3] = {-32768, 0, 32767};
    const LONG expect[3] = {-1000, 0, 1000};
    int h[3];
    for (int i = 0; i < 3; i++) {
        h[i] = TestAttachJoystick(4, 12, 1);
        ASSERT_GE(h[i], 0);
        TestSetPadAxis(h[i], 0, x[i]);
    }
    if (c.failOpen >= 0) TestSetPadOpenFails(h[c.failOpen], true);
    InitBoth();
    ASSERT_EQ(1, JoyWork[0]);
    ASSERT_EQ(1, JoyWork[1]);
    EXPECT_EQ(2, PadNo);
    DIJOYSTATE2 st;
    ASSERT_GE(ReadPad(pJoyDevice[0], &st), 0);
    EXPECT_EQ(expect[c.expectPad0], st.lX);
    ASSERT_GE(ReadPad(pJoyDevice[1], &st), 0);
    EXPECT_EQ(expect[c.expectPad1], st.lX);
}

// Only two pad slots exist: an enumeration after both are taken never stores a third device.
TEST_F(PadTest, ThirdEnumerationTakesNothing) {
    for (int i = 0; i < 3; i++) ASSERT_GE(TestAttachJoystick(2, 4, 0), 0);
    InitBoth();
    IDirectInputDevice8A* before[2] = {pJoyDevice[0], pJoyDevice[1]};
    EXPECT_EQ(DI_OK, pDinput->EnumDevices(DI8DEVCLASS_GAMECTRL, EnumJoysticksCallback, nullptr, DIEDFL_ATTACHEDONLY));
    EXPECT_EQ(before[0], pJoyDevice[0]);
    EXPECT_EQ(before[1], pJoyDevice[1]);
    EXPECT_EQ(2, UsedPadNo);
    EXPECT_EQ(E_FAIL, InitDinput(nullptr, 2));
}

INSTANTIATE_TEST_SUITE_P(Controllers, PadChoiceTest,
                         ::testing::Values(Case{"ThreeAttached", -1, 0, 1}, Case{"FirstCannotOpen", 0, 1, 2},
                                           Case{"SecondCannotOpen", 1, 0, 2}),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

TEST_F(PadTest, GamepadLayoutAndFullRange) {
    int h = TestAttachGamepad();
    ASSERT_GE(h, 0);
    InitBoth();
    ASSERT_EQ(1, JoyWork[0]);
    DIJOYSTATE2 st;

    // At rest: every axis 0, no button, d-pad centred.
    ASSERT_EQ(S_FALSE, ReadPad(pJoyDevice[0], &st));  // acquired at set-up
    EXPECT_EQ(0, st.lX);
    EXPECT_EQ(0, st.lY);
    EXPECT_EQ(0, st.lZ);
    EXPECT_EQ(0, st.lRz);
    for (int b = 0; b < 128; b++) EXPECT_EQ(0, st.rgbButtons[b]) << b;
    EXPECT_EQ(0xFFFFFFFFu, st.rgdwPOV[0]);

    // Full deflection reaches both ends of -1000..1000; left stick to lX/lY, right stick to lZ/lRz.
    TestSetPadAxis(h, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    TestSetPadAxis(h, SDL_CONTROLLER_AXIS_LEFTY, 32767);
    TestSetPadAxis(h, SDL_CONTROLLER_AXIS_RIGHTX, 32767);
    TestSetPadAxis(h, SDL_CONTROLLER_AXIS_RIGHTY, -32768);
    ReadPad(pJoyDevice[0], &st);
    EXPECT_EQ(-1000, st.lX);
    EXPECT_EQ(1000, st.lY);
    EXPECT_EQ(1000, st.lZ);
    EXPECT_EQ(-1000, st.lRz);
    EXPECT_EQ(0, st.lRx);
    EXPECT_EQ(0, st.lRy);
    TestSetPadAxis(h, SDL_CONTROLLER_AXIS_LEFTX, 16384);
    ReadPad(pJoyDevice[0], &st);
    EXPECT_EQ(500, st.lX);

    // Buttons: SDL controller button -> the fixed number the game's default table expects.
    for (auto& b : kLayout) {
        TestSetPadButton(h, b.sdl, true);
        ReadPad(pJoyDevice[0], &st);
        for (int i = 0; i < 16; i++) EXPECT_EQ(i == b.di ? 0x80 : 0, st.rgbButtons[i]) << "SDL button " << b.sdl;
        TestSetPadButton(h, b.sdl, false);
    }
    // Triggers are buttons 6 and 7.
    TestSetPadAxis(h, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    ReadPad(pJoyDevice[0], &st);
    EXPECT_EQ(0x80, st.rgbButtons[6]);
    EXPECT_EQ(0, st.rgbButtons[7]);
    TestSetPadAxis(h, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);  // a virtual trigger rests at the low end
    TestSetPadAxis(h, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    ReadPad(pJoyDevice[0], &st);
    EXPECT_EQ(0, st.rgbButtons[6]);
    EXPECT_EQ(0x80, st.rgbButtons[7]);

    // The d-pad is POV 0, in hundredths of a degree clockwise from up.
    TestSetPadButton(h, SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
    TestSetPadButton(h, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    ReadPad(pJoyDevice[0], &st);
    EXPECT_EQ(22500u, st.rgdwPOV[0]);
}

TEST_F(PadTest, RawJoystickKeepsSdlOrder) {
    int h = TestAttachJoystick(6, 16, 1);
    ASSERT_GE(h, 0);
    InitBoth();
    ASSERT_EQ(1, JoyWork[0]);
    SetRawControls(h);
    DIJOYSTATE2 st;
    ReadPad(pJoyDevice[0], &st);
    ExpectRawRead(st);
}

TEST_F(PadTest, AxisKeepsDeviceRangeUntilSet) {
    int h = TestAttachJoystick(2, 2, 0);
    ASSERT_GE(h, 0);
    IDirectInputDevice8A* dev = nullptr;
    // Set up by hand without ranges: the device's own range 0..65535 applies.
    ASSERT_EQ(DI_OK, pDinput->EnumDevices(DI8DEVCLASS_GAMECTRL, EnumJoysticksCallback, nullptr, DIEDFL_ATTACHEDONLY));
    dev = pJoyDevice[0];
    ASSERT_NE(nullptr, dev);
    ASSERT_EQ(DI_OK, dev->SetDataFormat(&c_dfDIJoystick2));
    TestSetPadAxis(h, 0, 32767);
    TestSetPadAxis(h, 1, -32768);
    DIJOYSTATE2 st;
    ReadPad(dev, &st);
    EXPECT_EQ(65535, st.lX);
    EXPECT_EQ(0, st.lY);
    // A range cannot change while the device is acquired.
    DIPROPRANGE r = {{sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(0), DIPH_BYID},
                     -1000, 1000};
    EXPECT_EQ(DIERR_ACQUIRED, dev->SetProperty(DIPROP_RANGE, &r.diph));
    dev->Unacquire();
    EXPECT_EQ(DI_OK, dev->SetProperty(DIPROP_RANGE, &r.diph));
    r.diph.dwObj = DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(5);  // no such axis
    EXPECT_EQ(DIERR_OBJECTNOTFOUND, dev->SetProperty(DIPROP_RANGE, &r.diph));
    ReadPad(dev, &st);
    EXPECT_EQ(1000, st.lX);
    EXPECT_EQ(0, st.lY);
}

TEST_F(PadTest, PadPulledOutFailsAcquireAndReadsNothing) {
    int h0 = TestAttachGamepad();
    int h1 = TestAttachGamepad();
    ASSERT_GE(h0, 0);
    ASSERT_GE(h1, 0);
    InitBoth();
    ASSERT_EQ(1, JoyWork[0]);
    ASSERT_EQ(1, JoyWork[1]);
    TestSetPadButton(h0, SDL_CONTROLLER_BUTTON_B, true);
    DIJOYSTATE2 st;
    ASSERT_GE(ReadPad(pJoyDevice[0], &st), 0);
    EXPECT_EQ(0x80, st.rgbButtons[1]);

    TestDetachPad(h0);
    EXPECT_LT(ReadPad(pJoyDevice[0], &st), 0);
    EXPECT_EQ(0, st.rgbButtons[1]);
    EXPECT_LT(pJoyDevice[0]->GetDeviceState(sizeof(st), &st), 0);
    EXPECT_LT(pJoyDevice[0]->Acquire(), 0);  // stays lost
    // The other pad goes on.
    TestSetPadAxis(h1, SDL_CONTROLLER_AXIS_LEFTY, -32768);
    EXPECT_GE(ReadPad(pJoyDevice[1], &st), 0);
    EXPECT_EQ(-1000, st.lY);
}

// Shutdown releases the DirectInput object before the pads; the pads stay safe to release.
TEST_F(PadTest, PadsOutliveTheDirectInputObject) {
    int h = TestAttachGamepad();
    ASSERT_GE(h, 0);
    InitBoth();
    ASSERT_NE(nullptr, pJoyDevice[0]);
    pDinput->Release();
    pDinput = nullptr;
    TestDetachAllPads();
    DIJOYSTATE2 st;
    EXPECT_LT(ReadPad(pJoyDevice[0], &st), 0);
    EXPECT_EQ(0u, pJoyDevice[0]->Release());
    pJoyDevice[0] = nullptr;
}

TEST_F(PadTest, DeviceRefusesWrongSizesAndReadsBeforeAcquire) {
    ASSERT_GE(TestAttachGamepad(), 0);
    InitBoth();
    IDirectInputDevice8A* dev = pJoyDevice[0];
    ASSERT_NE(nullptr, dev);
    DIDEVCAPS caps = {};
    caps.dwSize = 40;
    EXPECT_EQ(DIERR_INVALIDPARAM, dev->GetCapabilities(&caps));
    caps.dwSize = sizeof(caps);
    ASSERT_EQ(DI_OK, dev->GetCapabilities(&caps));
    EXPECT_EQ(4u, caps.dwAxes);
    EXPECT_EQ(12u, caps.dwButtons);
    EXPECT_EQ(1u, caps.dwPOVs);
    DIJOYSTATE2 st;
    EXPECT_EQ(DIERR_INVALIDPARAM, dev->GetDeviceState(80, &st));
    dev->Unacquire();
    EXPECT_EQ(DIERR_NOTACQUIRED, dev->GetDeviceState(sizeof(st), &st));
    EXPECT_EQ(DI_OK, dev->Acquire());
    EXPECT_EQ(S_FALSE, dev->Acquire());
}

// ---------------------------------------------------------------- buttons a game controller has

constexpr uint32_t Bit(int b) { return 1u << b; }
const uint32_t kFace = Bit(SDL_CONTROLLER_BUTTON_A) | Bit(SDL_CONTROLLER_BUTTON_B) | Bit(SDL_CONTROLLER_BUTTON_X) |
                       Bit(SDL_CONTROLLER_BUTTON_Y) | Bit(SDL_CONTROLLER_BUTTON_LEFTSHOULDER) |
                       Bit(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
const uint32_t kDpad = Bit(SDL_CONTROLLER_BUTTON_DPAD_UP) | Bit(SDL_CONTROLLER_BUTTON_DPAD_DOWN) |
                       Bit(SDL_CONTROLLER_BUTTON_DPAD_LEFT) | Bit(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
const uint32_t kStart = Bit(SDL_CONTROLLER_BUTTON_START), kBack = Bit(SDL_CONTROLLER_BUTTON_BACK);
const uint32_t kLeftClick = Bit(SDL_CONTROLLER_BUTTON_LEFTSTICK), kRightClick = Bit(SDL_CONTROLLER_BUTTON_RIGHTSTICK);
const uint32_t kSticks = 0x0F, kAllAxes = kAllGamepadAxes;  // SDL axes: the two sticks, and the triggers too

// The buttons listed by EnumObjects, by instance number.
std::vector<int> ListedButtons(IDirectInputDevice8A* dev) {
    std::vector<int> listed;
    dev->EnumObjects(
        [](const DIDEVICEOBJECTINSTANCEA* o, LPVOID ref) -> BOOL {
            if (o->dwType & DIDFT_BUTTON)
                static_cast<std::vector<int>*>(ref)->push_back(int(DIDFT_GETINSTANCE(o->dwType)));
            return DIENUM_CONTINUE;
        },
        &listed, DIDFT_ALL);
    return listed;
}

struct MaskCase {
    const char* name;
    uint32_t buttons;  // SDL game-controller buttons the mapping binds
    uint32_t axes;     // SDL game-controller axes it binds
    int count;         // buttons the pad reports
};
void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.name; }

class PadMaskTest : public PadTest, public ::testing::WithParamInterface<MaskCase> {};

// A game controller reports one more button than the highest layout button its mapping binds; it
// lists that many, reads each bound one, and reads those it lacks as up.
TEST_P(PadMaskTest, ButtonCountFollowsTheMapping) {
    const MaskCase& c = GetParam();
    const int h = TestAttachMaskedGamepad(c.buttons, c.axes);
    ASSERT_GE(h, 0);
    InitBoth();
    ASSERT_EQ(1, JoyWork[0]);
    IDirectInputDevice8A* dev = pJoyDevice[0];
    DIDEVCAPS caps = {};
    caps.dwSize = sizeof(caps);
    ASSERT_EQ(DI_OK, dev->GetCapabilities(&caps));
    EXPECT_EQ(DWORD(c.count), caps.dwButtons);
    EXPECT_EQ(c.count, PadButtons[0]);
    std::vector<int> expectListed;
    for (int b = 0; b < c.count; b++) expectListed.push_back(b);
    EXPECT_EQ(expectListed, ListedButtons(dev));

    // Everything it has held down at once.
    bool bound[16] = {};
    for (const auto& l : kLayout)
        if (c.buttons & Bit(l.sdl)) {
            bound[l.di] = true;
            TestSetGamepadButton(h, l.sdl, true);
        }
    for (int t : {SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT})
        if (c.axes & Bit(t)) {
            bound[t == SDL_CONTROLLER_AXIS_TRIGGERLEFT ? 6 : 7] = true;
            TestSetPadAxis(h, __builtin_popcount(c.axes & (Bit(t) - 1)), 32767);  // the pad's axes in mask order
        }
    DIJOYSTATE2 st;
    ASSERT_GE(ReadPad(dev, &st), 0);
    for (int b = 0; b < 16; b++) EXPECT_EQ(bound[b] ? 0x80 : 0, st.rgbButtons[b]) << "button " << b;
    // The d-pad stays the d-pad.
    TestSetGamepadButton(h, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    ReadPad(dev, &st);
    EXPECT_EQ(9000u, st.rgdwPOV[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Mappings, PadMaskTest,
    ::testing::Values(MaskCase{"Full", kFace | kStart | kBack | kLeftClick | kRightClick | kDpad, kAllAxes, 12},
                      MaskCase{"NoStickClicks", kFace | kStart | kBack | kDpad, kAllAxes, 10},
                      MaskCase{"NoRightStickClick", kFace | kStart | kBack | kLeftClick | kDpad, kAllAxes, 11},
                      MaskCase{"NoLeftStickClick", kFace | kStart | kBack | kRightClick | kDpad, kAllAxes, 12},
                      MaskCase{"StartButNoBackNorClicks", kFace | kStart | kDpad, kAllAxes, 9},
                      MaskCase{"TriggersButNoStartBackNorClicks", kFace | kDpad, kAllAxes, 8},
                      MaskCase{"LeftTriggerOnly", kFace | kDpad, kSticks | Bit(SDL_CONTROLLER_AXIS_TRIGGERLEFT), 7},
                      MaskCase{"NoTriggersStartNorBack", kFace | kDpad, kSticks, 6},
                      MaskCase{"StartButNoTriggers", kFace | kStart | kDpad, kSticks, 9}),
    [](const ::testing::TestParamInfo<MaskCase>& i) { return std::string(i.param.name); });

// A controller that takes over a device reports nothing new: the device keeps the count it had.
TEST_F(PadTest, MaskedPadPluggedBackReadsInItsLayout) {
    const uint32_t noClicks = kFace | kStart | kBack | kDpad;
    const int h = TestAttachMaskedGamepad(noClicks, kAllAxes);
    ASSERT_GE(h, 0);
    InitBoth();
    ASSERT_EQ(1, JoyWork[0]);
    IDirectInputDevice8A* dev = pJoyDevice[0];
    TestDetachPad(h);
    Pump();
    // A full controller is another model: it does not take the place.
    const int full = TestAttachGamepad();
    ASSERT_GE(full, 0);
    TestSetGamepadButton(full, SDL_CONTROLLER_BUTTON_RIGHTSTICK, true);
    Pump();
    DIJOYSTATE2 st;
    EXPECT_LT(ReadPad(dev, &st), 0);
    const int back = TestAttachSameModel(h);
    ASSERT_GE(back, 0);
    TestSetGamepadButton(back, SDL_CONTROLLER_BUTTON_BACK, true);
    Pump();
    ASSERT_EQ(DI_OK, ReadPad(dev, &st));
    EXPECT_EQ(0x80, st.rgbButtons[9]);
    EXPECT_EQ(0, st.rgbButtons[11]);
    DIDEVCAPS caps = {};
    caps.dwSize = sizeof(caps);
    ASSERT_EQ(DI_OK, dev->GetCapabilities(&caps));
    EXPECT_EQ(10u, caps.dwButtons);
    EXPECT_EQ(std::vector<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), ListedButtons(dev));
}

// ---------------------------------------------------------------- pulled out and plugged back in

// Sticks to their ends, B and the d-pad, set on a virtual game controller.
void Deflect(int h) {
    TestSetPadAxis(h, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    TestSetPadAxis(h, SDL_CONTROLLER_AXIS_LEFTY, 32767);
    TestSetPadAxis(h, SDL_CONTROLLER_AXIS_RIGHTX, 32767);
    TestSetPadAxis(h, SDL_CONTROLLER_AXIS_RIGHTY, -32768);
    TestSetPadButton(h, SDL_CONTROLLER_BUTTON_B, true);
    TestSetPadButton(h, SDL_CONTROLLER_BUTTON_DPAD_UP, true);
}
// What Deflect reads as through a device set up by InitDinput (range -1000..1000, fixed layout).
void ExpectDeflected(const DIJOYSTATE2& st) {
    EXPECT_EQ(-1000, st.lX);
    EXPECT_EQ(1000, st.lY);
    EXPECT_EQ(1000, st.lZ);
    EXPECT_EQ(-1000, st.lRz);
    for (int b = 0; b < 16; b++) EXPECT_EQ(b == 1 ? 0x80 : 0, st.rgbButtons[b]) << b;
    EXPECT_EQ(0u, st.rgdwPOV[0]);
}
bool AllZero(const DIJOYSTATE2& st) {
    static const DIJOYSTATE2 zero{};
    return std::memcmp(&st, &zero, sizeof(st)) == 0;
}

class PadReplugTest : public PadTest, public ::testing::WithParamInterface<int> {};

// Pad 0 or pad 1 goes and comes back: no reading while it is away, then the same device reads the
// controller again with the range and layout it was set up with; the other pad never notices.
TEST_P(PadReplugTest, SameControllerPluggedBackIsReadAgain) {
    const int p = GetParam();
    int h[2];
    ASSERT_NO_FATAL_FAILURE(TwoGamepads(h));
    IDirectInputDevice8A* dev = pJoyDevice[p];
    DIJOYSTATE2 st;
    Deflect(h[p]);
    ASSERT_GE(ReadPad(dev, &st), 0);
    ExpectDeflected(st);

    TestDetachPad(h[p]);
    for (int frame = 0; frame < 3; frame++) {
        Pump();
        EXPECT_EQ(DIERR_INPUTLOST, ReadPad(dev, &st));
        EXPECT_TRUE(AllZero(st));
    }

    int back = TestAttachSameModel(h[p]);
    ASSERT_GE(back, 0);
    Deflect(back);
    EXPECT_LT(ReadPad(dev, &st), 0) << "taken over in the event pump, not before";
    Pump();
    EXPECT_EQ(DI_OK, ReadPad(dev, &st)) << "acquired anew";
    ExpectDeflected(st);
    EXPECT_EQ(dev, pJoyDevice[p]);
    DIDEVCAPS caps = {};
    caps.dwSize = sizeof(caps);
    ASSERT_EQ(DI_OK, dev->GetCapabilities(&caps));
    EXPECT_EQ(DWORD(DIDC_ATTACHED), caps.dwFlags & DIDC_ATTACHED);
    EXPECT_EQ(DWORD(DI8DEVTYPE_GAMEPAD), caps.dwDevType);
    TestSetPadButton(back, SDL_CONTROLLER_BUTTON_B, false);
    TestSetPadAxis(back, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    TestSetPadAxis(back, SDL_CONTROLLER_AXIS_LEFTX, 16384);
    EXPECT_EQ(S_FALSE, ReadPad(dev, &st));
    EXPECT_EQ(0, st.rgbButtons[1]);
    EXPECT_EQ(0x80, st.rgbButtons[7]);
    EXPECT_EQ(500, st.lX);

    // The other pad reads its own controller throughout.
    TestSetPadAxis(h[1 - p], SDL_CONTROLLER_AXIS_LEFTY, -32768);
    ASSERT_GE(ReadPad(pJoyDevice[1 - p], &st), 0);
    EXPECT_EQ(-1000, st.lY);
    EXPECT_EQ(0, st.lX);
    EXPECT_EQ(0, st.rgbButtons[1]);
}

INSTANTIATE_TEST_SUITE_P(Pads, PadReplugTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& i) { return "Pad" + std::to_string(i.param); });

// A joystick read raw stays raw, in SDL's order, with its range.
TEST_F(PadTest, RawJoystickPluggedBackKeepsItsLayout) {
    int h = TestAttachJoystick(6, 16, 1);
    ASSERT_GE(h, 0);
    InitBoth();
    ASSERT_EQ(1, JoyWork[0]);
    TestDetachPad(h);
    Pump();
    DIJOYSTATE2 st;
    EXPECT_LT(ReadPad(pJoyDevice[0], &st), 0);
    int back = TestAttachSameModel(h);
    ASSERT_GE(back, 0);
    SetRawControls(back);
    Pump();
    ASSERT_EQ(DI_OK, ReadPad(pJoyDevice[0], &st));
    ExpectRawRead(st);
}

// Another model plugged in while a pad is away does not take its place; any controller of the
// same model (same SDL joystick GUID) does, also one that is not the unit that went.
TEST_F(PadTest, OnlyTheSameModelTakesAGonePadsPlace) {
    int h[2];
    ASSERT_NO_FATAL_FAILURE(TwoGamepads(h));
    TestDetachPad(h[0]);
    Pump();

    int other = TestAttachOtherGamepad();
    ASSERT_GE(other, 0);
    int raw = TestAttachJoystick(4, 12, 1);
    ASSERT_GE(raw, 0);
    TestSetPadButton(other, SDL_CONTROLLER_BUTTON_B, true);
    TestSetPadButton(raw, 1, true);
    Pump();
    DIJOYSTATE2 st;
    EXPECT_EQ(DIERR_INPUTLOST, ReadPad(pJoyDevice[0], &st));
    EXPECT_TRUE(AllZero(st));
    ASSERT_GE(ReadPad(pJoyDevice[1], &st), 0);  // pad 1 still reads its own controller
    EXPECT_EQ(0, st.rgbButtons[1]);

    int sameModel = TestAttachGamepad();
    ASSERT_GE(sameModel, 0);
    Deflect(sameModel);
    Pump();
    ASSERT_EQ(DI_OK, ReadPad(pJoyDevice[0], &st));
    ExpectDeflected(st);
}

// Both pads of one model gone: the first to come back becomes pad 0 (the first device made), the
// next pad 1.
TEST_F(PadTest, TwoPadsOfOneModelComeBackInOrder) {
    int h[2];
    ASSERT_NO_FATAL_FAILURE(TwoGamepads(h));
    TestDetachPad(h[1]);
    TestDetachPad(h[0]);
    Pump();
    DIJOYSTATE2 st;
    int first = TestAttachSameModel(h[1]);
    ASSERT_GE(first, 0);
    TestSetPadAxis(first, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    Pump();
    ASSERT_EQ(DI_OK, ReadPad(pJoyDevice[0], &st));
    EXPECT_EQ(1000, st.lX);
    EXPECT_LT(ReadPad(pJoyDevice[1], &st), 0);
    int second = TestAttachSameModel(h[0]);
    ASSERT_GE(second, 0);
    TestSetPadAxis(second, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    Pump();
    ASSERT_EQ(DI_OK, ReadPad(pJoyDevice[1], &st));
    EXPECT_EQ(-1000, st.lX);
    ASSERT_EQ(S_FALSE, ReadPad(pJoyDevice[0], &st));
    EXPECT_EQ(1000, st.lX);
}

// Pads are found once: one plugged in after start-up gets no slot, and it does not step into a
// place that comes free later (only a controller added after a pad went does).
TEST_F(PadTest, PadPluggedInAfterStartUpIsNotSeen) {
    int h0 = TestAttachGamepad();
    ASSERT_GE(h0, 0);
    InitBoth();
    ASSERT_EQ(0, JoyWork[1]);
    int late = TestAttachGamepad();
    ASSERT_GE(late, 0);
    Pump();
    EXPECT_EQ(nullptr, pJoyDevice[1]);
    TestSetPadAxis(late, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    DIJOYSTATE2 st;
    ASSERT_GE(ReadPad(pJoyDevice[0], &st), 0);
    EXPECT_EQ(0, st.lX);
    TestDetachPad(h0);
    Pump();
    EXPECT_LT(ReadPad(pJoyDevice[0], &st), 0);
}

// A gone pad whose device the program has released is simply not there to take over; a
// controller that cannot be opened takes over nothing.
TEST_F(PadTest, ReleasedOrUnopenableDevicesTakeNothingOver) {
    int h[2];
    ASSERT_NO_FATAL_FAILURE(TwoGamepads(h));
    TestDetachPad(h[0]);
    TestDetachPad(h[1]);
    pJoyDevice[0]->Release();
    pJoyDevice[0] = nullptr;
    Pump();
    int cannotOpen = TestAttachSameModel(h[1]);
    ASSERT_GE(cannotOpen, 0);
    TestSetPadOpenFails(cannotOpen, true);
    Pump();
    DIJOYSTATE2 st;
    EXPECT_LT(ReadPad(pJoyDevice[1], &st), 0);
    int back = TestAttachSameModel(h[1]);
    ASSERT_GE(back, 0);
    TestSetPadAxis(back, SDL_CONTROLLER_AXIS_LEFTY, 32767);
    Pump();
    ASSERT_EQ(DI_OK, ReadPad(pJoyDevice[1], &st));
    EXPECT_EQ(1000, st.lY);
}

// The rule itself, with what virtual joysticks cannot carry: device paths and serials.
TEST(PadTakeOverRule, SameModelThenSerialThenPathThenFirst) {
    const std::string A = "03000000de280000ff11000001000000";
    const std::string B = "030000005e0400008e02000010010000";
    struct {
        const char* what;
        std::vector<std::string> gone;
        std::string added;
        int expect;
    } cases[] = {
        {"first of the model", {A + "||", A + "||"}, A + "||", 0},
        {"only the same model", {B + "||", A + "||"}, A + "||", 1},
        {"no such model gone", {B + "||"}, A + "||", -1},
        {"nothing gone", {}, A + "||", -1},
        {"same path", {A + "|/dev/input/event5|", A + "|/dev/input/event7|"}, A + "|/dev/input/event7|", 1},
        {"same serial", {A + "||S1", A + "||S2"}, A + "|/dev/input/event9|S2", 1},
        {"serial before path", {A + "|/dev/input/event7|S1", A + "|/dev/input/event3|S2"}, A + "|/dev/input/event7|S2", 1},
        {"other unit of the model", {A + "|/dev/input/event5|S1"}, A + "|/dev/input/event6|S9", 0},
        {"a serial of another model", {B + "||S1", A + "||"}, A + "||S1", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(c.expect, TestPickTakeOver(c.gone, c.added)) << c.what;
}

}  // namespace
