// Match set-up: start points, the rain of parts, rare parts, blueprints, and a clean second match.
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/invariants.h"
#include "compat/testing/testing.h"
#include "harness.h"
#include "workdir.h"

namespace {

class Setup : public ::testing::Test {
protected:
    void SetUp() override {
        harness::InstallWorld();
        // Side 0's blueprint gets three slots and side 1's gets two. The BothBlueprints test
        // expects the second slot of side1, {0, -2, 0, 0}, to come back as position (-2, 0, 0).
        const harness::Slot side0[3] = {{0, 0, 0, 0}, {1, 2, 0, 0}, {2, 0, 0, 2}};
        const harness::Slot side1[2] = {{2, 0, 0, 0}, {0, -2, 0, 0}};
        harness::WriteBlueprint(ScratchDir::Object("TEST_OBJECT04.txt"), side0, 3);
        harness::WriteBlueprint(ScratchDir::Object("TEST_OBJECT02.txt"), side1, 2);
        // The same side1 array is passed with a count of 1, so this file holds only its first
        // slot.
        harness::WriteBlueprint(ScratchDir::Object("TEST_OBJECT01.txt"), side1, 1);
        // Clears captured message boxes so that each test counts only the boxes its own Initialize
        // raises.
        TestClearMessageBoxes();
    }
    void TearDown() override {
        // Seeding goes back to the clock so a fixed seed from MatchSeedForTesting does not carry
        // over into later tests.
        MatchSeedFromClock();
        harness::RemoveWorld();
        TestResetWindowLayer();
    }
    // As a member, dir_ is built with the fixture, before SetUp runs. The scratch folder is
    // therefore already entered when SetUp writes blueprints to relative Data/Object paths.
    ScratchDir dir_;
};

TEST_F(Setup, CharactersStartRestedAtTheirPoints) {
    MatchSeedForTesting(1);
    Initialize();
    const D3DXVECTOR3 start[2][3] = {{{0, 10, 0}, {40, 0, 27}, {20, 0, 40}}, {{5, 0, 2}, {12, 0, 17}, {32, 0, 5}}};
    for (int s = 0; s < 2; s++)
        for (int m = 0; m < 3; m++) {
            const _CHARA& c = Chara[s][m];
            EXPECT_EQ(c.Pos, start[s][m]);
            EXPECT_EQ(c.StaminaGaze, 120.0f);
            EXPECT_EQ(c.StaminaMax, 120.0f);
            // StaminaPlus grows with the member index: member 0 gets 1, member 1 gets 2, member 2
            // gets 3.
            EXPECT_EQ(c.StaminaPlus, (float)(m + 1));
            EXPECT_EQ(c.StaminaMinus, 0.3f);
            // Initialize leaves -999 in each of these part-index fields, the same value CharaNo
            // and PartsNo carry elsewhere in these tests.
            EXPECT_EQ(c.HavePartsNo, -999);
            EXPECT_EQ(c.TouchPartsNo, -999);
            // The standing and walking motion numbers are swapped between the two sides, 4/5
            // against 5/4.
            EXPECT_EQ(c.MotionHaveStand, s == 0 ? 4 : 5);
            EXPECT_EQ(c.MotionHaveWalk, s == 0 ? 5 : 4);
            EXPECT_EQ(c.MotionNo, 6);
            EXPECT_EQ(c.MotionSpeed, 0.02f);
            EXPECT_EQ(c.AI.PartsType, -999);
            // Only side 0's AI starts pointed at blueprint part 0; side 1's stays at -999.
            EXPECT_EQ(c.AI.ObjectPartsNo, s == 1 ? -999 : 0);
            EXPECT_EQ(c.Smoke[31].Alpha, 255);
            EXPECT_EQ(c.Smoke[31].Size, 1.0f);
        }
    // Member 2 takes member 0's sphere about its own start point; the others keep the origin.
    EXPECT_GT(Chara[0][0].Sphere.Radius, 0.0f);
    EXPECT_EQ(Chara[0][2].Sphere.Radius, Chara[0][0].Sphere.Radius);
    EXPECT_EQ(Chara[0][2].Sphere.Pos, D3DXVECTOR3(20, 0, 40));
    EXPECT_EQ(Chara[1][1].Sphere.Pos, D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(TurnCnt[0] + TurnCnt[1], 0);
    EXPECT_EQ(GameMode, 0);
    EXPECT_EQ(RockNum, 0);
}

// Several seeds are run so the no-touch and angle rules are checked on more than one random
// layout.
TEST_F(Setup, SixtyFourPartsRainWithoutTouching) {
    for (unsigned seed : {1u, 2u, 3u, 99u}) {
        MatchSeedForTesting(seed);
        Initialize();
        // Part 0 always sits at (30, 10, 20). For that reason the height, grid and touch checks
        // below start from part 1.
        EXPECT_EQ(Parts[0].Pos, D3DXVECTOR3(30, 10, 20));
        int rare = 0;
        for (int i = 0; i < PARTS_MAX; i++) {
            const _PARTS& p = Parts[i];
            EXPECT_EQ(p.State, 3);
            EXPECT_EQ(p.MyNo, i);
            EXPECT_EQ(p.CharaNo, -999);
            EXPECT_EQ(p.UpParts, nullptr);
            EXPECT_NEAR(p.Sphere.Radius, sqrtf(3.0f), 1e-5f);  // measured on the part mesh
            EXPECT_EQ(p.Sphere.Pos, p.Pos);
            // Each part's x and z tilts are whole quarter turns, while its y turn may be any whole
            // degree from 0 to 359.
            EXPECT_EQ(p.Degree_X % 90, 0);
            EXPECT_EQ(p.Degree_Z % 90, 0);
            EXPECT_TRUE(p.Degree_Y >= 0 && p.Degree_Y < 360);
            EXPECT_EQ(p.Throw.Power, 3.0f);
            EXPECT_EQ(p.Throw.Degree, 60.0f);
            rare += p.SkillFlag;
            if (i == 0) continue;
            EXPECT_EQ(p.Pos.y, 20.0f);
            EXPECT_EQ(p.Pos.x, floorf(p.Pos.x));
            EXPECT_TRUE(p.Pos.x >= -49 && p.Pos.x <= 49 && p.Pos.z >= -49 && p.Pos.z <= 49);
            // Each pair is checked once, with the later part against every earlier one: 63 * 64 /
            // 2 = 2016 pairs per seed.
            for (int j = 0; j < i; j++) {
                // Collision takes pointers, so copies are passed and the call works on locals
                // rather than on Parts.
                _SPHERE a = p.Sphere, b = Parts[j].Sphere;
                EXPECT_EQ(Collision(&a, &b), 0) << i << " touches " << j;
            }
        }
        // Two rare draws are made, and they may land on the same part, which gives a count of 1
        // instead of 2.
        EXPECT_TRUE(rare == 1 || rare == 2) << rare;
        EXPECT_EQ(CheckMatchInvariants(false), "");
    }
}

// The rain covers the whole field, not part of it: over a fixed set of seeds the whole-number x and z
// of parts 1..63 reach both ends -49 and 49 and take nearly every value between. A scatter over
// half the range, a shifted one, or one that skips values cannot do that.
TEST_F(Setup, PartsRainOverTheWholeField) {
    // Adding 49 maps the field range -49..49 onto indices 0..98. For example, x = -49 goes to
    // index 0 and x = 49 to index 98.
    bool seen[2][99] = {};  // [x or z][value + 49]
    // 20 seeds times 63 parts give 1260 draws per axis, enough to expect at least 95 of the 99
    // values.
    for (unsigned seed = 1; seed <= 20; seed++) {
        MatchSeedForTesting(seed);
        Initialize();
        for (int i = 1; i < PARTS_MAX; i++) {
            const float v[2] = {Parts[i].Pos.x, Parts[i].Pos.z};
            for (int a = 0; a < 2; a++) {
                ASSERT_EQ(v[a], floorf(v[a])) << "seed " << seed << " part " << i;
                ASSERT_TRUE(v[a] >= -49.0f && v[a] <= 49.0f) << "seed " << seed << " part " << i << ": " << v[a];
                seen[a][(int)v[a] + 49] = true;
            }
        }
    }
    for (int a = 0; a < 2; a++) {
        const char* axis = a == 0 ? "x" : "z";
        EXPECT_TRUE(seen[a][0]) << axis << " never reaches -49";
        EXPECT_TRUE(seen[a][98]) << axis << " never reaches 49";
        int distinct = 0;
        for (bool s : seen[a]) distinct += s;
        EXPECT_GE(distinct, 95) << axis << " takes only " << distinct << " of the 99 values";
    }
}

// The test replays rand after srand(5), which assumes MatchSeedForTesting(5) seeds rand with 5.
// The draw order is: 64 types, then the position and angles of parts 1..63, then part 0's angles,
// then the rare picks, rocks and bonuses.
TEST_F(Setup, RandomDrawsComeInTheirOrder) {
    MatchSeedForTesting(5);
    Initialize();
    srand(5);
    int kind[PARTS_MAX];
    // Part types are drawn first, for all 64 parts, with values 0, 1 or 2.
    for (int i = 0; i < PARTS_MAX; i++) kind[i] = rand() % 3;
    for (int i = 1; i < PARTS_MAX; i++) {
        float x, z;
        for (;;) {
            // rand() % 99 - 49 spans -49..49. For example, a draw of 100 gives 100 % 99 = 1, which
            // becomes -48.
            x = (float)(rand() % 99 - 49);
            z = (float)(rand() % 99 - 49);
            // Only the radius is taken from Parts[i]; the position is replaced by the candidate
            // spot at height 20.
            _SPHERE s = Parts[i].Sphere;
            s.Pos = D3DXVECTOR3(x, 20, z);
            bool touching = false;
            // A candidate is checked only against earlier parts, which are already placed. A touch
            // throws both x and z away and draws again.
            for (int j = 0; j < i && !touching; j++) {
                _SPHERE o = Parts[j].Sphere;
                touching = Collision(&s, &o) == 1;
            }
            if (!touching) break;
        }
        EXPECT_EQ(Parts[i].Pos, D3DXVECTOR3(x, 20, z));
        EXPECT_EQ(Parts[i].Degree_X, (rand() % 4) * 90);
        EXPECT_EQ(Parts[i].Degree_Y, rand() % 360);
        EXPECT_EQ(Parts[i].Degree_Z, (rand() % 4) * 90);
    }
    // Part 0's three angles are drawn only after every other part has been placed.
    EXPECT_EQ(Parts[0].Degree_X, (rand() % 4) * 90);
    EXPECT_EQ(Parts[0].Degree_Y, rand() % 360);
    EXPECT_EQ(Parts[0].Degree_Z, (rand() % 4) * 90);
    int first = rand() % 64;
    // The part chosen as rare also has its type redrawn.
    kind[first] = rand() % 3;
    int second = rand() % 64;
    // When the second pick repeats the first, no extra type draw happens, so every later draw
    // moves up by one.
    if (second != first) kind[second] = rand() % 3;
    for (int i = 0; i < PARTS_MAX; i++) {
        EXPECT_EQ(Parts[i].Type, kind[i]) << i;
        EXPECT_EQ(Parts[i].SkillFlag, (i == first || i == second) ? 1 : 0) << i;
    }
    for (int i = 0; i < ROCK_MAX; i++) {
        // Each rock axis is drawn from -250..249. The vector is normalized and scaled by 5, which
        // puts every rock 5 units from the origin.
        float x = (float)(rand() % 500 - 250);
        float y = (float)(rand() % 500 - 250);
        float z = (float)(rand() % 500 - 250);
        D3DXVECTOR3 v(x, y, z);
        D3DXVec3Normalize(&v, &v);
        EXPECT_NEAR(Rock[i].Pos.x, v.x * 5.0f, 1e-5f);
        // The expected Plus.z is the rock's own z divided by 20.
        EXPECT_NEAR(Rock[i].Plus.z, Rock[i].Pos.z / 20.0f, 1e-6f);
    }
    for (int i = 0; i < 6; i++) {
        // rand() % 300 / 100 uses integer division and gives 0, 1 or 2, so Bonus_Y is 3, 4 or 5.
        EXPECT_EQ(Bonus_Y[i], (float)(rand() % 300 / 100 + 3));
        // (rand() % 2) * 2 - 1 gives -1 or +1.
        EXPECT_EQ(Bonus_Y_Plus[i], (rand() % 2) * 2 - 1);
    }
}

TEST_F(Setup, OneRarePartWhenBothDrawsAgree) {
    // Find seeds whose two rare draws agree and differ.
    bool sawOne = false, sawTwo = false;
    // The loop stops early once both counts have been seen, and never goes past seed 399.
    for (unsigned seed = 1; seed < 400 && !(sawOne && sawTwo); seed++) {
        MatchSeedForTesting(seed);
        Initialize();
        int rare = 0;
        for (int i = 0; i < PARTS_MAX; i++) rare += Parts[i].SkillFlag;
        sawOne |= rare == 1;
        sawTwo |= rare == 2;
        EXPECT_TRUE(rare == 1 || rare == 2);
    }
    EXPECT_TRUE(sawOne);
    EXPECT_TRUE(sawTwo);
}

TEST_F(Setup, BothBlueprintsReadWithEmptySlotsAndNoBase) {
    MatchSeedForTesting(1);
    Initialize();
    EXPECT_EQ(Object[0].PartsNum, 3);
    EXPECT_EQ(Object[1].PartsNum, 2);
    for (int s = 0; s < 2; s++) {
        EXPECT_EQ(Object[s].BaseState, 0);
        // BasePos starts as all -999 and BaseState as 0 on both sides.
        EXPECT_EQ(Object[s].BasePos, D3DXVECTOR3(-999, -999, -999));
        for (int e = 0; e < Object[s].PartsNum; e++) {
            EXPECT_EQ(Object[s].SetParts[e].PartsNo, -999);
            EXPECT_FALSE(Object[s].SetParts[e].SetFlag);
            EXPECT_NEAR(Object[s].Parts[e].Sphere.Radius, sqrtf(3.0f), 1e-5f);
            EXPECT_EQ(Object[s].Parts[e].Sphere.Pos, D3DXVECTOR3(0, 0, 0));
        }
    }
    EXPECT_EQ(Object[1].Parts[1].Pos, D3DXVECTOR3(-2, 0, 0));
    // No message box means both blueprint files were found and read.
    EXPECT_TRUE(TestMessageBoxes().empty());
}

// The match is dirtied across skills, parts, blueprints and characters, then set up again with the
// same seed. Every dirtied field must come back to its start value.
TEST_F(Setup, SecondMatchForgetsTheFirst) {
    MatchSeedForTesting(8);
    Initialize();
    // Leave the first match in a messy state.
    Skill[0].Mode = 2;
    Skill[0].Object.PartsNum = 2;
    // {4, true} marks slot 0 as filled by part 4.
    Skill[0].Object.SetParts[0] = {4, true};
    Skill[1].Mode = 1;
    Parts[4].SkillState = 2;
    Parts[5].Throw.State = 2;
    Parts[5].Throw.Speed_Y = 2.5f;
    Parts[6].Plus = D3DXVECTOR3(0.3f, 1, 0.2f);
    Parts[6].Team = 1;
    Object[0].BaseState = 1;
    Object[0].SetParts[1] = {9, true};
    Chara[0][0].HaveFlag = 1;

    MatchSeedForTesting(8);
    Initialize();
    for (int s = 0; s < 2; s++) {
        EXPECT_EQ(Skill[s].Mode, 0);
        EXPECT_EQ(Skill[s].Object.PartsNum, 0);
        EXPECT_EQ(Skill[s].Object.BaseState, 0);
        EXPECT_FALSE(Skill[s].Object.DrawFlag);
    }
    for (int i = 0; i < PARTS_MAX; i++) {
        EXPECT_EQ(Parts[i].SkillState, 0);
        EXPECT_EQ(Parts[i].Throw.State, 0);
        EXPECT_EQ(Parts[i].Plus, D3DXVECTOR3(0, 0, 0));
        EXPECT_EQ(Parts[i].Team, 0);
    }
    EXPECT_EQ(Object[0].BaseState, 0);
    EXPECT_FALSE(Object[0].SetParts[1].SetFlag);
    EXPECT_EQ(Chara[0][0].HaveFlag, 0);
    EXPECT_EQ(CheckMatchInvariants(false), "");
}

TEST_F(Setup, MissingBlueprintStopsTheSetUpWithOneMessage) {
    // remove returns 0 only when the file was deleted, so a failure here stops the test before
    // Initialize.
    ASSERT_EQ(remove(ScratchDir::Object("TEST_OBJECT02.txt").c_str()), 0);
    MatchSeedForTesting(1);
    // A known value is planted in a rock. If set-up had gone on past the missing blueprint, it
    // would have overwritten it.
    Rock[0].Pos = D3DXVECTOR3(1, 2, 3);
    Initialize();
    ASSERT_EQ(TestMessageBoxes().size(), 1u);
    // The caption must match exactly the string the set-up passes for its error box.
    EXPECT_EQ(TestMessageBoxes()[0].caption, "エラー");
    EXPECT_EQ(Object[0].PartsNum, 3);
    // Object[1] reads TEST_OBJECT02, so removing that file leaves it with no parts while Object[0]
    // still has its 3.
    EXPECT_EQ(Object[1].PartsNum, 0);
    EXPECT_EQ(Rock[0].Pos, D3DXVECTOR3(1, 2, 3));  // the rest of the set-up did not run
    MSG msg;
    bool quit = false;
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) quit |= msg.message == WM_QUIT;
    EXPECT_TRUE(quit);
}

TEST_F(Setup, MissingPartMeshLeavesSpheresEmptyAndTheScatterEnds) {
    // The world is removed before Initialize, so no part mesh is loaded and every sphere keeps
    // radius 0.
    harness::RemoveWorld();
    MatchSeedForTesting(3);
    Initialize();
    for (int i = 0; i < PARTS_MAX; i++) EXPECT_EQ(Parts[i].Sphere.Radius, 0.0f);
    EXPECT_EQ(Object[0].Parts[0].Sphere.Radius, 0.0f);
}

TEST_F(Setup, HugePartsStillFindAPlace) {
    // A broken part mesh with an enormous sphere: the scatter gives up redrawing and goes on.
    harness::Put(&parts_x[0], harness::MakeBox(D3DXVECTOR3(-500, -500, -500), D3DXVECTOR3(500, 500, 500)));
    harness::Put(&parts_x[1], harness::MakeBox(D3DXVECTOR3(-500, -500, -500), D3DXVECTOR3(500, 500, 500)));
    // All three entries of parts_x are replaced, one for each of the three part types drawn by
    // rand() % 3.
    harness::Put(&parts_x[2], harness::MakeBox(D3DXVECTOR3(-500, -500, -500), D3DXVECTOR3(500, 500, 500)));
    MatchSeedForTesting(3);
    Initialize();
    // The last part still ends in state 3, and the blueprint is still read with its 3 slots.
    EXPECT_EQ(Parts[63].State, 3);
    EXPECT_EQ(Object[0].PartsNum, 3);
}

}  // namespace
