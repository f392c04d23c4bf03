// Game-pad controller: sticks and headings, buttons and latches, skill-target mode, a pad that
// cannot be acquired, and the combinations that must never freeze a side.
#include "tests/control/fixture.h"

#include <cmath>

#include "match/match.h"
#include "tools/playscript/runner.h"

namespace {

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

// A pad without a twelfth button confirms with a fresh press of its take button.
TEST_F(PadTest, SkillTargetConfirmedWithTakeButton) {
    Skill[0].Mode = 2;
    Skill[0].TargetTeam = 0;
    KeyPush[0].TakePush = 1;  // take button still held from before: not a fresh press
    Call(0, 0, {1});
    EXPECT_EQ(Skill[0].Mode, 2);
    Call(0, 0);
    Call(0, 0, {1});
    EXPECT_EQ(Skill[0].Mode, 0);
    EXPECT_EQ(Chara[0][0].AuraFlag, 1);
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

}  // namespace
