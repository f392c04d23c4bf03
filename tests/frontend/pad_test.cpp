// The screens with a game pad attached: the pad skips, moves, decides and assigns buttons, and
// two players can be chosen. A plain joystick is read raw: SDL button i is pad button i, axis 1 is lY.
#include <gtest/gtest.h>

#include "compat/testing/capture.h"
#include "compat/testing/pad_testing.h"
#include "compat/testing/testing.h"
#include "frontend/frontend.h"
#include "harness.h"
#include "scene/scene.h"

using namespace front_test;

namespace {

// Holds a pad button (or the stick) for one turn.
struct PadTap {
    int pad = -1;
    int button = -1;
    bool stick = false;
    int releaseTurn = -1;
    void Button(ProgramRun& run, int b) {
        button = b;
        TestSetPadButton(pad, b, true);
        releaseTurn = run.turn + 1;
    }
    void StickDown(ProgramRun& run) {
        stick = true;
        TestSetPadAxis(pad, 1, 32767);
        releaseTurn = run.turn + 1;
    }
    bool Busy(ProgramRun& run) {
        if (releaseTurn < 0) return false;
        if (run.turn >= releaseTurn) {
            if (button >= 0) TestSetPadButton(pad, button, false);
            if (stick) TestSetPadAxis(pad, 1, 0);
            button = -1;
            stick = false;
            releaseTurn = -1;
        }
        return true;
    }
};

TEST(Pad, OnePadPlaysTheTitleAssignsButtonsAndAllowsTwoPlayers) {
    int pad = TestAttachJoystick(2, 12, 0);
    ASSERT_GE(pad, 0);
    ProgramRun run;
    PadTap tap;
    tap.pad = pad;
    int visits = 0;
    bool skipped = false;
    int32_t aiAtStart = -1;
    std::vector<int32_t> bnAfter;
    JoyAct = {};
    run.script = [&](ProgramRun& r) {
        if (pp == TitleInit && ++visits == 1) aiAtStart = AIWork;
        if (tap.Busy(r)) return;
        if (pp == TitleMain && !DecidedMenu) {
            int want = visits == 1 ? 1 : 0;  // Config, then Start
            if (TitleFlag < 4) {
                tap.Button(r, JoyAct.Pause);  // the default table puts skip on button 8
                skipped = true;
            } else if (MenuFlag != want) {
                tap.StickDown(r);
            } else {
                tap.Button(r, JoyAct.Take);  // button 1 by default
            }
        }
        if (pp == ConfigMain && !Back) {
            if (CursorPos_Y == 0 && BN[0] == 3) {
                tap.Button(r, 10);  // a button no row holds goes to row 0
            } else if (CursorPos_Y < 9) {
                tap.StickDown(r);
            } else {
                bnAfter.assign(BN, BN + 9);
                tap.Button(r, 1);  // confirms on the last row
            }
        }
        if (pp == OptionMain && OptionFlag == 2) {
            if (o_CursorPos.y == 0.0f) {
                tap.StickDown(r);
            } else if (AIWork == 1) {
                TestSetKey(VK_RIGHT, true);  // the player row toggles to two players
                tap.releaseTurn = r.turn + 1;
            } else {
                TestSetKey(VK_RIGHT, false);
                TestPostWindowClose();
            }
        }
    };
    RunProgram(run);
    TestDetachAllPads();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(aiAtStart, 0);  // a pad was found: no computer opponent forced
    EXPECT_TRUE(skipped);
    EXPECT_EQ(visits, 2);
    EXPECT_EQ(bnAfter, (std::vector<int32_t>{10, 2, 1, 0, 7, 4, 5, 6, 8}));
    EXPECT_EQ(JoyAct.Attack, 10);  // confirmed into the pad actions
    EXPECT_EQ(JoyAct.Take, 1);
    EXPECT_EQ(AIWork, 0);  // two players
    EXPECT_EQ(run.steps.back(), OptionMain);
}

}  // namespace
