// Game-pad controller: sticks and headings, buttons and latches, skill-target mode, a pad that
// cannot be acquired, and the combinations that must never freeze a side. Then real pads (SDL virtual
// joysticks through the DirectInput stand-in) pulled out and plugged back in during a running match,
// in play and in the pause menu.
#include "tests/control/fixture.h"

#include <SDL.h>

#include <cmath>
#include <vector>

#include "common/game_state.h"
#include "compat/testing/pad_testing.h"
#include "match/match.h"
#include "platform/pad.h"
#include "scene/scene.h"
#include "tools/playscript/runner.h"

namespace {

// The SDL game-controller buttons of a small pad mapped without stick clicks: the face buttons,
// shoulders, Back, Start and the d-pad.
constexpr uint32_t kNoStickClicks =
    (1u << SDL_CONTROLLER_BUTTON_A) | (1u << SDL_CONTROLLER_BUTTON_B) | (1u << SDL_CONTROLLER_BUTTON_X) |
    (1u << SDL_CONTROLLER_BUTTON_Y) | (1u << SDL_CONTROLLER_BUTTON_BACK) | (1u << SDL_CONTROLLER_BUTTON_START) |
    (1u << SDL_CONTROLLER_BUTTON_LEFTSHOULDER) | (1u << SDL_CONTROLLER_BUTTON_RIGHTSHOULDER) |
    (1u << SDL_CONTROLLER_BUTTON_DPAD_UP) | (1u << SDL_CONTROLLER_BUTTON_DPAD_DOWN) |
    (1u << SDL_CONTROLLER_BUTTON_DPAD_LEFT) | (1u << SDL_CONTROLLER_BUTTON_DPAD_RIGHT);

// Side s choosing its skill target, member 1 offered.
void Choosing(int s) {
    Skill[s].Mode = 2;
    Skill[s].TargetTeam = s;
    Skill[s].TargetNo = 1;
}

class PadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetMatchState();
        RunnerPad(0).Clear();
        RunnerPad(0).Plugged = true;
        RunnerAttachPad(0, true);
    }
    void TearDown() override { RunnerAttachPad(0, false); }
    void Call(LONG x, LONG y, std::initializer_list<int> buttons = {}, LONG z = 0, LONG rz = 0) {
        ScriptedPad& pad = RunnerPad(0);
        pad.Clear();
        pad.SetSticks(x, y, z, rz);
        for (int b : buttons) pad.SetButton(b, true);
        JoyInput(&Chara[0][TurnCnt[0]], nullptr, &Camera[0], 0, 0);
    }
    _CHARA* c = &Chara[0][0];
};

TEST_F(PadTest, StickMovesAndDashes) {
    struct Case {
        LONG x, y;
        bool moves;
        int dash;
    } cases[] = {
        {600, 0, true, 0}, {400, 400, false, 0}, {1000, 1000, true, 1}, {950, 320, true, 1}, {900, 300, true, 0},
        // The dash needs a stick length above 950: exactly 950 walks, just past it runs, straight
        // and diagonal (671, 671 is 948.9 long; 672, 672 is 950.3).
        {950, 0, true, 0}, {951, 0, true, 1}, {0, -950, true, 0}, {0, -951, true, 1},
        {671, 671, true, 0}, {672, 672, true, 1},
    };
    for (const Case& k : cases) {
        c->Plus = D3DXVECTOR3(0, 0, 0);
        Call(k.x, k.y);
        float step = sqrtf(c->Plus.x * c->Plus.x + c->Plus.z * c->Plus.z);
        EXPECT_NEAR(step, k.moves ? 0.3f + 0.3f * k.dash : 0.0f, 1e-5f) << k.x << "," << k.y;
        EXPECT_EQ(c->DashFlag, k.dash) << k.x << "," << k.y;
    }
}

TEST_F(PadTest, HeadingFromStickAndCamera) {
    struct Case {
        LONG x, y;
        int camera;
        int heading;
    } cases[] = {
        {0, -1000, 0, 0},    {1000, 0, 0, 90},     {0, 1000, 0, 180},  {-1000, 0, 0, 270},
        {0, -1000, 30, 30},  {0, 1000, 300, 120},  {1000, 0, 300, 30},
        {-16, -1000, 0, 0},  // atan2 gives -0.9 degrees, truncated to 0
    };
    for (const Case& k : cases) {
        Camera[0].Degree_Y = k.camera;
        Call(k.x, k.y);
        EXPECT_EQ(c->Degree_Y, k.heading) << k.x << "," << k.y << " camera " << k.camera;
    }
    // A centred stick keeps the heading.
    Call(0, 0);
    EXPECT_EQ(c->Degree_Y, 0);
}

TEST_F(PadTest, CarryingWalkNoDashAndDashCost) {
    RestingPart(2, c->Pos);
    Parts[2].State = 1;
    c->HavePartsNo = 2;
    c->HaveFlag = 1;
    Call(0, -1000);
    EXPECT_NEAR(c->Plus.z, 0.28f, 1e-5f);
    EXPECT_EQ(c->DashFlag, 0);
    EXPECT_EQ(c->MotionNo, c->MotionHaveWalk);

    c->HaveFlag = 0;
    c->HavePartsNo = -999;
    c->StaminaGaze = 120.0f;
    for (int i = 0; i < 10; i++) Call(1000, -1000);
    EXPECT_NEAR(c->StaminaGaze, 112.0f, 1e-4f);
    EXPECT_EQ(c->MotionNo, c->MotionDash);
}

TEST_F(PadTest, SecondStickAims) {
    RestingPart(2, c->Pos);
    Parts[2].State = 1;
    Parts[2].Throw.State = 1;
    Parts[2].Throw.Degree = 60.0f;
    Parts[2].Throw.Power = 3.0f;
    c->HavePartsNo = 2;
    c->HaveFlag = 2;
    Call(0, 0, {}, 600, 200);
    EXPECT_NEAR(Parts[2].Throw.Degree, 60.06f, 1e-4f);
    EXPECT_NEAR(Parts[2].Throw.Power, 2.98f, 1e-4f);
    Call(0, 0, {}, 400, 400);  // neither axis beyond 500: no aim
    EXPECT_NEAR(Parts[2].Throw.Degree, 60.06f, 1e-4f);
    // Aiming: the stick turns but does not walk; jump does nothing.
    Call(1000, 0, {2});
    EXPECT_EQ(c->Degree_Y, 90);
    EXPECT_EQ(c->Plus.x, 0.0f);
    EXPECT_EQ(c->Plus.y, 0.0f);
}

TEST_F(PadTest, BaseAlsoWhileDropping) {
    Call(0, 0, {7});
    EXPECT_EQ(Object[0].BaseState, 2);
    Call(0, 0);
    c->Pos = D3DXVECTOR3(10.0f, 0.0f, 10.0f);
    Call(0, 0, {7});
    EXPECT_FLOAT_EQ(Object[0].BasePos.x, 10.0f);
    Object[0].BaseState = 1;
    Call(0, 0);
    c->Pos.x = 20.0f;
    Call(0, 0, {7});
    EXPECT_FLOAT_EQ(Object[0].BasePos.x, 10.0f);
}

TEST_F(PadTest, AttackButtonRaisesThrowsThenAttacks) {
    RestingPart(2, c->Pos);
    Parts[2].State = 1;
    c->HavePartsNo = 2;
    c->HaveFlag = 1;
    Call(0, 0, {3});
    EXPECT_EQ(c->HaveFlag, 2);
    EXPECT_EQ(c->ThrowFlag, 1);
    Call(0, 0);
    Call(0, 0, {3});
    EXPECT_EQ(c->ThrowFlag, 2);
    // the match step releases the part; the still-held button then attacks
    c->HaveFlag = 0;
    c->HavePartsNo = -999;
    Call(0, 0, {3});
    EXPECT_EQ(c->AttackFlag, 1);
}

TEST_F(PadTest, JumpOncePerPressAlsoInTheAir) {
    c->Plus.y = -0.3f;
    Call(0, 0, {2});
    EXPECT_FLOAT_EQ(c->Plus.y, 0.7f);
    Call(0, 0, {2});
    EXPECT_FLOAT_EQ(c->Plus.y, 0.7f);
}

TEST_F(PadTest, PauseButtonAndCameraButtons) {
    Camera[0].Degree_Y = 0;
    Call(0, 0, {8, 5});
    EXPECT_EQ(GameMode, 3);
    EXPECT_EQ(Camera[0].Degree_Y, 359);
    GameMode = 1;
    Call(0, 0, {8, 4});
    EXPECT_EQ(GameMode, 1);  // latched
    EXPECT_EQ(Camera[0].Degree_Y, 0);  // 361 wraps to 0
    c->Degree_Y = 77;
    Call(0, 0, {6, 4});  // camera-back with a camera button: nothing
    EXPECT_EQ(Camera[0].Degree_Y, 2);
    Call(0, 0, {6});
    EXPECT_EQ(Camera[0].Degree_Y, 77);
}

TEST_F(PadTest, SkillTargetStepsBothWaysAndConfirms) {
    Skill[0].Mode = 2;
    Skill[0].TargetTeam = 0;
    Call(0, 0, {}, 0, 600);
    EXPECT_EQ(Skill[0].TargetNo, 1);
    Call(0, 0, {}, 0, 600);  // held: once per push
    EXPECT_EQ(Skill[0].TargetNo, 1);
    Call(0, 0);
    Call(0, 0, {}, 0, -600);
    Call(0, 0);
    Call(0, 0, {}, 0, -600);
    EXPECT_EQ(Skill[0].TargetNo, 2);
    Call(0, 0, {11});
    EXPECT_EQ(Skill[0].Mode, 0);
    EXPECT_EQ(Chara[0][2].AuraFlag, 1);
    EXPECT_FLOAT_EQ(Chara[0][2].StaminaMinus, 0.15f);
}

TEST_F(PadTest, UnacquirablePadGivesNoInputAndKeepsLatches) {
    KeyPush[0].JumpPush = 1;
    RunnerPad(0).Plugged = false;
    for (int i = 0; i < 5; i++) Call(1000, 0, {8, 2});
    EXPECT_EQ(GameMode, 1);
    EXPECT_EQ(c->Plus.x, 0.0f);
    EXPECT_EQ(KeyPush[0].JumpPush, 1);
    RunnerPad(0).Plugged = true;
    Call(1000, 0, {8});
    EXPECT_EQ(GameMode, 3);
    EXPECT_EQ(KeyPush[0].JumpPush, 0);
}

TEST_F(PadTest, AttackAndTakeInOneCallDoNotBothStart) {
    RestingPart(4, c->Pos);
    c->TouchPartsNo = 4;
    Call(0, 0, {3, 1});
    EXPECT_EQ(c->AttackFlag, 1);
    EXPECT_EQ(c->HaveFlag, 0);
}

TEST_F(PadTest, MissingPadDoesNothing) {
    RunnerAttachPad(0, false);
    JoyInput(c, nullptr, &Camera[0], 0, 0);
    JoyInput(c, nullptr, &Camera[0], 0, 7);
    EXPECT_EQ(c->Plus.x, 0.0f);
}

// ---------------------------------------------------------------- skill target by button count

// Pads set up as the program sets them up, on SDL virtual joysticks.
class PadButtonCountTest : public ::testing::Test {
protected:
    void SetUp() override {
        Forget();
        ResetMatchState();
        ASSERT_EQ(DI_OK, DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A,
                                            reinterpret_cast<void**>(&pDinput), nullptr));
    }
    void TearDown() override {
        Forget();
        if (pDinput) pDinput->Release();
        pDinput = nullptr;
        // Every device let go: none is left to take over a pad plugged in by a later test.
        EXPECT_EQ(0u, SDL_WasInit(SDL_INIT_GAMECONTROLLER));
    }
    // Lets go of every pad and of what set-up recorded about them. Before ResetMatchState, which
    // forgets the devices without releasing them.
    static void Forget() {
        for (auto& d : pJoyDevice)
            if (d) {
                d->Release();
                d = nullptr;
            }
        JoyWork[0] = JoyWork[1] = 0;
        PadNo = UsedPadNo = NowPadNo = 0;
        PadButtons[0] = PadButtons[1] = 0;
        TestDetachAllPads();
    }
    // A raw joystick with that many buttons, or for 0 a game pad with the SDL buttons in gamepadButtons
    // (0: all of them); returns its handle.
    static int Attach(int buttons, uint32_t gamepadButtons = 0) {
        if (buttons > 0) return TestAttachJoystick(4, buttons, 0);
        return gamepadButtons ? TestAttachMaskedGamepad(gamepadButtons, kAllGamepadAxes) : TestAttachGamepad();
    }
};

// Button 11 always confirms; a fresh press of the take button confirms only on a pad that reports
// fewer than 12 buttons, as a game pad mapped without stick clicks does.
TEST_F(PadButtonCountTest, SkillTargetConfirmButtons) {
    const int east = SDL_CONTROLLER_BUTTON_B, rightClick = SDL_CONTROLLER_BUTTON_RIGHTSTICK;
    const uint32_t noRightClick = kNoStickClicks | (1u << SDL_CONTROLLER_BUTTON_LEFTSTICK);
    struct Case {
        const char* what;
        int buttons;  // 0: a game pad (in its fixed layout, up to 12 buttons)
        int reported;
        int take;     // JoyAct.Take
        bool takeHeld;  // the take latch still set from play
        std::vector<std::vector<int>> frames;  // SDL buttons held in each call (game pads: controller buttons)
        bool confirms;
        uint32_t gamepadButtons = 0;  // the game pad's SDL buttons, 0: all
    } cases[] = {
        {"8 buttons, take", 8, 8, 1, false, {{1}}, true},
        {"11 buttons, take", 11, 11, 1, false, {{1}}, true},
        {"11 buttons, take still held from play", 11, 11, 1, true, {{1}, {1}}, false},
        {"11 buttons, take released and pressed again", 11, 11, 1, true, {{1}, {}, {1}}, true},
        {"11 buttons, take assigned to button 4, button 1", 11, 11, 4, false, {{1}}, false},
        {"11 buttons, take assigned to button 4, button 4", 11, 11, 4, false, {{4}}, true},
        {"12 buttons, take", 12, 12, 1, false, {{1}}, false},
        {"12 buttons, take pressed afresh", 12, 12, 1, false, {{1}, {}, {1}}, false},
        {"12 buttons, button 11", 12, 12, 1, false, {{11}}, true},
        {"16 buttons, take", 16, 16, 1, false, {{1}, {}, {1}}, false},
        {"16 buttons, button 11", 16, 16, 1, false, {{11}}, true},
        {"game pad, take", 0, 12, 1, false, {{east}, {}, {east}}, false},
        {"game pad, button 11", 0, 12, 1, false, {{rightClick}}, true},
        {"game pad without stick clicks, take", 0, 10, 1, false, {{east}}, true, kNoStickClicks},
        {"game pad without stick clicks, take still held from play", 0, 10, 1, true, {{east}, {east}}, false,
         kNoStickClicks},
        {"game pad without stick clicks, take pressed afresh", 0, 10, 1, true, {{east}, {}, {east}}, true,
         kNoStickClicks},
        {"game pad without right stick click, take", 0, 11, 1, false, {{east}}, true, noRightClick},
    };
    for (const Case& c : cases) {
        Forget();
        ResetMatchState();
        const int h = Attach(c.buttons, c.gamepadButtons);
        ASSERT_GE(h, 0) << c.what;
        ASSERT_EQ(S_OK, InitDinput(nullptr, 0)) << c.what;
        JoyWork[0] = 1;
        EXPECT_EQ(PadButtons[0], c.reported) << c.what;
        JoyAct.Take = (uint8_t)c.take;
        Choosing(0);
        KeyPush[0].TakePush = c.takeHeld ? 1 : 0;
        for (const std::vector<int>& held : c.frames) {
            auto press = c.buttons > 0 ? &TestSetPadButton : &TestSetGamepadButton;
            for (int b = 0; b < (c.buttons > 0 ? c.buttons : SDL_CONTROLLER_BUTTON_MAX); b++) press(h, b, false);
            for (int b : held) press(h, b, true);
            JoyInput(&Chara[0][0], nullptr, &Camera[0], 0, 0);
        }
        EXPECT_EQ(Skill[0].Mode, c.confirms ? 0 : 2) << c.what;
        EXPECT_EQ(Chara[0][1].AuraFlag, c.confirms ? 1 : 0) << c.what;
        EXPECT_FLOAT_EQ(Chara[0][1].StaminaMinus, c.confirms ? 0.15f : 0.3f) << c.what;
    }
}

// Each pad is judged by its own count: pad 0 with 12 buttons, pad 1 with 10.
TEST_F(PadButtonCountTest, EachPadByItsOwnButtons) {
    const int h0 = Attach(12), h1 = Attach(10);
    ASSERT_GE(h0, 0);
    ASSERT_GE(h1, 0);
    for (int no = 0; no < 2; no++) {
        ASSERT_EQ(S_OK, InitDinput(nullptr, no));
        JoyWork[no] = 1;
    }
    EXPECT_EQ(PadButtons[0], 12);
    EXPECT_EQ(PadButtons[1], 10);
    Choosing(0);
    Choosing(1);
    TestSetPadButton(h0, 1, true);
    TestSetPadButton(h1, 1, true);
    JoyInput(&Chara[0][0], nullptr, &Camera[0], 0, 0);
    JoyInput(&Chara[1][0], nullptr, &Camera[1], 1, 1);
    EXPECT_EQ(Skill[0].Mode, 2);
    EXPECT_EQ(Skill[1].Mode, 0);
    EXPECT_EQ(Chara[1][1].AuraFlag, 1);
    EXPECT_EQ(Chara[0][1].AuraFlag, 0);
}

// ---------------------------------------------------------------- real pads pulled out and plugged back in

// A match set up by the runner, both sides played with pads as WinMain sets them up: two virtual
// game controllers of one model, found by InitDinput.
class PadReplugMatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestClearMessageBoxes();
        TestReleaseAllKeys();
        TestDetachAllPads();
        RunnerAfterFrame = nullptr;
        RunnerOptions opt;
        opt.AI = 0;
        opt.Seed = 5;
        ASSERT_TRUE(RunnerSetUp(opt)) << (TestMessageBoxes().empty() ? "" : TestMessageBoxes()[0].text);
        memset(KeyPush, 0, sizeof(KeyPush));
        pp = nullptr;
        GoToFlag = 0;
        savedCursor = Mode3Cursor;
        for (int s = 0; s < 2; s++) {
            pad[s] = AttachPad(s);
            ASSERT_GE(pad[s], 0);
        }
        ASSERT_EQ(DI_OK, DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A,
                                            reinterpret_cast<void**>(&pDinput), nullptr));
        PadNo = UsedPadNo = NowPadNo = 0;
        pJoyDevice[0] = pJoyDevice[1] = nullptr;
        for (int no = 0; no < 2; no++) JoyWork[no] = SUCCEEDED(InitDinput(nullptr, no)) ? 1 : 0;
        ASSERT_EQ(1, JoyWork[0]);
        ASSERT_EQ(1, JoyWork[1]);
    }
    void TearDown() override {
        TestReleaseAllKeys();
        TestUseRealClock();
        RunnerTearDown();
        ReleaseGamePads();
        pp = nullptr;
        Mode3Cursor = savedCursor;  // the row the next pause opens on, as the program keeps it
    }
    // The controller side s plays with.
    virtual int AttachPad(int) { return TestAttachGamepad(); }
    // One turn of the program's loop: the event pump (hot-plug events included), then a match frame.
    static void Frame() {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
        RunnerFrame();
    }
    static void PlayFromCountDown() {
        while (GameMode == 0 && RunnerFrameNo() < 400) Frame();
        ASSERT_EQ(GameMode, 1);
    }
    // Left stick fully left, or let go.
    static void StickLeft(int h, bool full) { TestSetPadAxis(h, SDL_CONTROLLER_AXIS_LEFTX, full ? -32768 : 0); }
    // The fixed layout's button b (0-5, 8-11) of a virtual game controller, as JoyAct numbers them.
    static void Button(int h, int b, bool down) {
        static const int sdl[12] = {SDL_CONTROLLER_BUTTON_A,      SDL_CONTROLLER_BUTTON_B,
                                    SDL_CONTROLLER_BUTTON_X,      SDL_CONTROLLER_BUTTON_Y,
                                    SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
                                    -1, -1, SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_BACK,
                                    SDL_CONTROLLER_BUTTON_LEFTSTICK, SDL_CONTROLLER_BUTTON_RIGHTSTICK};
        if (b == 6 || b == 7) {
            TestSetPadAxis(h, b == 6 ? SDL_CONTROLLER_AXIS_TRIGGERLEFT : SDL_CONTROLLER_AXIS_TRIGGERRIGHT,
                           down ? 32767 : -32768);
        } else {
            TestSetGamepadButton(h, sdl[b], down);
        }
    }
    static _CHARA* Active(int s) { return &Chara[s][TurnCnt[s]]; }
    // Heading that a stick fully to the left gives on side s: the camera's yaw - 90, folded.
    static int32_t LeftHeading(int s) { return ((Camera[s].Degree_Y - 90) % 360 + 360) % 360; }

    int pad[2] = {-1, -1};
    int32_t savedCursor = 0;
};

class PadReplugInPlayTest : public PadReplugMatchTest, public ::testing::WithParamInterface<int> {};

// Pad s pulled out in play: its character gets no input while it is away and the other side plays
// on; the same model plugged back in drives the character again with full-deflection stick and
// the same buttons.
TEST_P(PadReplugInPlayTest, PadPulledOutAndPluggedBackInPlay) {
    const int s = GetParam();
    const int other = 1 - s;
    PlayFromCountDown();

    // With the pad: fully left is a dash to the camera's left.
    StickLeft(pad[s], true);
    for (int f = 0; f < 20; f++) Frame();
    EXPECT_EQ(Active(s)->DashFlag, 1);
    EXPECT_EQ(Active(s)->Degree_Y, LeftHeading(s));
    StickLeft(pad[s], false);
    for (int f = 0; f < 60; f++) Frame();  // come to rest on the ground

    // Away: nothing moves the character; the other side's pad still does.
    TestDetachPad(pad[s]);
    for (int f = 0; f < 5; f++) Frame();
    const D3DXVECTOR3 at = Active(s)->Pos;
    const int32_t heading = Active(s)->Degree_Y;
    const D3DXVECTOR3 otherAt = Active(other)->Pos;
    StickLeft(pad[other], true);
    for (int f = 0; f < 30; f++) Frame();
    EXPECT_EQ(Active(s)->Pos.x, at.x);
    EXPECT_EQ(Active(s)->Pos.z, at.z);
    EXPECT_EQ(Active(s)->Degree_Y, heading);
    EXPECT_EQ(Object[s].BaseState, 0);
    EXPECT_GT(std::hypot(Active(other)->Pos.x - otherAt.x, Active(other)->Pos.z - otherAt.z), 5.0f);
    StickLeft(pad[other], false);

    // Back: the same model plugged in, stick fully left and the base and jump buttons down.
    const int back = TestAttachSameModel(pad[s]);
    ASSERT_GE(back, 0);
    Camera[s].Degree_Y = (heading + 45) % 360;  // a heading the character does not have yet
    StickLeft(back, true);
    Button(back, JoyAct.Base, true);
    Button(back, JoyAct.Jump, true);
    const float y = Active(s)->Pos.y;
    Frame();
    EXPECT_EQ(Object[s].BaseState, 2) << "the base button";
    EXPECT_EQ(Active(s)->DashFlag, 1) << "full deflection";
    EXPECT_EQ(Active(s)->Degree_Y, LeftHeading(s));
    Frame();
    EXPECT_GT(Active(s)->Pos.y, y) << "the jump button";
    for (int f = 0; f < 20; f++) Frame();
    EXPECT_GT(std::hypot(Active(s)->Pos.x - at.x, Active(s)->Pos.z - at.z), 5.0f);
    // Start pauses, as before the pad went.
    Button(back, JoyAct.Pause, true);
    Frame();
    EXPECT_EQ(GameMode, 3);
}

INSTANTIATE_TEST_SUITE_P(Sides, PadReplugInPlayTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& i) { return "Pad" + std::to_string(i.param); });

// Another model plugged in while pad 0 is away does not play side 0.
TEST_F(PadReplugMatchTest, AnotherModelDoesNotTakeThePadsPlace) {
    PlayFromCountDown();
    TestDetachPad(pad[0]);
    for (int f = 0; f < 5; f++) Frame();
    const D3DXVECTOR3 at = Active(0)->Pos;
    const int other = TestAttachOtherGamepad();
    ASSERT_GE(other, 0);
    StickLeft(other, true);
    Button(other, JoyAct.Base, true);
    for (int f = 0; f < 30; f++) Frame();
    EXPECT_EQ(Active(0)->Pos.x, at.x);
    EXPECT_EQ(Active(0)->Pos.z, at.z);
    EXPECT_EQ(Object[0].BaseState, 0);
    const int sameModel = TestAttachGamepad();  // not the unit that went, but the same model
    ASSERT_GE(sameModel, 0);
    Button(sameModel, JoyAct.Base, true);
    Frame();
    EXPECT_EQ(Object[0].BaseState, 2);
}

// The pause menu reads pad 0 only; while it cannot be acquired the menu gets a cleared
// record, so nothing moves it (the keyboard neither) until the pad is back. P and Esc still leave.
TEST_F(PadReplugMatchTest, PauseMenuWaitsForPadZero) {
    PlayFromCountDown();
    Button(pad[0], JoyAct.Pause, true);
    Frame();
    ASSERT_EQ(GameMode, 3);
    Button(pad[0], JoyAct.Pause, false);
    Frame();
    const int32_t row = Mode3Cursor;

    TestDetachPad(pad[0]);
    for (int vk : {VK_TAB, VK_DOWN, VK_UP, VK_RETURN}) {
        TestSetKey(vk, true);
        for (int f = 0; f < 3; f++) Frame();
        TestSetKey(vk, false);
        Frame();
    }
    EXPECT_EQ(GameMode, 3);
    EXPECT_EQ(Mode3Cursor, row);
    EXPECT_EQ(pp, nullptr);
    EXPECT_EQ(KeyPush[0].PausePush, 0);  // the cleared record lets go of the latch

    // Pad 1 does not run the menu either.
    Button(pad[1], 8, true);
    TestSetPadAxis(pad[1], SDL_CONTROLLER_AXIS_LEFTY, 32767);
    for (int f = 0; f < 3; f++) Frame();
    EXPECT_EQ(GameMode, 3);
    EXPECT_EQ(Mode3Cursor, row);
    Button(pad[1], 8, false);
    TestSetPadAxis(pad[1], SDL_CONTROLLER_AXIS_LEFTY, 0);

    // P and Esc still leave the match (the match scene reads them every frame).
    TestSetKey('P', true);
    TestSetClock((DWORD)PrevTime + 16);
    GameMain();
    TestSetKey('P', false);
    EXPECT_EQ(pp, &GameEnd);
    EXPECT_EQ(GoToFlag, 1);
    TestSetKey(VK_ESCAPE, true);
    TestAdvanceClock(16);
    GameMain();
    TestSetKey(VK_ESCAPE, false);
    EXPECT_EQ(GoToFlag, 3);
    pp = nullptr;
    GoToFlag = 0;
    ASSERT_EQ(GameMode, 3);

    // Pad 0 back: the cursor follows its stick and Start resumes.
    const int back = TestAttachSameModel(pad[0]);
    ASSERT_GE(back, 0);
    TestSetPadAxis(back, SDL_CONTROLLER_AXIS_LEFTY, 32767);
    Frame();
    EXPECT_EQ(Mode3Cursor, (row + 1) % 4);
    TestSetPadAxis(back, SDL_CONTROLLER_AXIS_LEFTY, 0);
    Frame();
    EXPECT_EQ(GameMode, 3);
    Button(back, JoyAct.Pause, true);
    Frame();
    EXPECT_EQ(GameMode, 1);
    EXPECT_EQ(pp, nullptr);
}

// ---------------------------------------------------------------- a small pad in a match

// Side 0 plays with a pad mapped without stick clicks, side 1 with a full one.
class SmallPadMatchTest : public PadReplugMatchTest {
protected:
    int AttachPad(int s) override { return s == 0 ? TestAttachMaskedGamepad(kNoStickClicks, kAllGamepadAxes) : TestAttachGamepad(); }
};

// The pad without button 11 confirms its skill target with the take button; on the full pad the
// take button only takes, and button 11 confirms.
TEST_F(SmallPadMatchTest, TakeButtonConfirmsOnThePadWithoutButtonEleven) {
    EXPECT_EQ(PadButtons[0], 10);
    EXPECT_EQ(PadButtons[1], 12);
    PlayFromCountDown();
    for (int s = 0; s < 2; s++) {
        Choosing(s);
        Button(pad[s], JoyAct.Take, true);
    }
    Frame();
    EXPECT_EQ(Skill[0].Mode, 0);
    EXPECT_EQ(Chara[0][1].AuraFlag, 1);
    EXPECT_FLOAT_EQ(Chara[0][1].StaminaMinus, 0.15f);
    EXPECT_EQ(Skill[1].Mode, 2);
    Button(pad[1], JoyAct.Take, false);
    Frame();
    Button(pad[1], JoyAct.Take, true);
    Frame();
    EXPECT_EQ(Skill[1].Mode, 2);
    EXPECT_EQ(Chara[1][1].AuraFlag, 0);
    Button(pad[1], 11, true);
    Frame();
    EXPECT_EQ(Skill[1].Mode, 0);
    EXPECT_EQ(Chara[1][1].AuraFlag, 1);
}

}  // namespace
