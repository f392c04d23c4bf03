// Seeded scenarios stepped in the order of the match step, with the state checked after every
// step and a watchdog against steps that never end.
#include <gtest/gtest.h>

#include "common/invariants.h"
#include "compat/testing/testing.h"
#include "harness.h"
#include "workdir.h"

namespace {

class Scenario : public ::testing::Test {
protected:
    void SetUp() override {
        harness::InstallWorld();
        const harness::Slot side0[3] = {{0, 0, 0, 0}, {1, 2, 0, 0}, {2, -2, 0, 0}};
        const harness::Slot side1[1] = {{0, 0, 0, 0}};
        const harness::Slot skill[1] = {{1, 0, 0, 3}};
        harness::WriteBlueprint(ScratchDir::Object("TEST_OBJECT04.txt"), side0, 3);
        harness::WriteBlueprint(ScratchDir::Object("TEST_OBJECT02.txt"), skill, 1);
        harness::WriteBlueprint(ScratchDir::Object("TEST_OBJECT01.txt"), skill, 1);
        (void)side1;
        TestClearMessageBoxes();
    }
    void TearDown() override {
        MatchSeedFromClock();
        harness::RemoveWorld();
        TestResetWindowLayer();
    }
    // Steps the world n times, checking the state after each step; returns the last decision.
    int Run(int n, bool play = true) {
        int decision = -1;
        for (int i = 0; i < n; i++) {
            decision = harness::WorldStep(play);
            std::string broken = CheckMatchInvariants();
            EXPECT_EQ(broken, "") << "after step " << i;
            if (!broken.empty()) break;
        }
        return decision;
    }
    // Clears the field around the origin: every part rests far away underground.
    void ClearField() {
        for (int i = 0; i < PARTS_MAX; i++) {
            Parts[i].UpParts = Parts[i].DownParts = nullptr;
            harness::Place(i, D3DXVECTOR3(-45.0f + 1.4f * i, -50.0f, -45.0f), 2);
        }
        for (int s = 0; s < 2; s++)
            for (int e = 0; e < Object[s].PartsNum; e++) Object[s].SetParts[e] = {-999, false};
    }
    void Drop(int i, D3DXVECTOR3 at) {
        harness::Place(i, at, 3);
        Parts[i].Plus = D3DXVECTOR3(0, 0, 0);
        Parts[i].Degree_X = Parts[i].Degree_Y = Parts[i].Degree_Z = 0;
        harness::PartMatrix(&Parts[i], at);
    }
    ScratchDir dir_;
};

TEST_F(Scenario, OpeningRainSettles) {
    harness::Watchdog watchdog(60);
    for (unsigned seed : {1u, 2u, 3u}) {
        MatchSeedForTesting(seed);
        Initialize();
        Run(600, false);
        int resting = 0;
        for (int i = 0; i < PARTS_MAX; i++) {
            EXPECT_TRUE(Parts[i].State == 2 || Parts[i].State == 3) << i;
            if (Parts[i].State == 2) resting++;
            if (Parts[i].DownParts != nullptr) {
                EXPECT_EQ(Parts[i].Pos.x, Parts[i].DownParts->Pos.x);
                EXPECT_NEAR(Parts[i].Pos.y - Parts[i].DownParts->Pos.y, 2.2f, 1e-4f);
            }
        }
        EXPECT_GT(resting, 48) << "seed " << seed;
        // Parts still falling after the rain hover on an occupied part and stay put.
        D3DXVECTOR3 before[PARTS_MAX];
        for (int i = 0; i < PARTS_MAX; i++) before[i] = Parts[i].Pos;
        Run(60, false);
        for (int i = 0; i < PARTS_MAX; i++) EXPECT_EQ(Parts[i].Pos, before[i]) << "part " << i;
        EXPECT_EQ(Chara[0][0].Flag, 0);
        EXPECT_LT(Chara[0][0].Pos.y, 10.0f);
        for (int s = 0; s < 2; s++)
            for (int m = 0; m < 3; m++) EXPECT_EQ(Chara[s][m].StaminaGaze, 120.0f);
        EXPECT_EQ(TurnCnt[0] + TurnCnt[1], 0);
    }
}

TEST_F(Scenario, BaseLandsOnItsTwentyNinthStepAndTakesParts) {
    harness::Watchdog watchdog(60);
    MatchSeedForTesting(4);
    Initialize();
    Run(300, false);
    ClearField();
    harness::Place(20, D3DXVECTOR3(3, 1, 3), 2);   // resting where the base comes down
    harness::Place(21, D3DXVECTOR3(3, 3.2f, 3), 2);
    harness::Dock(20, 21);
    harness::Place(22, D3DXVECTOR3(30, 1, 30), 2);  // resting elsewhere
    _CHARA* c = &Chara[0][0];
    c->Pos = c->Sphere.Pos = D3DXVECTOR3(0, 0, 0);
    c->Plus = D3DXVECTOR3(0, 0, 0);
    Chara[1][1].Pos = Chara[1][1].Sphere.Pos = D3DXVECTOR3(-4, 0, 2);  // also under the base
    Run(2);

    SetBase(c, 0);
    int landedOn = 0;
    for (int step = 1; step <= 40 && landedOn == 0; step++) {
        // Before the landing a box passing the future slot is not fitted.
        if (step == 10) {
            Drop(30, D3DXVECTOR3(0, 1.2f, 0));
            Parts[30].Type = 0;
        }
        // On the landing step one of the characters under the base is already rising, as after
        // a jump: the base's bump adds to its upward speed.
        if (step == 29) Chara[1][1].Plus.y = 0.5f;
        Run(1);
        if (Object[0].BaseState == 1) landedOn = step;
        if (landedOn == 0) {
            EXPECT_NE(Parts[30].State, 4);
        }
    }
    EXPECT_EQ(landedOn, 29);
    EXPECT_EQ(Object[0].BasePos.y, 1.5f);
    EXPECT_TRUE(Object[0].ShakeFlag);
    EXPECT_TRUE(Object[0].DrawFlag);
    EXPECT_EQ(Object[0].Parts[1].Pos, D3DXVECTOR3(2, 1.5f, 0));
    // The column under the base was knocked loose part by part; the part elsewhere was not.
    EXPECT_EQ(Parts[20].State, 3);
    EXPECT_EQ(Parts[21].State, 3);
    EXPECT_EQ(Parts[20].UpParts, nullptr);
    EXPECT_EQ(Parts[22].State, 2);
    EXPECT_GT(Chara[1][1].Pos.y, 0.5f);
    EXPECT_NEAR(Chara[1][1].Plus.y, 0.5f + 1.0f - 0.08f, 1e-5f);  // bumped 1.0 more, less one step of gravity
    EXPECT_NEAR(c->Plus.y, 1.0f - 0.08f, 1e-5f);                    // from standing: 1.0 up, less gravity

    // Wrong kind at slot 0 is not fitted; the right kinds just above each slot are.
    ClearField();
    Run(1);
    Drop(40, Object[0].Parts[0].Pos + D3DXVECTOR3(0, 0.4f, 0));
    Parts[40].Type = 2;
    Run(1);
    EXPECT_EQ(Parts[40].State, 3);
    ClearField();
    int decision = -1;
    for (int e = 0; e < 3; e++) {
        EXPECT_EQ(decision, -1);
        Drop(41 + e, Object[0].Parts[e].Pos + D3DXVECTOR3(0, 0.4f, 0));
        Parts[41 + e].Type = Object[0].Parts[e].Type;
        decision = Run(1);
        EXPECT_EQ(Parts[41 + e].State, 4) << e;
        EXPECT_EQ(Parts[41 + e].Pos, Object[0].Parts[e].Pos);
    }
    EXPECT_EQ(decision, 0);
    EXPECT_TRUE(JudgeObject(&Object[0]));
}

TEST_F(Scenario, CarryStackPutDownAndThrow) {
    harness::Watchdog watchdog(60);
    MatchSeedForTesting(6);
    Initialize();
    Run(300, false);
    ClearField();
    // Build the column A-B-C by dropping parts on the same spot.
    const int A = 10, B = 11, C = 12;
    Drop(A, D3DXVECTOR3(-10, 1.5f, -10));
    Run(20);
    Drop(B, D3DXVECTOR3(-10, 5, -10));
    Run(40);
    Drop(C, D3DXVECTOR3(-10, 8, -10));
    Run(40);
    ASSERT_EQ(Parts[A].UpParts, &Parts[B]);
    ASSERT_EQ(Parts[B].UpParts, &Parts[C]);
    EXPECT_NEAR(Parts[C].Pos.y, 5.4f, 1e-4f);

    // Take the middle part: the top falls and docks on the bottom again.
    _CHARA* c = &Chara[0][0];
    c->Pos = c->Sphere.Pos = D3DXVECTOR3(-10, 0, -13);
    c->TouchPartsNo = B;
    ASSERT_TRUE(TakeParts(c, 0));
    c->TakeFlag = 0;
    EXPECT_EQ(Parts[C].State, 3);
    Run(20);
    EXPECT_EQ(Parts[A].UpParts, &Parts[C]);
    EXPECT_NEAR(Parts[C].Pos.y, 3.2f, 1e-4f);

    // Put it down facing +x in a clear spot; it lands ahead.
    c->Pos = c->Sphere.Pos = D3DXVECTOR3(20, 0, 20);
    c->Degree_Y = 90;
    Run(1);
    PutParts(c);
    Run(30);
    EXPECT_EQ(Parts[B].State, 2);
    EXPECT_GT(Parts[B].Pos.x, 24.0f);

    // Take it again and throw it from the hands along +z.
    c->Pos = c->Sphere.Pos = D3DXVECTOR3(Parts[B].Pos.x, 0, Parts[B].Pos.z - 3);
    c->TouchPartsNo = B;
    ASSERT_TRUE(TakeParts(c, 0));
    c->TakeFlag = 0;
    Run(1);
    c->HaveFlag = 0;
    c->HavePartsNo = -999;
    _PARTS* p = &Parts[B];
    p->State = 3;
    p->CharaNo = TurnCnt[0];
    p->Throw.Speed_Z = (float)(p->Throw.Power * cos(p->Throw.Degree * 3.1415926 / 180.0));
    p->Throw.Speed_Y = (float)(p->Throw.Power * sin(p->Throw.Degree * 3.1415926 / 180.0));
    D3DXMatrixRotationY(&p->Throw.RotMatrix, 0.0f);
    p->Throw.State = 2;
    float z = p->Pos.z;
    for (int i = 0; i < 20; i++) {
        Run(1);
        EXPECT_NEAR(p->Pos.z - z, 0.3f, 1e-4f);
        z = p->Pos.z;
    }
    Run(60);
    EXPECT_EQ(p->State, 2);
    EXPECT_EQ(p->Throw.State, 0);
}

TEST_F(Scenario, FittedPartLeavesItsCarrierForGood) {
    harness::Watchdog watchdog(60);
    MatchSeedForTesting(7);
    Initialize();
    Run(200, false);
    ClearField();
    // Side 1's base lands at the origin with one box slot.
    Object[1].PartsNum = 1;
    Object[1].Parts[0].Type = 0;
    Object[1].Parts[0].Pos = D3DXVECTOR3(0, 2.2f, -3);
    Object[1].Parts[0].Sphere.Radius = sqrtf(3.0f);
    Object[1].SetParts[0] = {-999, false};
    SetBase(&Chara[1][0], 1);
    Object[1].BasePos = D3DXVECTOR3(0, 1.5f, 0);
    Object[1].BaseGoal_Y = 1.0f;
    Run(1);
    ASSERT_EQ(Object[1].BaseState, 1);
    // L falls onto the base carrying U, a box, whose way down passes the box slot.
    const int L = 3, U = 4;
    Drop(L, D3DXVECTOR3(0, 8.0f, -3));
    Parts[L].Type = 1;
    Drop(U, D3DXVECTOR3(0, 10.2f, -3));
    Parts[U].Type = 0;
    harness::Dock(L, U);
    for (int i = 0; i < 60 && Parts[U].State != 4; i++) Run(1);
    ASSERT_EQ(Parts[U].State, 4);
    D3DXVECTOR3 fitted = Parts[U].Pos;
    EXPECT_EQ(Parts[L].UpParts, nullptr);
    EXPECT_EQ(Parts[U].MyNo, U);
    Run(30);
    EXPECT_EQ(Parts[U].Pos, fitted);
    Chara[0][0].TouchPartsNo = L;
    Chara[0][0].Pos = Chara[0][0].Sphere.Pos = Parts[L].Pos;
    TakeParts(&Chara[0][0], 0);
    EXPECT_EQ(Parts[U].State, 4);
    EXPECT_TRUE(Object[1].SetParts[0].SetFlag);
    Run(100);
}

TEST_F(Scenario, HitDizzinessAndHandOver) {
    harness::Watchdog watchdog(60);
    MatchSeedForTesting(9);
    Initialize();
    Run(300, false);
    ClearField();
    _CHARA* a = &Chara[1][0];
    _CHARA* v = &Chara[0][0];
    a->Pos = a->Sphere.Pos = D3DXVECTOR3(0, 0, -20);
    v->Pos = v->Sphere.Pos = D3DXVECTOR3(0, 0, -18.5f);
    v->HaveFlag = 2;
    v->ThrowFlag = 1;
    v->HavePartsNo = 50;
    Parts[50].State = 1;
    Parts[50].Team = 0;
    Parts[50].CharaNo = 0;
    Parts[50].Throw.State = 1;
    Attack(a, v);
    EXPECT_EQ(Parts[50].State, 3);
    int landed = 0;
    for (int step = 1; step <= 80 && landed == 0; step++) {
        Run(1);
        if (v->Flag == 2) landed = step;
    }
    EXPECT_TRUE(landed == 49 || landed == 50) << landed;
    Run(100, false);  // pause steps do not count
    EXPECT_EQ(v->Flag, 2);
    Run(300);
    EXPECT_EQ(v->Flag, 2);
    Run(1);
    EXPECT_EQ(v->Flag, 0);

    // Member 1 walks until its stamina runs out; control goes to member 2.
    TurnCnt[0] = 1;
    _CHARA* w = &Chara[0][1];
    w->DashFlag = 1;
    int handOver = 0;
    for (int step = 1; step <= 500 && handOver == 0; step++) {
        w->StaminaGaze -= w->StaminaMinus;
        w->Plus.x = 0.3f;
        Run(1);
        if (TurnCnt[0] != 1) handOver = step;
    }
    EXPECT_EQ(handOver, 400);
    EXPECT_EQ(TurnCnt[0], 2);
    EXPECT_EQ(w->DashFlag, 0);
    Run(60);
    EXPECT_LT(w->StaminaGaze, 120.0f);
    Run(1);
    EXPECT_EQ(w->StaminaGaze, 120.0f);
}

TEST_F(Scenario, RarePartStartsASkillThatCompletesAndSinks) {
    harness::Watchdog watchdog(60);
    MatchSeedForTesting(12);
    Initialize();
    Run(300, false);
    ClearField();
    int r = -1;
    for (int i = 0; i < PARTS_MAX && r < 0; i++)
        if (Parts[i].SkillFlag == 1) r = i;
    ASSERT_GE(r, 0);
    _CHARA* c = &Chara[0][0];
    c->Pos = c->Sphere.Pos = D3DXVECTOR3(10, 0, 10);
    c->TouchPartsNo = r;
    ASSERT_TRUE(TakeParts(c, 0));
    c->TakeFlag = 0;
    EXPECT_EQ(Parts[r].SkillState, 1);
    Run(1);
    PutParts(c);
    for (int i = 0; i < 40 && Skill[0].Mode == 0; i++) Run(1);
    ASSERT_EQ(Skill[0].Mode, 1);
    EXPECT_EQ(Parts[r].SkillState, 2);
    ASSERT_EQ(Skill[0].Object.PartsNum, 1);
    D3DXVECTOR3 slot = Skill[0].Object.Parts[0].Pos;
    EXPECT_EQ(slot.y, 1.0f);

    // Fill the skill slot with a pyramid dropped onto it.
    Drop(33, slot + D3DXVECTOR3(0, 0.3f, 0));
    Parts[33].Type = 1;
    Run(1);
    EXPECT_EQ(Parts[33].State, 4);
    EXPECT_EQ(Skill[0].Mode, 2);
    EXPECT_EQ(Skill[0].TargetTeam, 0);
    Run(100);
    EXPECT_EQ(Parts[33].SkillState, 2);
    EXPECT_NEAR(Parts[33].Pos.y, 1.0f - 99 * 0.04f, 1e-3f);  // sinking starts the step after the fit
    Run(600);
    EXPECT_EQ(Parts[33].Pos.y, -20.0f);
    EXPECT_EQ(Parts[r].Pos.y, -20.0f);

    // A second rare part landing while the side chooses its target brings a new blueprint.
    int r2 = (r + 7) % PARTS_MAX;
    Parts[r2].SkillFlag = 1;
    Drop(r2, D3DXVECTOR3(-10, 1.5f, 10));
    Parts[r2].SkillState = 1;
    Parts[r2].Team = 0;
    Run(10);
    EXPECT_EQ(Skill[0].Mode, 1);
    EXPECT_FALSE(Skill[0].Object.SetParts[0].SetFlag);
    // A third one landing now starts nothing and stays ready.
    int r3 = (r + 13) % PARTS_MAX;
    Parts[r3].SkillFlag = 1;
    Drop(r3, D3DXVECTOR3(20, 1.5f, -10));
    Parts[r3].SkillState = 1;
    Run(10);
    EXPECT_EQ(Parts[r3].State, 2);
    EXPECT_EQ(Parts[r3].SkillState, 1);

    // The next match starts without any of it.
    Initialize();
    EXPECT_EQ(Skill[0].Mode, 0);
    Run(100, false);
    for (int i = 0; i < PARTS_MAX; i++) EXPECT_NE(Parts[i].SkillState, 2);
}

}  // namespace

namespace {

// The same rain on the generated stage, part, base and character meshes and blueprints.
TEST(GeneratedData, OpeningRainSettlesOnEveryStage) {
    if (access("Data/Object/TEST_OBJECT04.txt", R_OK) != 0) GTEST_SKIP() << "no generated Data folder here";
    harness::Watchdog watchdog(120);
    TestClearMessageBoxes();
    static const char* const kParts[3] = {".\\Data\\Xfile\\BOX_YELLOEW_BIG.x", ".\\Data\\Xfile\\SIKAKUSUI_GREEN_BIG.x",
                                          ".\\Data\\Xfile\\SANKAKUCHU_BLUE_BIG.x"};
    static const char* const kStages[5] = {".\\Data\\Xfile\\Field2.x", ".\\Data\\Xfile\\Field3.x",
                                           ".\\Data\\Xfile\\Ground2.x", ".\\Data\\Xfile\\Ground2.x",
                                           ".\\Data\\Xfile\\Field5.x"};
    for (int k = 0; k < 3; k++) LoadMesh(&parts_x[k], kParts[k]);
    for (int g = 0; g < 5; g++) LoadMesh(&ground_x[g], kStages[g]);
    LoadMesh(&base_x[0], ".\\Data\\Xfile\\Base1p.x");
    LoadMesh(&base_x[1], ".\\Data\\Xfile\\Base2p.x");
    LoadMesh(&chara_x[0], ".\\Data\\Xfile\\chara1.x");
    LoadMesh(&chara_x[1], ".\\Data\\Xfile\\chara2.x");
    ASSERT_TRUE(TestMessageBoxes().empty());
    for (int g = 0; g < 5; g++) {
        GroundNo = (uint8_t)g;
        MatchSeedForTesting(20 + g);
        Initialize();
        ASSERT_GT(Object[0].PartsNum, 0);
        for (int i = 0; i < 600; i++) {
            harness::WorldStep(false);
            std::string broken = CheckMatchInvariants();
            ASSERT_EQ(broken, "") << "stage " << g << " step " << i;
        }
        int settled = 0;
        for (int i = 0; i < PARTS_MAX; i++) settled += Parts[i].State == 2;
        EXPECT_GT(settled, 48) << "stage " << g;
        EXPECT_EQ(Chara[0][0].Flag, 0);
        EXPECT_LT(Chara[0][0].Pos.y, 10.0f) << "stage " << g;
    }
    GroundNo = 0;
    MatchSeedFromClock();
    harness::RemoveWorld();
}

}  // namespace
