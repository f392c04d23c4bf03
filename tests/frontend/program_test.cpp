// The whole program as a player meets it: start-up, title, option screen, match, button assignment
// and shutdown, driven key by key through WinMain.
#include <gtest/gtest.h>

#include "compat/sound/dsound.h"
#include "compat/testing/capture.h"
#include "compat/testing/testing.h"
#include "frontend/frontend.h"
#include "harness.h"
#include "platform/directx9.h"
#include "scene/scene.h"

using namespace front_test;

namespace {

// The scene step that ran on the previous turn.
SCENE_STEP Prev(const ProgramRun& run) { return run.steps.empty() ? nullptr : run.steps.back(); }

// Everything the program made is released after it returns.
void ExpectAllReleased() {
    EXPECT_TRUE(TitleReleased);
    EXPECT_TRUE(OptionReleased);
    EXPECT_TRUE(ConfigReleased);
    EXPECT_TRUE(GameReleased);
    EXPECT_EQ(pDinput, nullptr);
    EXPECT_EQ(pJoyDevice[0], nullptr);
    EXPECT_EQ(pJoyDevice[1], nullptr);
    EXPECT_EQ(lpDSound, nullptr);
    EXPECT_EQ(lpSBGM, nullptr);
    EXPECT_EQ(lpOptionSound, nullptr);
    EXPECT_EQ(lpResult, nullptr);
    for (int i = 0; i < SOUND_POOL; i++) EXPECT_EQ(lpWalkSound[i], nullptr);
    for (int i = 0; i < FRONT_SOUND_POOL; i++) {
        EXPECT_EQ(lpSetParts[i], nullptr);
        EXPECT_EQ(o_lpCursorMove[i], nullptr);
        EXPECT_EQ(c_lpDecided[i], nullptr);
    }
    EXPECT_EQ(lpFadeText, nullptr);
    EXPECT_EQ(lpOptionText, nullptr);
    EXPECT_EQ(lpConfigText, nullptr);
    EXPECT_EQ(o_CharaSkin[0], nullptr);
    EXPECT_EQ(o_CharaSkin[1], nullptr);
    EXPECT_EQ(TestLiveD3DObjects(), 0);
}

// What must hold on the first frame of every match, whatever the one before left.
struct MatchStart {
    int32_t gameMode, startCountDown, cameraRot, turn0, turn1, skill0, skill1, aiWork;
    bool resultPlaying;
};
MatchStart ReadMatchStart() {
    DWORD status = 0;
    if (lpResult) lpResult->GetStatus(&status);
    return {GameMode, StartCountDown, CameraRotCntEnding, TurnCnt[0], TurnCnt[1], Skill[0].Mode, Skill[1].Mode,
            AIWork, (status & DSBSTATUS_PLAYING) != 0};
}

// The first match is decided for the computer and its result orbit runs out into the title; the
// second starts as fresh as the first and is left with Esc, which quits the program.
TEST(Program, AMatchToItsResultBackToTheTitleAndASecondMatchStartingAfresh) {
    ProgramRun run;
    TitleChoice title;
    OptionStart option;
    Tap esc;
    int matches = 0, secondFrames = 0;
    std::vector<MatchStart> starts;
    int titleVisits = 0;
    std::vector<int32_t> titleFlagOnEntry;
    run.script = [&](ProgramRun& r) {
        if (pp == TitleInit) titleVisits++;
        if (pp == TitleMain && Prev(r) == TitleInit) titleFlagOnEntry.push_back(TitleFlag);
        title.Step(r);
        option.Step(r);
        if (pp == GameMain && Prev(r) == GameInit) {
            matches++;
            starts.push_back(ReadMatchStart());
        }
        if (pp != GameMain) return;
        if (matches == 1 && GameMode == 1) {
            // Side 1's blueprint filled: the computer wins this match.
            for (int k = 0; k < Object[1].PartsNum; k++) Object[1].SetParts[k].SetFlag = 1;
        }
        if (matches == 2 && !esc.Busy(r) && ++secondFrames == 30) esc.Press(r, VK_ESCAPE);
    };
    RunProgram(run);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(matches, 2);
    EXPECT_EQ(titleVisits, 2);
    EXPECT_EQ(CountStep(run.steps, GameEnd), 2);
    EXPECT_EQ(CountStep(run.steps, OptionEnd), 2);
    EXPECT_EQ(CountStep(run.steps, TitleEnd), 2);
    EXPECT_EQ(run.steps.back(), GameEnd);  // Esc in the match quits from its End
    ASSERT_EQ(starts.size(), 2u);
    for (const MatchStart& s : starts) {
        EXPECT_EQ(s.gameMode, 0);
        EXPECT_EQ(s.startCountDown, 0);
        EXPECT_EQ(s.cameraRot, 0);
        EXPECT_EQ(s.turn0, 0);
        EXPECT_EQ(s.turn1, 0);
        EXPECT_EQ(s.skill0, 0);
        EXPECT_EQ(s.skill1, 0);
        EXPECT_EQ(s.aiWork, 1);  // no pad: against the computer
        EXPECT_FALSE(s.resultPlaying);
    }
    EXPECT_EQ(WinTeam, 1);  // kept from the first match; the second was not decided
    ASSERT_EQ(titleFlagOnEntry.size(), 2u);
    for (int32_t f : titleFlagOnEntry) EXPECT_EQ(f, 0);
    ExpectAllReleased();
}

TEST(Program, ConfigAndBackLeavesTheCursorOnConfig) {
    ProgramRun run;
    TitleChoice title;
    title.row = 1;
    Tap tap;
    int titleVisits = 0;
    int32_t menuOnReturn = -1;
    run.script = [&](ProgramRun& r) {
        if (pp == TitleInit && ++titleVisits == 2) menuOnReturn = MenuFlag;
        if (titleVisits >= 2) {
            if (pp == TitleMain && !tap.Busy(r)) tap.Press(r, VK_ESCAPE);
            return;
        }
        title.Step(r);
        // Button assignment: up from row 0 wraps to the confirm row; Enter confirms.
        if (pp == ConfigMain && !Back && !tap.Busy(r)) tap.Press(r, CursorPos_Y == 9 ? VK_RETURN : VK_UP);
    };
    RunProgram(run);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(CountStep(run.steps, ConfigEnd), 1);
    EXPECT_EQ(menuOnReturn, 1);
    EXPECT_EQ(MenuFlag, 1);
    EXPECT_FLOAT_EQ(CursorPos.y, -17.0f);
    ExpectAllReleased();
}

TEST(Program, ExitAndEscQuitWithACleanShutdown) {
    struct Case {
        const char* what;
        int row;    // menu row to decide, or -1 for Esc during the build-up
    } cases[] = {{"Exit", 2}, {"Esc", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramRun run;
        TitleChoice title;
        title.row = c.row;
        Tap tap;
        run.script = [&](ProgramRun& r) {
            if (c.row >= 0) {
                title.Step(r);
            } else if (pp == TitleMain && r.turn == 10) {
                tap.Press(r, VK_ESCAPE);
            } else {
                tap.Busy(r);
            }
        };
        RunProgram(run);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(CountStep(run.steps, TitleEnd), 1);
        EXPECT_EQ(CountStep(run.steps, OptionInit), 0);
        ExpectAllReleased();
        MenuFlag = 0;
        CursorPos.y = -3.0f;
    }
}

// Closing the window on any screen ends the loop on its next turn; the shutdown then ends the screen
// that is loaded (the match through its asset release) and releases every device.
TEST(Program, ClosingTheWindowOnEveryScreenReleasesEverything) {
    struct Case {
        const char* what;
        SCENE_STEP closeOn;
        int row;
    } cases[] = {{"title", TitleMain, 0}, {"option", OptionMain, 0}, {"config", ConfigMain, 1}, {"match", GameMain, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramRun run;
        TitleChoice title;
        title.row = c.row;
        OptionStart option;
        int onScreen = 0;
        bool closed = false;
        run.script = [&](ProgramRun& r) {
            if (closed) return;
            if (pp == c.closeOn && ++onScreen == 40) {
                TestPostWindowClose();
                closed = true;
                return;
            }
            if (c.closeOn != TitleMain) title.Step(r);
            if (c.closeOn == GameMain) option.Step(r);
        };
        RunProgram(run);
        EXPECT_TRUE(closed);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.steps.back(), c.closeOn);  // no scene step ran after the close
        ExpectAllReleased();
    }
}

}  // namespace
