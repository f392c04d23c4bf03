// Character actions, column operations, throw flight and stamina hand-over.
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/invariants.h"
#include "harness.h"

namespace {

// Every test works on shared record tables (Parts, Chara, Object, Damage, TurnCnt) changed in
// place, so each test and each table-driven case starts from harness::ResetRecords.
class Actions : public ::testing::Test {
protected:
    void SetUp() override { harness::ResetRecords(); }
    harness::SoundPools sounds_;
};

// ---------------------------------------------------------------- taking and putting down

TEST_F(Actions, TakeRefusesWithoutACandidateOrWhileBusy) {
    _CHARA* c = &Chara[0][0];
    struct Case {
        const char* what;
        int touch, haveFlag, partState, attackFlag;
        bool result;
    } cases[] = {
        {"no candidate", -999, 0, 2, 0, false},
        {"already carrying", 5, 1, 2, 0, true},
        {"aiming", 5, 2, 2, 0, false},
        {"candidate carried by another", 5, 0, 1, 0, false},
        {"candidate fitted", 5, 0, 4, 0, false},
        {"in the attack motion", 5, 0, 2, 1, false},
    };
    // SetUp runs again before each case so one case's flags and part state cannot leak into the
    // next.
    for (const Case& k : cases) {
        SetUp();
        c->TouchPartsNo = k.touch;
        c->HaveFlag = k.haveFlag;
        c->AttackFlag = k.attackFlag;
        Parts[5].State = k.partState;
        EXPECT_EQ(TakeParts(c, 0), k.result) << k.what;
        // Whatever the result, part 5 keeps its state and the pick-up never starts (TakeFlag stays
        // 0); the already-carrying case returns true yet changes neither.
        EXPECT_EQ(Parts[5].State, k.partState) << k.what;
        EXPECT_EQ(c->TakeFlag, 0) << k.what;
    }
    // Across all six cases no pick-up sound was played.
    EXPECT_EQ(harness::SoundPools::Playing(lpPutUp), 0);
}

// Three parts 2.2 apart (y 1, 3.2, 5.4) linked 1 to 2 to 3; taking the middle one unlinks it on
// both sides and sets the part above it to state 3, the state a put-down part is left in, while
// part 1 below stays.
TEST_F(Actions, TakingTheMiddleOfAColumnDropsTheTop) {
    harness::Place(1, D3DXVECTOR3(0, 1, 0), 2);
    harness::Place(2, D3DXVECTOR3(0, 3.2f, 0), 2);
    harness::Place(3, D3DXVECTOR3(0, 5.4f, 0), 2);
    harness::Dock(1, 2);
    harness::Dock(2, 3);
    Object[1].PartsNum = 2;
    // Object 1 records which parts it holds; only the record naming the taken part 2 is cleared to
    // -999 and false, and the record for part 7 is kept.
    Object[1].SetParts[0] = {2, true};  // a record naming the taken part is cleared
    Object[1].SetParts[1] = {7, true};
    Parts[7].State = 4;
    TurnCnt[1] = 2;
    _CHARA* c = &Chara[1][2];
    c->TouchPartsNo = 2;
    EXPECT_TRUE(TakeParts(c, 1));
    EXPECT_EQ(c->HaveFlag, 1);
    EXPECT_EQ(c->HavePartsNo, 2);
    EXPECT_EQ(c->TouchPartsNo, -999);
    EXPECT_EQ(c->TakeFlag, 1);
    EXPECT_EQ(Parts[2].State, 1);
    EXPECT_EQ(Parts[2].CharaNo, 2);
    EXPECT_EQ(Parts[2].Team, 1);
    EXPECT_EQ(Parts[2].UpParts, nullptr);
    EXPECT_EQ(Parts[2].DownParts, nullptr);
    EXPECT_EQ(Parts[1].UpParts, nullptr);
    EXPECT_EQ(Parts[3].DownParts, nullptr);
    EXPECT_EQ(Parts[3].State, 3);
    EXPECT_EQ(Object[1].SetParts[0].PartsNo, -999);
    EXPECT_FALSE(Object[1].SetParts[0].SetFlag);
    EXPECT_EQ(Object[1].SetParts[1].PartsNo, 7);
    EXPECT_EQ(harness::SoundPools::Playing(lpPutUp), 1);
    // An empty string from CheckMatchInvariants means no rule tying links, states and records
    // together failed.
    EXPECT_EQ(CheckMatchInvariants(false), "");
}

TEST_F(Actions, TakingLeavesAPartThatNoLongerPointsBackAlone) {
    // A stale upper link to a fitted part must not pull that part out of its slot.
    harness::Place(1, D3DXVECTOR3(0, 1, 0), 2);
    harness::Place(2, D3DXVECTOR3(0, 3.2f, 0), 4);
    // Only the upward link is set, without Dock, so part 2 never points back down to part 1.
    Parts[1].UpParts = &Parts[2];
    Chara[0][0].TouchPartsNo = 1;
    EXPECT_TRUE(TakeParts(&Chara[0][0], 0));
    EXPECT_EQ(Parts[2].State, 4);
    EXPECT_EQ(Parts[1].UpParts, nullptr);
}

TEST_F(Actions, RarePartRemembersItWasPickedUp) {
    Parts[9].SkillFlag = 1;
    Chara[0][1].TouchPartsNo = 9;
    TurnCnt[0] = 1;
    // A part with SkillFlag set gets SkillState 1 once taken; the take's return value is not
    // checked here.
    TakeParts(&Chara[0][1], 0);
    EXPECT_EQ(Parts[9].SkillState, 1);
}

TEST_F(Actions, PutDownFallsFromAboveTheFeetWithATurnedPush) {
    _CHARA* c = &Chara[0][0];
    c->Pos = D3DXVECTOR3(1, 0, 1);
    c->Degree_Y = 90;
    c->HaveFlag = 1;
    c->HavePartsNo = 4;
    Parts[4].State = 1;
    Parts[4].Team = 1;
    Parts[4].CharaNo = 0;
    PutParts(c);
    // The drop starts 2 above the carrier's feet: (1,0,1) becomes (1,2,1).
    EXPECT_EQ(Parts[4].Pos, D3DXVECTOR3(1, 2, 1));
    // The push is 0.25 sideways and 0.5 up; with Degree_Y at 90 the whole sideways part goes to x
    // and none to z.
    EXPECT_NEAR(Parts[4].Plus.x, 0.25f, 1e-6f);
    EXPECT_NEAR(Parts[4].Plus.y, 0.5f, 1e-6f);
    EXPECT_NEAR(Parts[4].Plus.z, 0.0f, 1e-6f);
    EXPECT_EQ(Parts[4].State, 3);
    EXPECT_EQ(Parts[4].CharaNo, -999);
    EXPECT_EQ(Parts[4].Team, 1);
    EXPECT_EQ(c->HaveFlag, 0);
    EXPECT_EQ(c->HavePartsNo, -999);
    EXPECT_EQ(harness::SoundPools::Playing(lpPutDown), 1);
}

// Each case breaks one condition a put-down needs: HaveFlag 1, a named part, that part in state 1,
// and no pick-up still running.
TEST_F(Actions, PutDownRefusedWhenNotSimplyCarrying) {
    _CHARA* c = &Chara[0][0];
    struct Case {
        const char* what;
        int haveFlag, haveNo, partState, takeFlag;
    } cases[] = {
        {"aiming", 2, 4, 1, 0},
        {"part not carried", 1, 4, 2, 0},
        {"no part named", 1, -999, 1, 0},
        {"still picking up", 1, 4, 1, 1},
    };
    for (const Case& k : cases) {
        SetUp();
        c->HaveFlag = k.haveFlag;
        c->HavePartsNo = k.haveNo;
        c->TakeFlag = k.takeFlag;
        Parts[4].State = k.partState;
        D3DXVECTOR3 before = Parts[4].Pos;
        PutParts(c);
        EXPECT_EQ(c->HaveFlag, k.haveFlag) << k.what;
        EXPECT_EQ(Parts[4].State, k.partState) << k.what;
        EXPECT_EQ(Parts[4].Pos, before) << k.what;
    }
    EXPECT_EQ(harness::SoundPools::Playing(lpPutDown), 0);
}

// The base is placed 30 above the character with a goal 1.5 above its feet: (3,0,4) gives (3,30,4)
// and goal 1.5, then (5,2,5) gives (5,32,5) and goal 3.5; state 2 lets it be placed again.
TEST_F(Actions, BasePlacedAboveAndReplacedWhileDropping) {
    _CHARA* c = &Chara[1][0];
    c->Pos = D3DXVECTOR3(3, 0, 4);
    SetBase(c, 1);
    EXPECT_EQ(Object[1].BasePos, D3DXVECTOR3(3, 30, 4));
    EXPECT_EQ(Object[1].BaseGoal_Y, 1.5f);
    EXPECT_EQ(Object[1].BaseState, 2);
    // _42 is the y translation of the base matrix, so the matrix follows the new position.
    EXPECT_EQ(Object[1].BaseMatrix._42, 30.0f);
    c->Pos = D3DXVECTOR3(5, 2, 5);
    SetBase(c, 1);
    EXPECT_EQ(Object[1].BasePos, D3DXVECTOR3(5, 32, 5));
    EXPECT_EQ(Object[1].BaseGoal_Y, 3.5f);
    // A landed base stays put.
    Object[1].BaseState = 1;
    c->Pos = D3DXVECTOR3(-20, 0, -20);
    SetBase(c, 1);
    EXPECT_EQ(Object[1].BasePos, D3DXVECTOR3(5, 32, 5));
    EXPECT_EQ(Object[1].BaseState, 1);
}

// ---------------------------------------------------------------- hits and dizziness

TEST_F(Actions, HitKnocksAlongTheAttackersFacing) {
    // With the attacker at Degree_Y 90 the victim is pushed 0.3 along x and 2 up, set to Flag 1
    // with PiyoriGaze 40, and has its dash, attack and take flags cleared.
    _CHARA* a = &Chara[1][0];
    _CHARA* v = &Chara[0][0];
    a->Degree_Y = 90;
    v->HavePartsNo = 12;  // fetching, not carrying: nothing is dropped
    v->DashFlag = v->AttackFlag = v->TakeFlag = 1;
    v->AI.Mode = 1;
    Attack(a, v);
    EXPECT_NEAR(v->Plus.x, 0.3f, 1e-6f);
    EXPECT_EQ(v->Plus.y, 2.0f);
    EXPECT_NEAR(v->Plus.z, 0.0f, 1e-6f);
    EXPECT_EQ(v->Flag, 1);
    EXPECT_EQ(v->DashFlag + v->AttackFlag + v->TakeFlag, 0);
    EXPECT_EQ(v->PiyoriGaze, 40);
    EXPECT_EQ(v->HavePartsNo, 12);
    EXPECT_EQ(v->AI.Mode, 1);
    // HaveFlag is 0, so part 12 is still in state 2 afterwards and the victim's AI mode is kept.
    EXPECT_EQ(Parts[12].State, 2);
}

TEST_F(Actions, HitWhileAimingDropsThePart) {
    _CHARA* v = &Chara[0][0];
    v->HaveFlag = 2;
    v->ThrowFlag = 1;
    v->HavePartsNo = 8;
    v->TouchPartsNo = 3;
    Parts[8].State = 1;
    Parts[8].CharaNo = 0;
    Parts[8].Throw.State = 1;
    Attack(&Chara[1][0], v);
    EXPECT_EQ(Parts[8].State, 3);
    // The dropped part's sideways push is random: each of x and z comes out as 0 or 0.5, while y
    // is always 1.
    EXPECT_TRUE(Parts[8].Plus.x == 0.0f || Parts[8].Plus.x == 0.5f);
    EXPECT_EQ(Parts[8].Plus.y, 1.0f);
    EXPECT_TRUE(Parts[8].Plus.z == 0.0f || Parts[8].Plus.z == 0.5f);
    EXPECT_EQ(Parts[8].CharaNo, -999);
    EXPECT_EQ(Parts[8].Throw.State, 0);
    EXPECT_EQ(v->HaveFlag, 0);
    EXPECT_EQ(v->ThrowFlag, 0);
    EXPECT_EQ(v->HavePartsNo, -999);
    EXPECT_EQ(v->TouchPartsNo, -999);
    EXPECT_EQ(v->AI.Mode, 0);
    EXPECT_EQ(v->AI.PartsType, -999);
    EXPECT_EQ(v->AI.ObjectPartsNo, -999);
    EXPECT_EQ(CheckMatchInvariants(false), "");
}

// Attack makes at most 11 stars, and only in records whose LiveFlag is 0; with 5 free it makes 5
// and with none it makes none.
TEST_F(Actions, HitStarsUseFreeRecordsUpToEleven) {
    struct Case {
        int freeRecords, made;
    } cases[] = {{64, 11}, {5, 5}, {0, 0}};
    for (const Case& k : cases) {
        SetUp();
        // The first DAMAGE_MAX minus freeRecords records are marked live, so only the tail of the
        // table is free.
        for (int i = 0; i < DAMAGE_MAX; i++) Damage[i].LiveFlag = i < DAMAGE_MAX - k.freeRecords;
        Chara[0][0].Pos = D3DXVECTOR3(2, 1, 3);
        Attack(&Chara[1][0], &Chara[0][0]);
        int live = 0, made = 0;
        for (int i = 0; i < DAMAGE_MAX; i++) {
            live += Damage[i].LiveFlag;
            if (i >= DAMAGE_MAX - k.freeRecords && Damage[i].LiveFlag) {
                made++;
                // Each star starts 4 above the victim: (2,1,3) gives (2,5,3).
                EXPECT_EQ(Damage[i].Pos, D3DXVECTOR3(2, 5, 3));
                EXPECT_EQ(Damage[i].Color.A, 255);
                EXPECT_LT(Damage[i].Color.R, 255);
                EXPECT_TRUE(Damage[i].Size == 0.0f || Damage[i].Size == 0.1f || Damage[i].Size == 0.2f);
            }
        }
        EXPECT_EQ(made, k.made);
        EXPECT_EQ(live, DAMAGE_MAX - k.freeRecords + k.made);
    }
}

// Replaying seed 77 predicts each star from eight rand calls in order: px, py, pz, turn, r, g, b,
// size; the test expects stars in records 0 to 10, so it relies on the reset leaving those free
// and on Attack calling rand for nothing before the stars.
TEST_F(Actions, HitStarsFollowTheDrawOrder) {
    srand(77);
    Attack(&Chara[1][0], &Chara[0][0]);
    srand(77);
    for (int i = 0; i < 11; i++) {
        float px = (rand() % 3) / 10.0f + 0.001f;
        float py = (rand() % 6) / 9.0f;
        float pz = (rand() % 3) / 10.0f + 0.001f;
        float turn = (rand() % 360) * 0.017453292f;
        int r = rand() % 255, g = rand() % 255, b = rand() % 255;
        float size = (rand() % 3) / 10.0f;
        EXPECT_NEAR(Damage[i].Plus.y, py, 1e-6f);
        // Turning the push by a random angle keeps the length of its x/z part, so the sum of
        // squares is checked as well as x.
        EXPECT_NEAR(Damage[i].Plus.x * Damage[i].Plus.x + Damage[i].Plus.z * Damage[i].Plus.z, px * px + pz * pz, 1e-5f);
        EXPECT_NEAR(Damage[i].Plus.x, px * cosf(turn) + pz * sinf(turn), 1e-5f);
        EXPECT_EQ(Damage[i].Color.R, r);
        EXPECT_EQ(Damage[i].Color.G, g);
        EXPECT_EQ(Damage[i].Color.B, b);
        EXPECT_EQ(Damage[i].Size, size);
    }
}

TEST_F(Actions, DizzinessEndsAfterThreeHundredPlaySteps) {
    _CHARA* c = &Chara[0][0];
    c->Flag = 2;
    c->PiyoriGaze = 40;
    c->PiyoDegree = 3;
    JudgeCharaStatus(c);
    // PiyoDegree goes down 5 per call and wraps: 3 - 5 + 360 = 358.
    EXPECT_EQ(c->PiyoDegree, 358);
    c->PiyoDegree = 5;
    // Together with the call above this makes 300 calls; PiyoCnt is 300 and the character is still
    // dizzy until the 301st call clears Flag, PiyoCnt and PiyoriGaze.
    for (int i = 1; i < 300; i++) JudgeCharaStatus(c);
    EXPECT_EQ(c->PiyoCnt, 300);
    EXPECT_EQ(c->Flag, 2);
    JudgeCharaStatus(c);
    EXPECT_EQ(c->Flag, 0);
    EXPECT_EQ(c->PiyoCnt, 0);
    EXPECT_EQ(c->PiyoriGaze, 0);
    // Not dizzy: nothing moves.
    c->PiyoDegree = 7;
    c->Flag = 1;
    JudgeCharaStatus(c);
    EXPECT_EQ(c->PiyoDegree, 7);
    EXPECT_EQ(c->PiyoCnt, 0);
}

// ---------------------------------------------------------------- columns and throws

TEST_F(Actions, ColumnMovesUpwardOnlyInHeight) {
    // Four parts 2.2 apart at y 1, 3.2, 5.4 and 7.6, linked upward from part 0.
    for (int i = 0; i < 4; i++) harness::Place(i, D3DXVECTOR3(1, 1 + 2.2f * i, 1), 2);
    harness::Dock(0, 1);
    harness::Dock(1, 2);
    harness::Dock(2, 3);
    // Moving part 1 by (5,-0.5,5) moves it and every part above only in y; x stays 1 and part 0
    // below stays at 1.
    SearchPartsRelation(&Parts[1], D3DXVECTOR3(5, -0.5f, 5));
    EXPECT_EQ(Parts[0].Pos.y, 1.0f);
    for (int i = 1; i < 4; i++) {
        EXPECT_FLOAT_EQ(Parts[i].Pos.y, 1 + 2.2f * i - 0.5f);
        EXPECT_EQ(Parts[i].Pos.x, 1.0f);
    }
    // Moving the top part by +1 takes it from 7.1 to 8.1, and part 2 under it stays at 4.9: the
    // walk only goes upward.
    SearchPartsRelation(&Parts[3], D3DXVECTOR3(0, 1, 0));
    EXPECT_FLOAT_EQ(Parts[3].Pos.y, 1 + 2.2f * 3 + 0.5f);
    EXPECT_FLOAT_EQ(Parts[2].Pos.y, 1 + 2.2f * 2 - 0.5f);
}

TEST_F(Actions, ColumnWalkEndsOnALoopAndStopsAtAFittedPart) {
    harness::Dock(0, 1);
    Parts[1].UpParts = &Parts[0];  // a loop that no writer should make, walked without hanging
    SearchPartsRelation(&Parts[0], D3DXVECTOR3(0, 1, 0));
    // Both parts move once from the -50 they have after the reset; the walk stops when it reaches
    // part 0 again, so part 0 is at -49 and not -48.
    EXPECT_EQ(Parts[0].Pos.y, -49.0f);
    EXPECT_EQ(Parts[1].Pos.y, -49.0f);
    harness::ResetRecords();
    harness::Dock(0, 1);
    Parts[1].State = 4;
    SearchPartsRelation(&Parts[0], D3DXVECTOR3(0, 1, 0));
    // A fitted part (state 4) is not moved.
    EXPECT_EQ(Parts[1].Pos.y, -50.0f);
}

TEST_F(Actions, KnockedLoosePartHopsFreeOfItsColumn) {
    harness::Place(0, D3DXVECTOR3(0, 1, 0), 2);
    harness::Place(1, D3DXVECTOR3(0, 3.2f, 0), 2);
    harness::Place(2, D3DXVECTOR3(0, 5.4f, 0), 2);
    harness::Dock(0, 1);
    harness::Dock(1, 2);
    LetItBeNull(&Parts[1]);
    EXPECT_EQ(Parts[1].State, 3);
    EXPECT_EQ(fabsf(Parts[1].Plus.x), 0.1f);
    EXPECT_EQ(Parts[1].Plus.y, 0.5f);
    EXPECT_EQ(fabsf(Parts[1].Plus.z), 0.1f);
    EXPECT_EQ(Parts[1].UpParts, nullptr);
    EXPECT_EQ(Parts[1].DownParts, nullptr);
    EXPECT_EQ(Parts[0].UpParts, nullptr);
    EXPECT_EQ(Parts[2].DownParts, nullptr);
    // Unlike taking, knocking part 1 loose leaves the part above it in state 2 at its old height,
    // only unlinked.
    EXPECT_EQ(Parts[2].State, 2);
    EXPECT_EQ(Parts[2].Pos.y, 5.4f);
    EXPECT_EQ(CheckMatchInvariants(false), "");
}

TEST_F(Actions, ThrowFlightAtPowerThreeAndSixtyDegrees) {
    _THROW t;
    // Zeroing the whole struct means only the fields set below drive the flight.
    memset(static_cast<void*>(&t), 0, sizeof(t));
    t.Power = 3.0f;
    t.Degree = 60.0f;
    t.Speed_Z = (float)(t.Power * cos(t.Degree * 3.1415926 / 180.0));
    t.Speed_Y = (float)(t.Power * sin(t.Degree * 3.1415926 / 180.0));
    D3DXMatrixRotationY(&t.RotMatrix, 0.0f);
    D3DXVECTOR3 plus(9, 9, 9);
    // Speed_Y is 3 * sin 60 = 2.598, so the first rise is 0.5196; z goes 3 * cos 60 / 5 = 0.3 each
    // step.
    float firstRise = t.Speed_Y / 5.0f;
    for (int step = 0; step < 10; step++) {
        ThrowFunc(&plus, &t);
        EXPECT_NEAR(plus.z, 0.3f, 1e-6f) << step;
        EXPECT_EQ(plus.x, 0.0f);
        // Each step rises 0.02 less than the one before: step 0 gives 0.5196, step 9 gives 0.3396.
        EXPECT_NEAR(plus.y, firstRise - 0.02f * step, 1e-5f) << step;
    }
    EXPECT_NEAR(firstRise, 0.5196152f, 1e-6f);

    // Turned by the thrower's heading; a flat throw sinks 0.02 more each step.
    D3DXMatrixRotationY(&t.RotMatrix, 90 * 0.017453292f);
    t.Speed_Y = 0.0f;
    // With Speed_Y just set to 0 the first call gives y 0, so the y push follows the new Speed_Y
    // and not the ten earlier calls.
    ThrowFunc(&plus, &t);
    EXPECT_NEAR(plus.x, 0.3f, 1e-6f);
    EXPECT_NEAR(plus.z, 0.0f, 1e-6f);
    EXPECT_EQ(plus.y, 0.0f);
    ThrowFunc(&plus, &t);
    EXPECT_NEAR(plus.y, -0.02f, 1e-6f);
}

// ---------------------------------------------------------------- stamina

int StepsUntilHandOver(float cost) {
    // Each count starts from a reset, where the first member of team 0 has a full gauge.
    harness::ResetRecords();
    for (int step = 1; step <= 2000; step++) {
        Chara[0][0].StaminaGaze -= cost;
        TurnProc(0);
        // The first step at which control leaves member 0 is the answer; -1 means none within 2000
        // steps.
        if (TurnCnt[0] != 0) return step;
    }
    return -1;
}

TEST_F(Actions, FullGaugeLastsByCost) {
    // A gauge of 120 lasts 120 / 0.3 = 400, 120 / 0.8 = 150 and 120 / 0.15 = 800 steps.
    EXPECT_EQ(StepsUntilHandOver(0.3f), 400);
    EXPECT_EQ(StepsUntilHandOver(0.8f), 150);
    EXPECT_EQ(StepsUntilHandOver(0.15f), 800);
}

TEST_F(Actions, RefillAfterAHandOverFromJustBelowZero) {
    // Member m refills by m + 1 per pass: from just below 0, member 0 needs 121 passes to reach
    // 120, member 1 needs 61 and member 2 needs 41.
    const int expected[3] = {121, 61, 41};
    for (int m = 0; m < 3; m++) {
        harness::ResetRecords();
        TurnCnt[0] = m;
        // Walk member m until control passes on, then count the steps until it is full again.
        while (TurnCnt[0] == m) {
            Chara[0][m].StaminaGaze -= 0.3f;
            TurnProc(0);
        }
        // Control passes at the first gauge below zero, so the spent member ends between -0.3 and
        // 0.
        EXPECT_LT(Chara[0][m].StaminaGaze, 0.0f);
        EXPECT_GT(Chara[0][m].StaminaGaze, -0.3f);
        int steps = 0;
        while (Chara[0][m].StaminaGaze < 120.0f && steps < 1000) {
            TurnProc(0);
            steps++;
        }
        EXPECT_EQ(steps, expected[m]) << "member " << m;
    }
}

// Each case is one TurnProc pass; members not in control refill by 1, 2 and 3 for members 0, 1 and
// 2, capped at 120 (119.5 + 1 and 118.5 + 3 both end at 120).
TEST_F(Actions, HandOverOrderWithinOnePass) {
    struct Case {
        const char* what;
        int active;
        float gauge[3];
        int nextActive;
        float after[3];
    } cases[] = {
        {"just below zero", 0, {-0.001f, 50, 50}, 1, {-0.001f, 50, 53}},
        {"exactly zero keeps control", 0, {0, 50, 50}, 0, {0, 52, 53}},
        {"last member wraps after the others refill", 2, {100, 100, -1}, 0, {101, 102, -1}},
        {"two spent members are passed at once", 0, {-1, -1, 50}, 2, {-1, -1, 50}},
        {"all spent wraps once", 0, {-1, -1, -1}, 0, {-1, -1, -1}},
        {"refill stops at the ceiling", 1, {119.5f, 10, 118.5f}, 1, {120, 10, 120}},
    };
    for (const Case& k : cases) {
        harness::ResetRecords();
        TurnCnt[0] = k.active;
        for (int m = 0; m < 3; m++) {
            Chara[0][m].StaminaGaze = k.gauge[m];
            Chara[0][m].DashFlag = 1;
        }
        TurnProc(0);
        EXPECT_EQ(TurnCnt[0], k.nextActive) << k.what;
        for (int m = 0; m < 3; m++) EXPECT_FLOAT_EQ(Chara[0][m].StaminaGaze, k.after[m]) << k.what << " member " << m;
        // The member that loses control has its dash stopped.
        if (k.nextActive != k.active) {
            EXPECT_EQ(Chara[0][k.active].DashFlag, 0) << k.what;
        }
        // A pass over team 0 never touches team 1's turn counter.
        EXPECT_EQ(TurnCnt[1], 0);
    }
}

}  // namespace
