// Whole matches run headless through the match runner, with the match-state checker after every
// frame: a draw on the first frame, a scripted win, the computer's win, a pause round trip and a
// long key-mash that must never freeze a side.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "app/game.h"
#include "common/invariants.h"
#include "compat/sound/dsound.h"
#include "compat/testing/testing.h"
#include "control/control.h"
#include "match/match.h"
#include "scene/assets.h"
#include "tools/playscript/script.h"

namespace {

// Checks after every frame: the match-state checker, the one-shot pairing and a decision that stays.
class FrameChecks {
public:
    void operator()(int32_t frame) {
        std::string broken = CheckMatchInvariants(frame >= 2);
        if (!broken.empty() && failures_ < 5) {
            ADD_FAILURE() << "frame " << frame << ":\n" << broken;
            failures_++;
        }
        for (int s = 0; s < 2; s++) {
            for (int m = 0; m < 3; m++) {
                const _CHARA& c = Chara[s][m];
                if ((c.TakeFlag == 1 && c.HaveFlag != 1) || (c.AttackFlag == 1 && c.HaveFlag == 1)) {
                    if (failures_ < 5) ADD_FAILURE() << "frame " << frame << ": one-shot of " << s << m << " can never end";
                    failures_++;
                }
                // A one-shot lasts at most its period at the slowest clock (0.8 s at 0.02 per frame).
                // A held key may start the next one in the frame the last one ended: the motion's
                // progress then starts over, and so does the count.
                int& run = busy_[s][m];
                double ratio = 0.0;
                if (c.TakeFlag == 1 || c.AttackFlag == 1)
                    ratio = MotionRatio(CharaSkin[s][m], c.AttackFlag == 1 ? c.MotionAttack : c.MotionTake);
                if (c.TakeFlag == 1 || c.AttackFlag == 1)
                    run = ratio < lastRatio_[s][m] ? 1 : run + 1;
                else
                    run = 0;
                lastRatio_[s][m] = ratio;
                if (run > 60) {
                    if (failures_ < 5) ADD_FAILURE() << "frame " << frame << ": " << s << m << " busy for " << run << " frames";
                    failures_++;
                    run = 0;
                }
            }
        }
        if (decidedAt_ == 0 && GameMode == 2) {
            decidedAt_ = frame;
            winner_ = WinTeam;
        }
        if (decidedAt_ != 0 && (GameMode != 2 || WinTeam != winner_)) {
            if (failures_ < 5) ADD_FAILURE() << "frame " << frame << ": the decision changed";
            failures_++;
        }
    }
    int32_t DecidedAt() const { return decidedAt_; }
    int32_t Winner() const { return winner_; }

private:
    int failures_ = 0;
    int busy_[2][3] = {};
    double lastRatio_[2][3] = {};
    int32_t decidedAt_ = 0;
    int32_t winner_ = -999;
};

class MatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestClearMessageBoxes();
        RunnerAfterFrame = nullptr;
        Mode3Cursor = 0;  // the first pause opens on row 0, as in a freshly started program
    }
    void TearDown() override {
        RunnerAfterFrame = nullptr;
        TestReleaseAllKeys();
    }
    // Sets a match up with the runner and runs Frames frames; Before runs before each frame.
    bool Run(const RunnerOptions& opt, int32_t frames, FrameChecks* checks,
             const std::function<void()>& fixture, const std::function<bool(int32_t)>& before) {
        if (!RunnerSetUp(opt)) {
            RunnerTearDown();
            return false;
        }
        if (fixture) fixture();
        for (int32_t f = 1; f <= frames; f++) {
            if (before && !before(f)) break;
            RunnerFrame();
            (*checks)(f);
        }
        RunnerTearDown();
        return true;
    }
};

TEST_F(MatchTest, EmptyBlueprintsAreADrawOnTheFirstFrame) {
    FrameChecks checks;
    RunnerOptions opt;
    ASSERT_TRUE(Run(opt, 3, &checks,
                    [] {
                        Object[0].PartsNum = 0;
                        Object[1].PartsNum = 0;
                    },
                    nullptr))
        << (TestMessageBoxes().empty() ? "" : TestMessageBoxes()[0].text);
    EXPECT_EQ(checks.DecidedAt(), 1);
    EXPECT_EQ(checks.Winner(), 2);
    for (int s = 0; s < 2; s++)
        for (int m = 0; m < 3; m++) EXPECT_EQ(Chara[s][m].MotionNo, Chara[s][m].MotionDown);
}

// Side 0 sets its base after the count-down, then a box is dropped onto its one slot.
TEST_F(MatchTest, SideZeroWinsByScriptedBuild) {
    FrameChecks checks;
    RunnerOptions opt;
    opt.Seed = 11;
    int32_t dropped = 0;
    ASSERT_TRUE(Run(opt, 600, &checks,
                    [] {
                        Object[0].PartsNum = 1;
                        Object[0].Parts[0].Type = 0;
                        Object[0].Parts[0].Pos = D3DXVECTOR3(0.0f, 1.0f, 7.0f);
                        Object[0].SetParts[0].PartsNo = -999;
                        Object[0].SetParts[0].SetFlag = false;
                    },
                    [&](int32_t f) {
                        if (f == 246) TestSetKey('C', true);
                        if (f == 247) TestSetKey('C', false);
                        if (dropped == 0 && Object[0].BaseState == 1) {
                            // a falling box right above the slot
                            _PARTS* p = &Parts[1];
                            if (p->State == 1) return true;  // wait until nobody holds it
                            LetItBeNull(p);
                            p->Type = 0;
                            p->SkillFlag = 0;
                            p->Throw.State = 0;
                            p->Pos = Object[0].Parts[0].Pos + D3DXVECTOR3(0.0f, 0.5f, 0.0f);
                            p->Plus = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
                            dropped = f;
                        }
                        return GameMode != 2 || f < dropped + 100;
                    }));
    ASSERT_NE(dropped, 0) << "the base never landed";
    EXPECT_EQ(checks.Winner(), 0);
    EXPECT_GE(checks.DecidedAt(), dropped);
    EXPECT_LE(checks.DecidedAt(), dropped + 40);
}

// The computer opponent builds a short blueprint while side 0 stands still.
TEST_F(MatchTest, ComputerWinsWhileSideZeroStandsStill) {
    FrameChecks checks;
    RunnerOptions opt;
    opt.Seed = 5;
    int32_t baseAt = 0;
    ASSERT_TRUE(Run(opt, 20000, &checks, [] { Object[1].PartsNum = 3; },
                    [&](int32_t f) {
                        if (baseAt == 0 && Object[1].BaseState != 0) baseAt = f;
                        return GameMode != 2;
                    }));
    EXPECT_NE(baseAt, 0);
    EXPECT_LT(baseAt, 245 + 600) << "the computer sets its base early";
    EXPECT_EQ(checks.Winner(), 1);
    EXPECT_GT(checks.DecidedAt(), 0);
}

// Pause at frame 400 with Tab held 10 frames, then Down, Down, Up, Up and Enter on row 0.
TEST_F(MatchTest, PauseRoundTrip) {
    const char* text =
        "seed 3\n"
        "frames 460\n"
        "tap 400 Tab 10\n"
        "tap 415 Down\n"
        "tap 420 Down\n"
        "tap 425 Up\n"
        "tap 430 Up\n"
        "tap 440 Enter\n"
        "state 410\n";
    PlayScript script;
    std::string error;
    ASSERT_TRUE(ParsePlayScript(text, &script, &error)) << error;
    FrameChecks checks;
    std::vector<std::string> lines;
    int32_t modeAt[461] = {};
    int32_t cursorAt[461] = {};
    D3DXMATRIX before, after;
    int32_t aiMode = -1;
    bool aiStill = true;
    ASSERT_TRUE(RunPlayScript(
        script, [&](const std::string& l) { lines.push_back(l); },
        [&](int32_t f) {
            checks(f);
            modeAt[f] = GameMode;
            cursorAt[f] = Mode3Cursor;
            _CHARA* ai = &Chara[1][TurnCnt[1]];
            if (f == 401) aiMode = ai->AI.Mode;
            if (f > 401 && f < 440 && ai->AI.Mode != aiMode) aiStill = false;
            if (f == 439) before = Chara[0][0].OldMatrix[0];
            if (f == 440) after = Chara[0][0].OldMatrix[0];
            return true;
        }));
    EXPECT_EQ(modeAt[399], 1);
    for (int f = 400; f < 440; f++) EXPECT_EQ(modeAt[f], 3) << "frame " << f;
    EXPECT_EQ(cursorAt[415], 1);
    EXPECT_EQ(cursorAt[420], 2);
    EXPECT_EQ(cursorAt[425], 1);
    EXPECT_EQ(cursorAt[430], 0);
    EXPECT_EQ(modeAt[440], 1);
    EXPECT_EQ(before, after) << "the world does not step on the frame row 0 is decided";
    EXPECT_TRUE(aiStill) << "no computer moves while paused";
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("frame 410 mode 3 ", 0), 0u) << lines[0];
}

// Random keys (all of the keyboard's keys but Tab and Enter) for 20,000 frames next to parts
// and the computer opponent: no freeze, no broken state. Every 2,000 frames a pause round trip.
TEST_F(MatchTest, KeyMashNeverFreezes) {
    const int keys[] = {'A', 'C', 'D', 'E', 'Q', 'S', 'T', 'W', 'X', 'Z', VK_CONTROL, VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN};
    std::mt19937 gen(20240611u);
    FrameChecks checks;
    RunnerOptions opt;
    opt.Seed = 17;
    int32_t frames = 0;
    // side 1's first slot out of reach, so the match stays in play
    ASSERT_TRUE(Run(opt, 20000, &checks, [] { Object[1].Parts[0].Pos.y += 100.0f; },
                    [&](int32_t f) {
                        frames = f;
                        for (int k : keys) TestSetKey(k, gen() % 4 == 0);
                        TestSetKey(VK_TAB, f % 2000 == 0 || f % 2000 == 20);
                        TestSetKey(VK_RETURN, Skill[0].Mode == 2 && gen() % 8 == 0);
                        return true;
                    }));
    EXPECT_EQ(frames, 20000);
}

TEST(PlayScriptParse, RejectsBadLines) {
    PlayScript script;
    std::string error;
    EXPECT_FALSE(ParsePlayScript("key 10 Banana down\n", &script, &error));
    EXPECT_NE(error.find("line 1"), std::string::npos);
    EXPECT_FALSE(ParsePlayScript("seed 1\nframes -3\n", &script, &error));
    EXPECT_NE(error.find("line 2"), std::string::npos);
    EXPECT_FALSE(ParsePlayScript("pad 5 2 0 0 0 0\n", &script, &error));
    EXPECT_FALSE(ParsePlayScript("tap 5 Up 0\n", &script, &error));
    EXPECT_FALSE(ParsePlayScript("state 5 6\n", &script, &error));
    ASSERT_TRUE(ParsePlayScript("# c\nseed 9\nframes 12 # end\npads 1\npad 4 0 1000 0 0 0 3,8\ntap 2 w 3\nevery 5\n",
                                &script, &error))
        << error;
    EXPECT_EQ(script.Options.Seed, 9u);
    EXPECT_EQ(script.Frames, 12);
    EXPECT_EQ(script.Pads, 1);
    ASSERT_EQ(script.Events.size(), 3u);
    EXPECT_EQ(script.Events[0].VKey, 'W');
    EXPECT_EQ(script.Events[1].Frame, 4);
    EXPECT_EQ(script.Events[1].Buttons, (std::vector<int>{3, 8}));
    EXPECT_EQ(script.Events[2].Frame, 5);
    EXPECT_FALSE(script.Events[2].Down);
}

}  // namespace

namespace {

DWORD BeepFrequency() {
    DWORD f = 0;
    if (lpCountDown[0]) lpCountDown[0]->GetFrequency(&f);
    return f;
}

// The fourth beep sounds an octave up; once play begins, or the match is decided during that
// beep, the beep is back at its own pitch.
TEST_F(MatchTest, CountDownBeepPitch) {
    for (int32_t decideAt : {0, 200}) {
        FrameChecks checks;
        RunnerOptions opt;
        opt.Sound = true;
        DWORD base = 0;
        std::vector<DWORD> freq(260, 0);
        ASSERT_TRUE(Run(opt, 259, &checks, [&] { base = BeepFrequency(); },
                        [&](int32_t f) {
                            freq[f - 1] = BeepFrequency();
                            if (f == decideAt) Object[0].PartsNum = 0;
                            return true;
                        }));
        ASSERT_NE(base, 0u) << "the beep did not load";
        // freq[f - 1] is the pitch before frame f runs
        EXPECT_EQ(freq[183], base);      // before frame 184
        EXPECT_EQ(freq[184], 2 * base);  // after frame 184, the fourth beep
        EXPECT_EQ(freq[258], base) << "decided at " << decideAt;
    }
}

}  // namespace

namespace {

// The same script and seed give the same match, frame by frame.
TEST_F(MatchTest, ScriptedRunsRepeatExactly) {
    const char* text =
        "seed 42\nframes 1500\nevery 50\n"
        "key 250 Up down\nkey 300 Right down\nkey 330 Right up\ntap 400 D\ntap 420 A\nkey 600 Up up\n";
    PlayScript script;
    std::string error;
    ASSERT_TRUE(ParsePlayScript(text, &script, &error)) << error;
    std::vector<std::string> first, second;
    ASSERT_TRUE(RunPlayScript(script, [&](const std::string& l) { first.push_back(l); }));
    ASSERT_TRUE(RunPlayScript(script, [&](const std::string& l) { second.push_back(l); }));
    ASSERT_EQ(first.size(), 30u);
    EXPECT_EQ(first, second);
}

// A scripted pad plays side 0: the stick walks, the base button sets the base, and a pad that
// is pulled out gives no input without stopping the match.
TEST_F(MatchTest, ScriptedPadPlaysSideZero) {
    const char* text =
        "seed 2\nframes 400\npads 1\n"
        "pad 250 0 1000 0 0 0 7\npad 252 0 0 -1000 0 0 -\nunplug 300 0\nstate 251\nstate 299\n";
    PlayScript script;
    std::string error;
    ASSERT_TRUE(ParsePlayScript(text, &script, &error)) << error;
    std::vector<std::string> lines;
    FrameChecks checks;
    D3DXVECTOR3 at260, at299, at300, at400;
    ASSERT_TRUE(RunPlayScript(
        script, [&](const std::string& l) { lines.push_back(l); },
        [&](int32_t f) {
            checks(f);
            if (f == 251) {
                EXPECT_EQ(Object[0].BaseState, 2);
            }
            if (f == 260) at260 = Chara[0][0].Pos;
            if (f == 299) at299 = Chara[0][0].Pos;
            if (f == 310) at300 = Chara[0][0].Pos;
            if (f == 400) at400 = Chara[0][0].Pos;
            return true;
        }));
    EXPECT_GT(at299.z - at260.z, 5.0f) << "the stick walks away from the camera";
    EXPECT_EQ(at300.z, at400.z) << "no input once the pad is gone";
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find(" base 2 "), std::string::npos) << lines[0];
}

}  // namespace
