// Keyboard controller: the key table, its latches and wraps, skill-target mode, and the
// combinations that must never freeze a side.
#include "tests/control/fixture.h"

#include <cmath>

#include "match/match.h"

namespace {

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override { ResetMatchState(); }
    void TearDown() override { TestReleaseAllKeys(); }
    // The character aiming with part `no` raised; returns the part's throw record.
    _THROW* Aiming(int no) {
        RestingPart(no, c->Pos);
        Parts[no].State = 1;
        c->HavePartsNo = no;
        c->HaveFlag = 2;
        Parts[no].Throw.State = 1;
        return &Parts[no].Throw;
    }
    _CHARA* c = &Chara[0][0];
};

TEST_F(KeyboardTest, WrapTable) {
    struct Case {
        int key;
        bool camera;
        int from;
        int to;
    } cases[] = {
        {VK_LEFT, false, 2, 358}, {VK_RIGHT, false, 358, 2}, {VK_RIGHT, false, 356, 360}, {VK_RIGHT, false, 360, 4},
        {'Q', true, 0, 359},      {'Q', true, 1, 359},       {'E', true, 358, 0},       {'E', true, 359, 0},
        {'E', true, 100, 102},  // E's wraps alone give 0 for any step from 2 to 3
    };
    for (const Case& k : cases) {
        if (k.camera)
            Camera[0].Degree_Y = k.from;
        else
            c->Degree_Y = k.from;
        KeyCall(0, {k.key});
        EXPECT_EQ(k.camera ? Camera[0].Degree_Y : c->Degree_Y, k.to) << "key " << k.key << " from " << k.from;
    }
}

TEST_F(KeyboardTest, WalkAndDashSteps) {
    c->Degree_Y = 90;
    KeyCall(0, {VK_UP});
    EXPECT_NEAR(c->Plus.x, 0.3f, 1e-5f);
    EXPECT_NEAR(c->Plus.z, 0.0f, 1e-5f);
    EXPECT_EQ(c->MotionNo, c->MotionWalk);
    EXPECT_FLOAT_EQ(c->StaminaGaze, 120.0f - 0.3f);
    EXPECT_EQ(c->DashFlag, 0);

    c->Degree_Y = 0;
    KeyCall(0, {VK_UP, VK_CONTROL});
    EXPECT_NEAR(c->Plus.z, 0.6f, 1e-5f);
    EXPECT_EQ(c->DashFlag, 1);
    EXPECT_EQ(c->MotionNo, c->MotionDash);
    EXPECT_FLOAT_EQ(c->StaminaGaze, 120.0f - 0.6f);  // dashing costs no more on the keyboard

    // Ctrl alone dashes in place; without Ctrl the flag drops again.
    c->Plus = D3DXVECTOR3(0, 0, 0);
    KeyCall(0, {VK_CONTROL});
    EXPECT_EQ(c->DashFlag, 1);
    EXPECT_EQ(c->Plus.z, 0.0f);
    KeyCall(0, {});
    EXPECT_EQ(c->DashFlag, 0);
}

TEST_F(KeyboardTest, CarryingWalkUsesCarryMotionAndMayDash) {
    RestingPart(5, c->Pos);
    c->HaveFlag = 1;
    c->HavePartsNo = 5;
    Parts[5].State = 1;
    KeyCall(0, {VK_UP, VK_CONTROL});
    EXPECT_NEAR(c->Plus.z, 0.6f, 1e-5f);
    EXPECT_EQ(c->MotionNo, c->MotionHaveWalk);
}

TEST_F(KeyboardTest, BaseOncePerPressAndOnlyWithoutBase) {
    TestSetKey('C', true);
    KeyInput(c, nullptr, &Camera[0], 0);
    EXPECT_EQ(Object[0].BaseState, 2);
    float placed = Object[0].BasePos.y;
    EXPECT_FLOAT_EQ(placed, c->Pos.y + 30.0f);
    c->Pos.y = 5.0f;
    Object[0].BaseState = 0;  // even with the base gone, a held C does not act again
    KeyInput(c, nullptr, &Camera[0], 0);
    EXPECT_EQ(Object[0].BaseState, 0);
    TestSetKey('C', false);
    KeyInput(c, nullptr, &Camera[0], 0);
    Object[0].BaseState = 2;  // dropping: a new press does nothing
    KeyCall(0, {'C'});
    EXPECT_FLOAT_EQ(Object[0].BasePos.y, placed);
}

TEST_F(KeyboardTest, AimingKeys) {
    _THROW* t = Aiming(7);

    t->Degree = 359.95f;
    KeyCall(0, {'A'});
    EXPECT_EQ(t->Degree, 0.0f);
    EXPECT_EQ(c->AttackFlag, 0);
    t->Degree = 0.05f;
    KeyCall(0, {'Z'});
    EXPECT_EQ(t->Degree, 360.0f);

    t->Power = 3.0f;
    KeyCall(0, {'S'});
    EXPECT_FLOAT_EQ(t->Power, 3.01f);
    EXPECT_EQ(c->Plus.y, 0.0f);  // no jump while aiming
    KeyCall(0, {'X'});
    EXPECT_FLOAT_EQ(t->Power, 3.0f);

    // S still held from a jump before the raise: no power until released and pressed again.
    KeyPush[0].JumpPush = 1;
    TestSetKey('S', true);
    KeyInput(c, nullptr, &Camera[0], 0);
    EXPECT_FLOAT_EQ(t->Power, 3.0f);
    TestSetKey('S', false);
    KeyInput(c, nullptr, &Camera[0], 0);
    KeyCall(0, {'S'});
    EXPECT_FLOAT_EQ(t->Power, 3.01f);

    // No walking, turning of the base, or character switch while aiming.
    KeyCall(0, {VK_UP, 'W', 'C'});
    EXPECT_EQ(c->Plus.z, 0.0f);
    EXPECT_EQ(TurnCnt[0], 0);
    EXPECT_EQ(Object[0].BaseState, 0);
}

// A and Z step the elevation 0.1 in every frame they are held, from an ordinary elevation too
// (at the wraps a wrong step gives the same result).
TEST_F(KeyboardTest, AimKeysStepTheElevationEveryHeldFrame) {
    _THROW* t = Aiming(7);
    struct Case {
        int key;
        int frames;
        float to;
    } cases[] = {{'A', 1, 60.1f}, {'A', 3, 60.3f}, {'Z', 1, 59.9f}, {'Z', 3, 59.7f}};
    for (const Case& k : cases) {
        t->Degree = 60.0f;
        TestSetKey(k.key, true);
        for (int f = 0; f < k.frames; f++) KeyInput(c, nullptr, &Camera[0], 0);
        TestSetKey(k.key, false);
        EXPECT_NEAR(t->Degree, k.to, 1e-4f) << "key " << (char)k.key << " held " << k.frames << " frames";
    }
    EXPECT_EQ(c->AttackFlag, 0);
}

// S jumps 1.0 once per press, also in the air.
TEST_F(KeyboardTest, JumpOncePerPressAlsoInTheAir) {
    TestSetKey('S', true);
    KeyInput(c, nullptr, &Camera[0], 0);
    EXPECT_FLOAT_EQ(c->Plus.y, 1.0f);
    KeyInput(c, nullptr, &Camera[0], 0);  // held: latched
    EXPECT_FLOAT_EQ(c->Plus.y, 1.0f);
    TestSetKey('S', false);
    KeyInput(c, nullptr, &Camera[0], 0);
    c->Plus.y = -0.3f;
    KeyCall(0, {'S'});
    EXPECT_FLOAT_EQ(c->Plus.y, 0.7f);
}

TEST_F(KeyboardTest, RaiseThenRequestThrow) {
    RestingPart(3, c->Pos);
    Parts[3].State = 1;
    c->HavePartsNo = 3;
    c->HaveFlag = 1;
    TestSetKey('T', true);
    KeyInput(c, nullptr, &Camera[0], 0);
    EXPECT_EQ(c->HaveFlag, 2);
    EXPECT_EQ(c->ThrowFlag, 1);
    EXPECT_EQ(Parts[3].Throw.State, 1);
    KeyInput(c, nullptr, &Camera[0], 0);  // held: latched
    EXPECT_EQ(c->ThrowFlag, 1);
    TestSetKey('T', false);
    KeyInput(c, nullptr, &Camera[0], 0);
    KeyCall(0, {'T'});
    EXPECT_EQ(c->ThrowFlag, 2);
    EXPECT_EQ(KeyPush[0].ThrowPush, 0);  // the request leaves the latch clear
}

TEST_F(KeyboardTest, TabPausesOncePerPressAndTheRestOfTheCallRuns) {
    TestSetKey(VK_TAB, true);
    TestSetKey(VK_UP, true);
    KeyInput(c, nullptr, &Camera[0], 0);
    EXPECT_EQ(GameMode, 3);
    EXPECT_NEAR(c->Plus.z, 0.3f, 1e-5f);
    GameMode = 1;
    KeyInput(c, nullptr, &Camera[0], 0);
    EXPECT_EQ(GameMode, 1);
}

TEST_F(KeyboardTest, ChangeWrapsAndDownTurnsCameraBehindOnlyWithoutQE) {
    TurnCnt[0] = 2;
    KeyCall(0, {'W'});
    EXPECT_EQ(TurnCnt[0], 0);

    c->Degree_Y = 123;
    Camera[0].Degree_Y = 10;
    TestSetKey(VK_DOWN, true);
    TestSetKey('Q', true);
    KeyInput(c, nullptr, &Camera[0], 0);
    EXPECT_EQ(Camera[0].Degree_Y, 8);
    EXPECT_EQ(KeyPush[0].CameraBackPush, 0);
    TestSetKey('Q', false);
    KeyInput(c, nullptr, &Camera[0], 0);
    EXPECT_EQ(Camera[0].Degree_Y, 123);
}

TEST_F(KeyboardTest, SkillTargetMode) {
    Skill[0].Mode = 2;
    Skill[0].TargetTeam = 0;
    int expect[] = {1, 2, 0, 1};
    for (int e : expect) {
        KeyCall(0, {'Z'});
        EXPECT_EQ(Skill[0].TargetNo, e);
        KeyCall(0, {});
    }
    // Tab and Up do nothing here.
    KeyCall(0, {VK_TAB, VK_UP});
    EXPECT_EQ(GameMode, 1);
    EXPECT_EQ(c->Plus.z, 0.0f);
    // Z and Enter together: step first, then confirm the new target.
    KeyCall(0, {'Z', VK_RETURN});
    EXPECT_EQ(Skill[0].Mode, 0);
    EXPECT_EQ(Chara[0][2].AuraFlag, 1);
    EXPECT_FLOAT_EQ(Chara[0][2].StaminaMinus, 0.3f);
}

// Attack and take in one call, or take and raise in one call, used to leave a one-shot motion
// that never ends (and with it a side that is never driven again).
TEST_F(KeyboardTest, AttackAndTakeInOneCallDoNotBothStart) {
    RestingPart(4, c->Pos);
    c->TouchPartsNo = 4;
    KeyCall(0, {'A', 'D'});
    EXPECT_EQ(c->AttackFlag, 1);
    EXPECT_EQ(c->HaveFlag, 0);
    EXPECT_EQ(Parts[4].State, 2);
}

TEST_F(KeyboardTest, TakeAndRaiseInOneCallOnlyTakes) {
    RestingPart(4, c->Pos);
    c->TouchPartsNo = 4;
    KeyCall(0, {'D', 'T'});
    EXPECT_EQ(c->HaveFlag, 1);
    EXPECT_EQ(c->TakeFlag, 1);
    EXPECT_EQ(c->ThrowFlag, 0);
    EXPECT_EQ(Parts[4].Throw.State, 0);
}

TEST_F(KeyboardTest, TakeThenPutDown) {
    RestingPart(4, c->Pos);
    c->TouchPartsNo = 4;
    KeyCall(0, {'D'});
    EXPECT_EQ(c->HaveFlag, 1);
    EXPECT_EQ(Parts[4].State, 1);
    c->TakeFlag = 0;
    KeyCall(0, {});
    KeyCall(0, {'D'});
    EXPECT_EQ(c->HaveFlag, 0);
    EXPECT_EQ(Parts[4].State, 3);
}

TEST_F(KeyboardTest, AttackRewindsNothingWithoutModelAndScattersDebris) {
    RockNum = 17;
    KeyCall(0, {'A'});
    EXPECT_EQ(c->AttackFlag, 1);
    EXPECT_EQ(RockNum, 0);
    for (int i = 0; i < ROCK_MAX; i++) {
        float len = D3DXVec3Length(&Rock[i].Pos);
        EXPECT_TRUE(len == 0.0f || fabsf(len - 5.0f) < 1e-4f);
        EXPECT_FLOAT_EQ(Rock[i].Plus.x, Rock[i].Pos.x / 20.0f);
    }
}

}  // namespace
