// Computer opponent: its states, their transitions, and that it never stays stuck.
#include "tests/control/fixture.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "match/match.h"

namespace {

class AITest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetMatchState();
        AIWork = 1;
        c = &Chara[1][0];
        c->Pos = c->Sphere.Pos = D3DXVECTOR3(10.0f, 0.0f, 10.0f);
        srand(7);
    }
    void Call() { AIProc(c, nullptr, &Object[1]); }
    // The computer carries part 3 (a box) towards slot 0 of its landed blueprint, placed at slotPos.
    void CarryToSlot(const D3DXVECTOR3& slotPos) {
        Object[1].BaseState = 1;
        Object[1].Parts[0].Pos = slotPos;
        RestingPart(3, c->Pos)->State = 1;
        Parts[3].Team = 1;
        Parts[3].CharaNo = 0;
        c->HaveFlag = 1;
        c->HavePartsNo = 3;
        c->AI.Mode = 2;
        c->AI.PartsType = 0;
        c->AI.ObjectPartsNo = 0;
    }
    // Draws rand() until rand() % 10 gives one of the wanted values, then reseeds so the next
    // call of AIProc draws exactly that.
    static void SeedForDraw(std::initializer_list<int> wanted) {
        for (unsigned seed = 1; seed < 100000; seed++) {
            srand(seed);
            int r = rand() % 10;
            for (int w : wanted) {
                if (r == w) {
                    srand(seed);
                    return;
                }
            }
        }
        FAIL() << "no seed found";
    }
    _CHARA* c = nullptr;
};

TEST_F(AITest, WithoutBaseEveryDecisionGoesToTheCentre) {
    for (int r = 0; r < 10; r++) {
        SeedForDraw({r});
        c->AI.Mode = 0;
        Call();
        EXPECT_EQ(c->AI.Mode, 3) << "draw " << r;
        EXPECT_EQ(c->AI.BasePos, D3DXVECTOR3(0, 0, 0));
        // it walked toward the centre in the same call
        EXPECT_LT(c->Plus.x, 0.0f);
        EXPECT_LT(c->Plus.z, 0.0f);
        EXPECT_EQ(c->MotionNo, c->MotionWalk);
    }
}

// The base is set only below 3.0 from the centre, measured in three dimensions.
TEST_F(AITest, SetsBaseWithinThreeOfTheCentreInThreeDimensions) {
    struct Case {
        D3DXVECTOR3 pos;
        bool sets;
    } cases[] = {
        {{1.0f, 3.5f, 0.0f}, false},  // on something 3.5 high: too far in 3-D
        {{1.0f, 0.0f, 1.0f}, true},
        {{2.9f, 0.0f, 0.0f}, true},
        {{3.0f, 0.0f, 0.0f}, false},  // exactly 3: not below it
        {{3.1f, 0.0f, 0.0f}, false},
        {{2.0f, 2.1f, 0.0f}, true},   // 2.9 away, 2 across
        {{2.0f, 2.3f, 0.0f}, false},  // 3.05 away, still 2 across
        {{2.0f, -2.3f, 0.0f}, false},
        {{1.7f, 1.7f, 1.7f}, true},   // 2.94
        {{1.8f, 1.8f, 1.8f}, false},  // 3.12
    };
    for (const Case& k : cases) {
        ResetMatchState();
        AIWork = 1;
        c->AI.Mode = 3;
        c->AI.BasePos = D3DXVECTOR3(0, 0, 0);
        c->Pos = c->Sphere.Pos = k.pos;
        Call();
        const std::string at = "at " + std::to_string(k.pos.x) + "," + std::to_string(k.pos.y) + "," +
                               std::to_string(k.pos.z);
        EXPECT_EQ(Object[1].BaseState, k.sets ? 2 : 0) << at;
        EXPECT_EQ(c->AI.Mode, k.sets ? 0 : 3) << at;
    }
}

TEST_F(AITest, DecisionDrawsWithBasePlaced) {
    Object[1].BaseState = 1;
    struct Case {
        int draw;
        int mode;
    } cases[] = {{0, 0}, {1, 1}, {4, 1}, {7, 1}, {8, 4}, {9, 0}};
    for (const Case& k : cases) {
        ResetMatchState();
        Object[1].BaseState = 1;
        c->AI.Mode = 0;
        SeedForDraw({k.draw});
        Call();
        if (k.mode == 4) {
            EXPECT_EQ(c->AI.Mode, 4) << "draw " << k.draw;
            EXPECT_EQ(c->DashFlag, 1);
        } else {
            EXPECT_EQ(c->AI.Mode, k.mode) << "draw " << k.draw;
        }
    }
}

TEST_F(AITest, FetchChoosesFirstOpenSlotAndFirstFreeRestingPart) {
    Object[1].BaseState = 1;
    Object[1].PartsNum = 3;
    Object[1].SetParts[0].SetFlag = true;
    Object[1].Parts[1].Type = 2;
    Object[1].Parts[2].Type = 0;
    RestingPart(5, D3DXVECTOR3(0, 0, 0), 2)->CharaNo = 2;  // has a holder recorded
    RestingPart(9, D3DXVECTOR3(0, 0, 0), 2)->SkillFlag = 1;  // rare
    RestingPart(10, D3DXVECTOR3(0, 0, 0), 1);               // wrong kind
    RestingPart(12, D3DXVECTOR3(30, 0, 10), 2);
    c->AI.Mode = 1;
    Call();
    EXPECT_EQ(c->AI.PartsType, 2);
    EXPECT_EQ(c->AI.ObjectPartsNo, 1);
    EXPECT_EQ(c->HavePartsNo, 12);
    EXPECT_EQ(c->HaveFlag, 0);
    Call();  // walks to it
    EXPECT_GT(c->Plus.x, 0.29f);
    EXPECT_EQ(c->Degree_Y, 90);
    // someone takes it: the target is dropped, then searched again
    Parts[12].State = 1;
    Call();
    EXPECT_EQ(c->HavePartsNo, -999);
    EXPECT_EQ(c->AI.Mode, 1);
}

TEST_F(AITest, PicksUpByContactAndStartsFreshCarry) {
    Object[1].BaseState = 1;
    Object[1].PartsNum = 1;
    c->AI.Mode = 1;
    c->AI.JumpFlag = 1;  // left over from a carry that a hit ended
    RestingPart(3, c->Pos + D3DXVECTOR3(0.0f, 0.0f, 1.5f));
    Call();
    Call();
    EXPECT_EQ(c->HaveFlag, 1);
    EXPECT_EQ(c->AI.Mode, 2);
    EXPECT_EQ(c->AI.JumpFlag, 0);
    EXPECT_EQ(Parts[3].State, 1);
}

TEST_F(AITest, CarryJumpsOnceThenPutsDownInTheBand) {
    Object[1].PartsNum = 1;
    CarryToSlot(D3DXVECTOR3(12.0f, 3.0f, 10.0f));
    Call();
    EXPECT_FLOAT_EQ(c->Plus.y, 1.0f);
    EXPECT_EQ(c->AI.JumpFlag, 1);
    EXPECT_EQ(c->MotionNo, c->MotionHaveWalk);
    Call();
    EXPECT_FLOAT_EQ(c->Plus.y, 1.0f);  // one jump per carry
    c->Pos.y = 1.5f;
    Call();
    EXPECT_EQ(c->HaveFlag, 0);
    EXPECT_EQ(Parts[3].State, 3);
    EXPECT_EQ(c->AI.Mode, 0);
    EXPECT_EQ(c->AI.PartsType, -999);
    EXPECT_EQ(c->AI.JumpFlag, 0);
}

// The carried part is put down only below 5.0 from its slot across (x and z) and below 2.0 in
// height; across the band but too high or low, the carrier jumps; outside it, it walks on.
TEST_F(AITest, PutDownBandAcrossAndInHeight) {
    enum Outcome { PUT, JUMP, WALK };
    struct Case {
        const char* name;
        D3DXVECTOR3 slot;  // offset of the slot from the carrier
        Outcome outcome;
    } cases[] = {
        {"just inside across", {4.9f, 0.0f, 0.0f}, PUT},
        {"exactly 5 across", {5.0f, 0.0f, 0.0f}, WALK},
        {"just outside across", {5.1f, 0.0f, 0.0f}, WALK},
        {"diagonal inside", {3.0f, 0.0f, 3.9f}, PUT},
        {"diagonal exactly 5", {-3.0f, 0.0f, -4.0f}, WALK},
        {"just inside above", {0.0f, 1.9f, 0.0f}, PUT},
        {"just inside below", {0.0f, -1.9f, 0.0f}, PUT},
        {"exactly 2 above", {0.0f, 2.0f, 0.0f}, JUMP},
        {"exactly 2 below", {0.0f, -2.0f, 0.0f}, JUMP},
        {"just outside above", {1.0f, 2.1f, 0.0f}, JUMP},
        {"across counts x and z only", {4.8f, 1.9f, 0.0f}, PUT},  // 5.17 away in 3-D
        {"outside both", {5.1f, 2.1f, 0.0f}, WALK},
    };
    for (const Case& k : cases) {
        ResetMatchState();
        AIWork = 1;
        c->Pos = c->Sphere.Pos = D3DXVECTOR3(10.0f, 0.0f, 10.0f);
        CarryToSlot(c->Pos + k.slot);
        Call();
        EXPECT_EQ(c->HaveFlag, k.outcome == PUT ? 0 : 1) << k.name;
        EXPECT_EQ(c->AI.Mode, k.outcome == PUT ? 0 : 2) << k.name;
        EXPECT_EQ(c->Plus.y, k.outcome == JUMP ? 1.0f : 0.0f) << k.name;
        EXPECT_EQ(c->AI.JumpFlag, k.outcome == JUMP ? 1 : 0) << k.name;
    }
}

TEST_F(AITest, AttackHitsFirstTouchedSideZeroCharacter) {
    Object[1].BaseState = 1;
    c->AI.Mode = 4;
    c->AI.AttackCharaNo = 0;
    Chara[0][2].Pos = Chara[0][2].Sphere.Pos = c->Pos + D3DXVECTOR3(1.0f, 0.0f, 0.0f);
    Call();
    EXPECT_EQ(Chara[0][2].Flag, 1);
    EXPECT_EQ(Chara[0][0].Flag, 0);
    EXPECT_EQ(c->AI.Mode, 0);
    EXPECT_EQ(c->AI.AttackCharaNo, -999);
    EXPECT_EQ(c->AttackFlag, 0);
}

// A teammate placed the base while this character was on its way to the centre: it decides
// anew instead of standing for ever (or placing the base a second time).
TEST_F(AITest, LeavesBaseStateWhenTeammatePlacedBase) {
    for (int state : {2, 1}) {
        Object[1].BaseState = state;
        Object[1].BasePos = D3DXVECTOR3(5.0f, 20.0f, 5.0f);
        c->AI.Mode = 3;
        c->AI.BasePos = D3DXVECTOR3(0, 0, 0);
        c->Pos = D3DXVECTOR3(0.5f, 0.0f, 0.5f);
        Call();
        EXPECT_EQ(c->AI.Mode, 0) << "base state " << state;
        EXPECT_FLOAT_EQ(Object[1].BasePos.y, 20.0f);
        EXPECT_EQ(Object[1].BaseState, state);
        Call();  // and goes on deciding
        EXPECT_NE(c->AI.Mode, 3);
    }
}

TEST_F(AITest, TargetAtOwnPositionGivesNoNaN) {
    Object[1].BaseState = 0;
    c->AI.Mode = 3;
    c->AI.BasePos = D3DXVECTOR3(0, 0, 0);
    c->Pos = D3DXVECTOR3(0, 5.0f, 0);  // straight above: no horizontal direction
    Call();
    c->Pos = D3DXVECTOR3(0, 0, 0);
    Object[1].BaseState = 1;
    c->AI.Mode = 4;
    c->AI.AttackCharaNo = 1;
    Chara[0][1].Pos = c->Pos;
    Chara[0][1].Sphere.Pos = D3DXVECTOR3(50, 0, 50);
    Call();
    EXPECT_FALSE(std::isnan(c->Plus.x) || std::isnan(c->Plus.z));
    EXPECT_GE(c->Degree_Y, 0);
    EXPECT_LE(c->Degree_Y, 360);
}

}  // namespace
