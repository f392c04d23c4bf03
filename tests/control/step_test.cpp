// The match step: stage order and the two early-stop frames, count-down, pause menu, who drives
// a side, one-shot motions with hits and throws, bases, skills and the decision.
#include "tests/control/fixture.h"

#include <cmath>
#include <memory>

#include "match/match.h"
#include "assets/assets.h"
#include "scene/scene.h"
#include "tests/control/fake_model.h"
#include "tools/playscript/runner.h"

namespace {

// Each test starts from ResetMatchState with every skin null, so a character has no model unless a
// test calls UseModels; TearDown releases keys, detaches both pads and nulls the skins again so
// none keeps pointing at a FakeModel destroyed with the fixture.
class StepTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetMatchState();
        for (int s = 0; s < 2; s++)
            for (int m = 0; m < 3; m++) CharaSkin[s][m] = nullptr;
    }
    void TearDown() override {
        TestReleaseAllKeys();
        for (int s = 0; s < 2; s++) {
            RunnerAttachPad(s, false);
            for (int m = 0; m < 3; m++) CharaSkin[s][m] = nullptr;
        }
    }
    // Gives every character a model whose one-shot motions last Period seconds.
    void UseModels(double Period) {
        for (int s = 0; s < 2; s++) {
            for (int m = 0; m < 3; m++) {
                models[s][m] = std::make_unique<FakeModel>();
                models[s][m]->Controller.SetPeriod(Period);
                // The skin points at the fake's Object, so the step reads motion through the
                // controller whose period was just set; models keeps the fake alive for the whole
                // test.
                CharaSkin[s][m] = &models[s][m]->Object;
            }
        }
    }
    // One frame as the match scene runs it: the animation clocks, then the step.
    void Frame() {
        for (int s = 0; s < 2; s++) {
            for (int m = 0; m < 3; m++) {
                _CHARA* c = &Chara[s][m];
                // Each clock advances by MotionSpeed plus 0.03 per unit of DashFlag and of
                // TakeFlag, e.g. MotionSpeed 0.02 with DashFlag 1 gives 0.05; the same dt goes to
                // the fake controller so its positions keep pace with MotionTime.
                float dt = c->MotionSpeed + 0.03f * c->DashFlag + 0.03f * c->TakeFlag;
                c->MotionTime += dt;
                // Only characters given a FakeModel by UseModels advance a controller; for the
                // rest only MotionTime moves.
                if (models[s][m]) models[s][m]->Controller.AdvanceTime(dt, nullptr);
            }
        }
        // The step runs after the clocks, as in the scene, so it sees this frame's motion times.
        UpDateProc();
    }
    // Characters standing still on nothing in particular: the world stages leave them where they are.
    bool WorldStepped(const D3DXMATRIX& before) { return Chara[0][1].OldMatrix[1] == before; }

    // Empty unless UseModels ran; owns the fakes the skins point at.
    std::unique_ptr<FakeModel> models[2][3];
};

TEST_F(StepTest, CountDownThenPlayWithTheWorldHeldOnTheFirstPlayFrame) {
    GameMode = 0;
    // The count-down keeps GameMode at 0 through frame 244 and leaves StartCountDown at 4 and
    // CountDownCnt at 0.
    for (int f = 1; f <= 244; f++) {
        Frame();
        ASSERT_EQ(GameMode, 0) << "frame " << f;
    }
    EXPECT_EQ(StartCountDown, 4);
    EXPECT_EQ(CountDownCnt, 0);
    Chara[0][1].OldMatrix[0]._41 = 1234.0f;  // marks the history: it must not move on frame 245
    D3DXMATRIX history[5];
    for (int k = 0; k < 5; k++) history[k] = Chara[0][1].OldMatrix[k];
    D3DXVECTOR3 pos = Chara[0][1].Pos;
    // Plus would move the character if the world stepped, so an unchanged Pos shows that the first
    // play frame holds the world.
    Chara[0][1].Plus = D3DXVECTOR3(0.1f, 0.0f, 0.0f);
    Frame();
    EXPECT_EQ(GameMode, 1);
    // None of the five history matrices shifts on frame 245.
    for (int k = 0; k < 5; k++) EXPECT_EQ(Chara[0][1].OldMatrix[k], history[k]) << k;
    EXPECT_EQ(Chara[0][1].Pos, pos);
    Frame();
    // On frame 246 the world steps: the marked matrix has moved from slot 0 to slot 1.
    EXPECT_EQ(Chara[0][1].OldMatrix[1], history[0]);
}

// Tab, C and Right are all held for 100 count-down frames: no pause, no base and no turn may
// follow.
TEST_F(StepTest, NoInputDuringCountDown) {
    GameMode = 0;
    TestSetKey(VK_TAB, true);
    TestSetKey('C', true);
    TestSetKey(VK_RIGHT, true);
    for (int f = 0; f < 100; f++) Frame();
    EXPECT_EQ(GameMode, 0);
    EXPECT_EQ(Object[0].BaseState, 0);
    EXPECT_EQ(Chara[0][0].Degree_Y, 0);
}

// Who drives each side, proven by effect: the keyboard turns by 4 (Right), the pad's stick sets
// heading 90, the computer starts for the centre (no base yet).
TEST_F(StepTest, ControllerPrecedence) {
    // Expected drivers per AIWork and attached pads: with AIWork 1 side 1 is the computer; a side
    // with a pad is driven by it; the keyboard takes side 0, or side 1 when side 0 has a pad and
    // the computer is off.
    struct Case {
        int joy0, joy1, ai;
        char side0, side1;  // 'k' keyboard, 'p' pad, 'c' computer
    } cases[] = {
        {0, 0, 1, 'k', 'c'}, {1, 0, 0, 'p', 'k'}, {1, 0, 1, 'p', 'c'}, {1, 1, 0, 'p', 'p'},
        {1, 1, 1, 'p', 'c'}, {0, 1, 0, 'k', 'p'}, {0, 1, 1, 'k', 'c'},
    };
    for (const Case& k : cases) {
        ResetMatchState();
        AIWork = k.ai;
        for (int s = 0; s < 2; s++) {
            // Both pads are plugged with the stick pushed to 1000 on its first axis; only those
            // attached by RunnerAttachPad may drive.
            RunnerPad(s).Clear();
            RunnerPad(s).Plugged = true;
            RunnerPad(s).SetSticks(1000, 0, 0, 0);
            RunnerAttachPad(s, (s == 0 ? k.joy0 : k.joy1) == 1);
        }
        // Right is held for one frame only; a keyboard side turns to heading 4.
        TestSetKey(VK_RIGHT, true);
        Frame();
        TestSetKey(VK_RIGHT, false);
        char who[2] = {k.side0, k.side1};
        for (int s = 0; s < 2; s++) {
            _CHARA* c = &Chara[s][0];
            std::string label = std::string("case ") + k.side0 + k.side1 + " side " + std::to_string(s);
            if (who[s] == 'k') {
                EXPECT_EQ(c->Degree_Y, 4) << label;
            } else if (who[s] == 'p') {
                EXPECT_EQ(c->Degree_Y, 90) << label;
            } else {
                // AI.Mode 3 is the computer heading for the centre, and its heading must match
                // neither the keyboard's nor the pad's.
                EXPECT_EQ(c->AI.Mode, 3) << label;
                EXPECT_NE(c->Degree_Y, 4) << label;
                EXPECT_NE(c->Degree_Y, 90) << label;
            }
            // A human-driven side leaves the computer at mode 0.
            if (who[s] != 'c') {
                EXPECT_EQ(c->AI.Mode, 0) << label;
            }
        }
    }
}

TEST_F(StepTest, BusyOrStunnedSideGetsNoController) {
    UseModels(10.0);  // one-shots far from their end
    // Each case makes the side busy one way: Flag 1 or 2, an attack, or a take.
    struct Case {
        int flag, attack, take;
    } cases[] = {{1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (const Case& k : cases) {
        for (int ai = 0; ai < 2; ai++) {
            ResetMatchState();
            AIWork = ai;
            int s = ai;  // the keyboard on side 0, the computer on side 1
            _CHARA* c = &Chara[s][0];
            Chara[1 - s][0].Flag = 1;  // the other side sits this one out
            c->Flag = k.flag;
            c->AttackFlag = k.attack;
            c->TakeFlag = k.take;
            // A take needs a part in hand, so part 9 rests at the character and is handed to it.
            if (k.take) {
                RestingPart(9, c->Pos)->State = 1;
                Parts[9].Team = s;
                Parts[9].CharaNo = 0;
                c->HaveFlag = 1;
                c->HavePartsNo = 9;
            }
            // PiyoCnt 0 keeps a dizzy side (Flag 2) from recovering in this frame, unlike the next
            // test.
            c->PiyoCnt = 0;
            TestSetKey(VK_RIGHT, true);
            TestSetKey('C', true);
            TestSetKey(VK_TAB, true);
            Frame();
            TestReleaseAllKeys();
            std::string label = "flag " + std::to_string(k.flag) + " attack " + std::to_string(k.attack) +
                                " take " + std::to_string(k.take) + " side " + std::to_string(s);
            // None of the held keys reach the busy side: no base, no pause, and on side 1 the
            // computer stays at mode 0.
            EXPECT_EQ(Object[s].BaseState, 0) << label;
            EXPECT_NE(GameMode, 3) << label;
            if (s == 1) {
                EXPECT_EQ(c->AI.Mode, 0) << label;
            }
        }
    }
}

TEST_F(StepTest, DizzyCharacterRecoveringThisFrameIsDriven) {
    _CHARA* c = &Chara[0][0];
    c->Flag = 2;
    // PiyoCnt 300 lets the dizziness end within this frame, and the turn by 4 is expected in the
    // same frame, so recovery comes before the controller.
    c->PiyoCnt = 300;
    TestSetKey(VK_RIGHT, true);
    Frame();
    EXPECT_EQ(c->Flag, 0);
    EXPECT_EQ(c->Degree_Y, 4);
}

TEST_F(StepTest, PauseMenuWithKeyboard) {
    // Tab pauses; held it does not resume; pressed again it resumes and the world steps.
    TestSetKey(VK_TAB, true);
    Frame();
    // Pauses on the first frame Tab is seen.
    EXPECT_EQ(GameMode, 3);
    for (int i = 0; i < 5; i++) Frame();
    // Tab still held: no resume, so resuming waits for a fresh press.
    EXPECT_EQ(GameMode, 3);
    TestSetKey(VK_TAB, false);
    Frame();
    // cursor: Down held for 30 frames moves one row; Up from 1 to 0 then to 3; Down from 3 to 0
    TestSetKey(VK_DOWN, true);
    // Thirty frames of held Down move the cursor one row only: a hold is not repeated in that
    // time.
    for (int i = 0; i < 30; i++) Frame();
    EXPECT_EQ(Mode3Cursor, 1);
    TestSetKey(VK_DOWN, false);
    // From row 1, Up goes to 0 and then wraps to 3; each press is released for a frame so the next
    // one counts.
    int ups[] = {0, 3};
    for (int e : ups) {
        TestSetKey(VK_UP, true);
        Frame();
        TestSetKey(VK_UP, false);
        Frame();
        EXPECT_EQ(Mode3Cursor, e);
    }
    // Down from row 3 wraps back to 0.
    TestSetKey(VK_DOWN, true);
    Frame();
    TestSetKey(VK_DOWN, false);
    EXPECT_EQ(Mode3Cursor, 0);
    Frame();
    EXPECT_EQ(GameMode, 3);
    // Slot 0 is marked so WorldStepped can see it move to slot 1.
    D3DXMATRIX before = Chara[0][1].OldMatrix[0];
    Chara[0][1].OldMatrix[0]._41 = 99.0f;
    before = Chara[0][1].OldMatrix[0];
    TestSetKey(VK_TAB, true);
    Frame();
    EXPECT_EQ(GameMode, 1);
    EXPECT_TRUE(WorldStepped(before));  // resuming with Tab lets the world step
    TestSetKey(VK_TAB, false);
    Frame();
    // Releasing Tab after the resume keeps play running.
    EXPECT_EQ(GameMode, 1);
}

TEST_F(StepTest, DecidingRowZeroResumesWithoutStepping) {
    GameMode = 3;
    Mode3Cursor = 0;
    Chara[0][1].OldMatrix[0]._41 = 55.0f;
    D3DXMATRIX history1 = Chara[0][1].OldMatrix[1];
    TestSetKey(VK_RETURN, true);
    Frame();
    EXPECT_EQ(GameMode, 1);
    // Slot 1 unchanged shows the world did not step on the resuming frame, and pp stays null.
    EXPECT_EQ(Chara[0][1].OldMatrix[1], history1);
    EXPECT_EQ(pp, nullptr);
}

TEST_F(StepTest, MoveAndDecideInOneFrameLeavesTheMatch) {
    GameMode = 3;
    Mode3Cursor = 0;
    Chara[0][1].OldMatrix[0]._41 = 55.0f;
    D3DXMATRIX before = Chara[0][1].OldMatrix[0];
    // Down and Enter in the same frame: the cursor moves to row 1 and that row is decided at once,
    // with GoToFlag 1 and pp set to &GameEnd while GameMode stays 3.
    TestSetKey(VK_DOWN, true);
    TestSetKey(VK_RETURN, true);
    Frame();
    EXPECT_EQ(pp, &GameEnd);
    EXPECT_EQ(GoToFlag, 1);
    EXPECT_EQ(GameMode, 3);
    EXPECT_TRUE(WorldStepped(before));
    // rows 2 and 3 likewise
    for (int row : {2, 3}) {
        pp = nullptr;
        Mode3Cursor = row;
        // Down released and Enter still held: the row set directly is the one decided, so GoToFlag
        // equals it.
        TestSetKey(VK_DOWN, false);
        Frame();
        EXPECT_EQ(GoToFlag, row);
        EXPECT_EQ(pp, &GameEnd);
    }
}

TEST_F(StepTest, PauseMenuWithPadIgnoresKeys) {
    RunnerPad(0).Clear();
    RunnerPad(0).Plugged = true;
    RunnerAttachPad(0, true);
    GameMode = 3;
    // With a pad on side 0, held Tab and Down change neither the mode nor the cursor.
    TestSetKey(VK_TAB, true);
    TestSetKey(VK_DOWN, true);
    Frame();
    EXPECT_EQ(GameMode, 3);
    EXPECT_EQ(Mode3Cursor, 0);
    TestReleaseAllKeys();
    // A push of 600 on the stick's second axis moves the cursor down one row.
    RunnerPad(0).SetSticks(0, 600, 0, 0);
    Frame();
    EXPECT_EQ(Mode3Cursor, 1);
    RunnerPad(0).SetSticks(0, 500, 0, 0);  // 500 itself is not a push
    Frame();
    // After the frame at 500, -501 is taken as a push upward, back to row 0.
    RunnerPad(0).SetSticks(0, -501, 0, 0);
    Frame();
    EXPECT_EQ(Mode3Cursor, 0);
    RunnerPad(0).Clear();
    // Pad button 8 resumes play.
    RunnerPad(0).SetButton(8, true);
    Frame();
    EXPECT_EQ(GameMode, 1);
}

TEST_F(StepTest, OneShotEndsAtNineTenthsOfItsPeriodAndHits) {
    for (double period : {0.5, 1.0, 2.0}) {
        ResetMatchState();
        UseModels(period);
        _CHARA* a = &Chara[0][0];
        _CHARA* b = &Chara[1][0];
        _CHARA* dizzy = &Chara[1][2];
        a->Pos = a->Sphere.Pos = D3DXVECTOR3(0, 0, 0);
        b->Pos = b->Sphere.Pos = D3DXVECTOR3(100, 0, 0);  // touches only at the end
        // A dizzy character at 0.5 is within reach from the start.
        dizzy->Flag = 2;
        dizzy->Pos = dizzy->Sphere.Pos = D3DXVECTOR3(0.5f, 0, 0);
        a->AttackFlag = 1;
        // Track 9 of the attacker's controller is enabled; at the end it is expected rewound to 0.
        models[0][0]->Controller.Enabled[9] = TRUE;
        int frames = 0;
        // Runs until the attack ends, capped at 1000 frames so a stuck attack fails instead of
        // hanging.
        while (a->AttackFlag == 1 && frames < 1000) {
            // hold the victims in place against the world stages
            b->Sphere.Pos = b->Pos = D3DXVECTOR3(frames >= 10 ? 1.0f : 100.0f, 0, 0);
            dizzy->Sphere.Pos = dizzy->Pos = D3DXVECTOR3(0.5f, 0, 0);
            a->Sphere.Pos = a->Pos = D3DXVECTOR3(0, 0, 0);
            Frame();
            frames++;
        }
        // Worked: period 1.0 gives floor(0.9 / 0.02) + 1 = 46 frames, 0.5 gives 23 and 2.0 gives
        // 91; the margin of 1 absorbs float rounding.
        int expected = (int)floor(0.9 * period / 0.02) + 1;
        EXPECT_NEAR(frames, expected, 1) << "period " << period;
        // Both victims are knocked down (Flag 1), while side 1's second character, never in reach,
        // stays at 0.
        EXPECT_EQ(b->Flag, 1) << "period " << period;
        EXPECT_EQ(dizzy->Flag, 1) << "period " << period;
        EXPECT_EQ(Chara[1][1].Flag, 0);
        EXPECT_EQ(models[0][0]->Controller.Position[9], 0.0);  // rewound
    }
}

// A model without controller, or whose period is zero, ends its one-shots at once instead of
// holding the side for ever.
TEST_F(StepTest, OneShotWithoutMeasureEndsAtOnce) {
    UseModels(0.0);
    // Chara[0][1] gets no skin at all; Chara[0][0] keeps a model whose period is 0.
    CharaSkin[0][1] = nullptr;
    Chara[0][0].AttackFlag = 1;
    Chara[0][1].AttackFlag = 1;
    // Chara[0][2] is given part 3 in hand so its take motion has something to hold.
    RestingPart(3, Chara[0][2].Pos)->State = 1;
    Parts[3].Team = 0;
    Parts[3].CharaNo = 2;
    Chara[0][2].HaveFlag = 1;
    Chara[0][2].HavePartsNo = 3;
    Chara[0][2].TakeFlag = 1;
    // One frame ends all three one-shots.
    Frame();
    EXPECT_EQ(Chara[0][0].AttackFlag, 0);
    EXPECT_EQ(Chara[0][1].AttackFlag, 0);
    EXPECT_EQ(Chara[0][2].TakeFlag, 0);
    // With no model the motion already reads as finished.
    EXPECT_EQ(MotionRatio(nullptr, 9), 1.0);
}

TEST_F(StepTest, ThrowReleasesAtAThirdAndEnds) {
    UseModels(1.0);
    _CHARA* c = &Chara[0][1];
    c->Degree_Y = 90;
    // Part 6 rests 2 above the thrower with its throw set up: Power 3 at Degree 60.
    RestingPart(6, c->Pos + D3DXVECTOR3(0, 2, 0))->State = 1;
    Parts[6].Team = 0;
    Parts[6].CharaNo = 1;
    Parts[6].Throw.State = 1;
    Parts[6].Throw.Power = 3.0f;
    Parts[6].Throw.Degree = 60.0f;
    c->HaveFlag = 2;
    c->HavePartsNo = 6;
    c->ThrowFlag = 1;
    // Five frames of ThrowFlag 1 keep the throw waiting at its first pose.
    for (int i = 0; i < 5; i++) Frame();
    EXPECT_EQ(models[0][1]->Controller.Position[1], 0.0);  // held at the raised pose
    EXPECT_EQ(c->MotionNo, c->MotionThrow);
    // ThrowFlag 2 starts the throw itself.
    c->ThrowFlag = 2;
    int frames = 0;
    while (c->ThrowFlag == 2 && frames < 100) {
        Frame();
        frames++;
    }
    EXPECT_EQ(frames, 18);  // 0.02 per frame passes 0.35 on the 18th
    EXPECT_EQ(c->ThrowFlag, 3);
    // Release hands the part off: HaveFlag 0, HavePartsNo -999, Throw.State 2, and CharaNo still
    // names the thrower.
    EXPECT_EQ(c->HaveFlag, 0);
    EXPECT_EQ(c->HavePartsNo, -999);
    EXPECT_EQ(Parts[6].Throw.State, 2);
    // 1.5 matches Power 3 times the cosine of 60 degrees.
    EXPECT_NEAR(Parts[6].Throw.Speed_Z, 1.5f, 1e-4f);
    EXPECT_EQ(Parts[6].CharaNo, 1);
    while (c->ThrowFlag == 3 && frames < 100) {
        Frame();
        frames++;
    }
    EXPECT_EQ(c->ThrowFlag, 0);
    // The whole throw lasts about 46 frames, the same floor(0.9 / 0.02) + 1 as a one-shot of
    // period 1.0.
    EXPECT_NEAR(frames, 46, 1);
}

TEST_F(StepTest, CarriedPartWithoutHandsRidesAboveItsHolder) {
    // No UseModels here, so the holder has no model to carry the part in hand; it is placed 2
    // above the holder with x and z equal.
    _CHARA* c = &Chara[1][2];
    RestingPart(8, c->Pos)->State = 1;
    Parts[8].Team = 1;
    Parts[8].CharaNo = 2;
    c->HaveFlag = 1;
    c->HavePartsNo = 8;
    Frame();
    EXPECT_FLOAT_EQ(Parts[8].Pos.x, c->Pos.x);
    EXPECT_FLOAT_EQ(Parts[8].Pos.z, c->Pos.z);
    EXPECT_FLOAT_EQ(Parts[8].Pos.y, c->Pos.y + 2.0f);
}

// A falling part gains 0.05 of downward speed per step and moves by it; the landing tests see only
// where a fall ends, which any gravity reaches.
TEST_F(StepTest, FallingPartSpeedsUpByFiveHundredthsPerStep) {
    GameMode = 2;  // no controller; the world still steps
    WinTeam = 0;
    RestingPart(12, D3DXVECTOR3(10.0f, 20.0f, 10.0f))->State = 3;
    // Expected speed after each step; the height moves by the new speed: 20, 19.95, 19.85, 19.70.
    const float speed[] = {-0.05f, -0.10f, -0.15f};
    float y = 20.0f;
    for (float v : speed) {
        Frame();
        y += v;
        EXPECT_NEAR(Parts[12].Plus.y, v, 1e-5f);
        EXPECT_NEAR(Parts[12].Pos.y, y, 1e-4f);
    }
    // Still falling (State 3) after three steps.
    EXPECT_EQ(Parts[12].State, 3);
}

TEST_F(StepTest, BaseDropsAndLandsOnThe28thFrameAfterPlacing) {
    GameMode = 2;  // no controller; the world still steps
    WinTeam = 1;
    // One slot whose offset from the base is (0, 1, 7).
    Object[0].PartsNum = 1;
    Object[0].Parts[0].Pos = D3DXVECTOR3(0, 1, 7);
    _CHARA* c = &Chara[0][1];
    c->Pos.y = 0.0f;
    SetBase(c, 0);
    D3DXVECTOR3 at = c->Pos;
    for (int f = 1; f <= 28; f++) {
        Frame();  // the first is the frame it was placed in
        EXPECT_EQ(Object[0].BaseState, 2) << f;
    }
    // On frame 29 the base lands: BaseState 1 at height 1.5, shaking and drawn.
    Frame();
    EXPECT_EQ(Object[0].BaseState, 1);
    EXPECT_FLOAT_EQ(Object[0].BasePos.y, 1.5f);
    EXPECT_TRUE(Object[0].ShakeFlag);
    EXPECT_TRUE(Object[0].DrawFlag);
    // The slot follows the base: x at the placing position, y 1.5 + 1 = 2.5, and its sphere's z at
    // at.z + 7.
    EXPECT_FLOAT_EQ(Object[0].Parts[0].Pos.x, at.x);
    EXPECT_FLOAT_EQ(Object[0].Parts[0].Pos.y, 2.5f);
    EXPECT_FLOAT_EQ(Object[0].Parts[0].Sphere.Pos.z, at.z + 7.0f);
}

TEST_F(StepTest, DecisionTable) {
    // Open slots per side and the expected WinTeam: a side with none left wins at once, and with
    // none on both sides WinTeam is 2.
    struct Case {
        int slots0, slots1, win;
    } cases[] = {{0, 0, 2}, {0, 1, 0}, {1, 0, 1}};
    for (const Case& k : cases) {
        ResetMatchState();
        // The decision is taken even during the count-down, in the first frame.
        GameMode = 0;
        Object[0].PartsNum = k.slots0;
        Object[1].PartsNum = k.slots1;
        Frame();
        EXPECT_EQ(GameMode, 2);
        EXPECT_EQ(WinTeam, k.win);
        // Every character switches to motion 7 when the match is decided.
        for (int s = 0; s < 2; s++)
            for (int m = 0; m < 3; m++) EXPECT_EQ(Chara[s][m].MotionNo, 7);
    }
}

// Once decided, the winner stays the winner even when the other blueprint completes later.
TEST_F(StepTest, DecidedWinnerStays) {
    // Side 0 has no slots and side 1 one open slot, so side 0 wins in the first frame.
    Object[0].PartsNum = 0;
    Object[1].PartsNum = 1;
    Frame();
    EXPECT_EQ(WinTeam, 0);
    for (int f = 0; f < 10; f++) Frame();
    // Filling side 1's slot with part 5 afterwards leaves WinTeam at 0.
    Object[1].SetParts[0].SetFlag = true;
    Object[1].SetParts[0].PartsNo = 5;
    Frame();
    EXPECT_EQ(GameMode, 2);
    EXPECT_EQ(WinTeam, 0);
}

TEST_F(StepTest, DecisionEndsThePauseAtOnce) {
    GameMode = 3;
    // Side 1 empty while paused: the decision replaces the pause in the same frame.
    Object[1].PartsNum = 0;
    Frame();
    EXPECT_EQ(GameMode, 2);
    EXPECT_EQ(WinTeam, 1);
}

TEST_F(StepTest, CompletedSkillBlueprintSinksWithItsParts) {
    GameMode = 3;  // also while paused
    // Skill 0 in mode 2 with its only slot filled by part 11 in State 4.
    Skill[0].Mode = 2;
    Skill[0].Object.PartsNum = 1;
    Skill[0].Object.Parts[0].Pos = D3DXVECTOR3(0, 0, 0);
    Skill[0].Object.SetParts[0].PartsNo = 11;
    Skill[0].Object.SetParts[0].SetFlag = true;
    Parts[11].State = 4;
    Parts[11].Pos = D3DXVECTOR3(0, 0, 0);
    // One frame marks the part with SkillState 2 and lowers the slot by 0.04.
    Frame();
    EXPECT_EQ(Parts[11].SkillState, 2);
    EXPECT_NEAR(Skill[0].Object.Parts[0].Pos.y, -0.04f, 1e-6f);
    // At 0.04 per frame, 601 frames would reach -24.04, but both part and slot end at -20.
    for (int f = 0; f < 600; f++) Frame();
    EXPECT_FLOAT_EQ(Parts[11].Pos.y, -20.0f);
    EXPECT_FLOAT_EQ(Skill[0].Object.Parts[0].Pos.y, -20.0f);
}

TEST_F(StepTest, DashSmokeEveryFifthStep) {
    GameMode = 2;
    WinTeam = 0;
    _CHARA* c = &Chara[0][2];
    // SmokeWait -7 lets the first puff come out on frame 1.
    c->SmokeWait = -7;
    std::vector<int> emitted;
    for (int f = 1; f <= 20; f++) {
        // DashFlag is set before every frame so the dash lasts all 20.
        c->DashFlag = 1;
        int before = 0;
        for (auto& p : c->Smoke) before += p.LiveFlag;
        Frame();
        int after = 0;
        for (auto& p : c->Smoke) after += p.LiveFlag;
        if (after > before) emitted.push_back(f);
    }
    // A puff every fifth frame from the first: 1, 6, 11, 16.
    EXPECT_EQ(emitted, (std::vector<int>{1, 6, 11, 16}));
    // Smoke[0], the puff of frame 1, ends at alpha 155 and at size 1 shrunk by 0.99 twenty times.
    EXPECT_EQ(c->Smoke[0].Alpha, 250 - 5 * 19);
    float size = 1.0f;
    for (int f = 0; f < 20; f++) size *= 0.99f;
    EXPECT_FLOAT_EQ(c->Smoke[0].Size, size);
}

// Every step each live puff shrinks to 0.99 of its size, loses 5 alpha, drifts and spins; it is
// freed once its alpha drops below 0. Free puffs are left alone.
TEST_F(StepTest, SmokePuffShrinksFadesAndDriftsPerStep) {
    GameMode = 2;
    WinTeam = 0;
    _CHARA* c = &Chara[0][2];
    _SMOKE* mid = &c->Smoke[0];
    // A live puff halfway through its fade.
    mid->LiveFlag = 1;
    mid->Size = 0.5f;
    mid->Alpha = 100;
    mid->Pos = D3DXVECTOR3(1.0f, 2.0f, 3.0f);
    mid->Plus = D3DXVECTOR3(0.004f, 0.02f, 0.0f);
    mid->Degree_Z = 10.0f;
    mid->Degree_Z_Plus = -0.5f;
    // Alpha 5: one step brings it to 0, still live, the next to -5, which frees it.
    _SMOKE* last = &c->Smoke[1];
    last->LiveFlag = 1;
    last->Size = 1.0f;
    last->Alpha = 5;
    // Not live, so its size and alpha must stay as set.
    _SMOKE* idle = &c->Smoke[2];
    idle->Size = 0.5f;
    idle->Alpha = 100;

    Frame();
    // Worked: 0.5 × 0.99 = 0.495, alpha 100 − 5 = 95, Pos moves by Plus and Degree_Z by -0.5.
    EXPECT_FLOAT_EQ(mid->Size, 0.495f);
    EXPECT_EQ(mid->Alpha, 95);
    EXPECT_NEAR(mid->Pos.x, 1.004f, 1e-6f);
    EXPECT_NEAR(mid->Pos.y, 2.02f, 1e-6f);
    EXPECT_FLOAT_EQ(mid->Degree_Z, 9.5f);
    EXPECT_EQ(last->Alpha, 0);
    EXPECT_EQ(last->LiveFlag, 1) << "alpha 0 is still live";
    EXPECT_FLOAT_EQ(last->Size, 0.99f);

    Frame();
    // Second step: 0.495 × 0.99 = 0.49005, alpha 90, Degree_Z 9.0.
    EXPECT_FLOAT_EQ(mid->Size, 0.49005f);
    EXPECT_EQ(mid->Alpha, 90);
    EXPECT_FLOAT_EQ(mid->Degree_Z, 9.0f);
    EXPECT_EQ(last->Alpha, -5);
    EXPECT_EQ(last->LiveFlag, 0);
    EXPECT_EQ(idle->LiveFlag, 0);
    EXPECT_EQ(idle->Size, 0.5f);
    EXPECT_EQ(idle->Alpha, 100);
}

TEST_F(StepTest, TumbleAndDizzyAngles) {
    GameMode = 2;
    WinTeam = 0;
    _CHARA* c = &Chara[0][2];
    c->Flag = 1;
    c->Pos.y = 1000.0f;  // high up: it stays in the air for these steps
    for (int f = 0; f < 10; f++) Frame();
    // After ten steps with Flag 1 each angle reads 30 and the blow motion plays.
    EXPECT_EQ(c->Degree_X, 30);
    EXPECT_EQ(c->Degree_Y, 30);
    EXPECT_EQ(c->Degree_Z, 30);
    EXPECT_EQ(c->MotionNo, c->MotionBlow);
    // Dizzy: X and Z jump to -90 while Y keeps its 30.
    c->Flag = 2;
    Frame();
    EXPECT_EQ(c->Degree_X, -90);
    EXPECT_EQ(c->Degree_Z, -90);
    EXPECT_EQ(c->Degree_Y, 30);
}

}  // namespace
