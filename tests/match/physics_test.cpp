// Character and part movement: landing priorities, push-out, friction, field limits, docking,
// bases, throws and the skill blueprint of a landed rare part.
#include <gtest/gtest.h>

#include "common/invariants.h"
#include "compat/testing/testing.h"
#include "harness.h"
#include "workdir.h"

namespace {

// Fixture giving each test the harness world (2 x 2 x 2 part boxes, a flat stage at y 0, 12 x 12
// base slabs) and freshly reset records. Tests that loop over cases call SetUp again for each
// case. That re-puts the meshes (Put releases the old one first) and clears every part, character,
// base and skill left by the previous case.
class Physics : public ::testing::Test {
protected:
    void SetUp() override {
        harness::InstallWorld();
        harness::ResetRecords();
        // Tests that count message boxes see only the ones their own steps opened.
        TestClearMessageBoxes();
    }
    void TearDown() override {
        harness::RemoveWorld();
        TestResetWindowLayer();
    }
    // One character step as the match step runs it.
    void StepChara(_CHARA* c) {
        // Characters gain 0.08 of downward speed before they move, so one from rest ends a free
        // step with Plus.y -0.08. The "falling onto a part" case expects this: 2.5 goes to 2.42.
        c->Plus.y -= 0.08f;
        MoveChara(c);
        c->Sphere.Pos = c->Pos;
    }
    // One part step as the match step runs it.
    void StepPart(int i) {
        _PARTS* p = &Parts[i];
        p->Plus.y -= 0.05f;
        // ThrowFunc runs only for a part whose throw is in flight (Throw.State 2); every other
        // part just falls 0.05 faster each step.
        if (p->Throw.State == 2) ThrowFunc(&p->Plus, &p->Throw);
        MoveParts(p);
        // The matrix is rebuilt from the part's Degree angles at its new position, as SetUp's
        // PartMatrix does.
        harness::PartMatrix(p, p->Pos);
        p->Sphere.Pos = p->Pos;
    }
    // Built with each fixture, so the voice pools are fresh per test. A voice stays playing once
    // started, so Playing counts the voices started by this test's steps.
    harness::SoundPools sounds_;
    // Marks side s's base as landed at `at` without its descent. The slab top is 1 below the
    // origin, so a base at y 2.5 has its top at 1.5.
    void LandBase(int s, D3DXVECTOR3 at) {
        Object[s].BaseState = 1;
        Object[s].BasePos = at;
        D3DXMatrixTranslation(&Object[s].BaseMatrix, at.x, at.y, at.z);
    }
};

// ---------------------------------------------------------------- characters

TEST_F(Physics, CharacterLandsOnStagePartOrBase) {
    _CHARA* c = &Chara[0][0];
    struct Case {
        const char* what;
        float y;
        bool part, base;
        float expectY, expectPlusY;
    } cases[] = {
        {"on the stage", 0.0f, false, false, 0.0f, 0.0f},
        {"just above the stage", 0.05f, false, false, 0.0f, 0.0f},
        {"hovering just above a part", 2.05f, true, false, 2.05f, 0.0f},  // part top at 2
        {"falling onto a part", 2.5f, true, false, 2.42f, -0.08f},
        {"onto a base", 1.55f, false, true, 1.5f, -0.05f},  // base top at 1.5
    };
    // SetUp runs again here so that parts and bases placed by an earlier case are gone. The
    // pointer c stays valid because Chara is a fixed array.
    for (const Case& k : cases) {
        SetUp();
        c->Pos = c->Sphere.Pos = D3DXVECTOR3(10, k.y, 10);
        // A part centred at y 1 has its top at 2, since the part boxes span 1 either side of the
        // centre.
        if (k.part) harness::Place(0, D3DXVECTOR3(10, 1, 10), 2);
        // Base top at 1.5. The character at 1.55 falls to 1.47, below the top, and is set back
        // onto it.
        if (k.base) LandBase(0, D3DXVECTOR3(10, 2.5f, 10));
        StepChara(c);
        EXPECT_NEAR(c->Pos.y, k.expectY, 1e-5f) << k.what;
        EXPECT_NEAR(c->Plus.y, k.expectPlusY, 1e-5f) << k.what;
    }
}

TEST_F(Physics, BaseBelowTheStageSurfaceDoesNotCount) {
    _CHARA* c = &Chara[0][0];
    c->Pos = c->Sphere.Pos = D3DXVECTOR3(10, 0.05f, 10);
    // The landing test must ignore a base top below the stage, so the character still stands on
    // the stage at 0.
    LandBase(1, D3DXVECTOR3(10, 0.5f, 10));  // top at -0.5, under the stage at 0
    StepChara(c);
    EXPECT_EQ(c->Pos.y, 0.0f);
    EXPECT_EQ(c->Plus.y, 0.0f);
}

TEST_F(Physics, NoStageUnderfootMeansNoLanding) {
    // With stage 0's mesh gone, the character just falls one gravity step. The floor is put back
    // afterwards.
    harness::Put(&ground_x[0], nullptr);
    _CHARA* c = &Chara[0][0];
    c->Pos = c->Sphere.Pos = D3DXVECTOR3(10, 0.0f, 10);
    StepChara(c);
    EXPECT_NEAR(c->Pos.y, -0.08f, 1e-6f);
    harness::Put(&ground_x[0], harness::MakeFloor(0.0f, 60.0f));
}

// The friction cases show that each axis loses 0.1 before the move. The diagonal 0.2121 per axis
// (length 0.3) becomes 0.1121, more than a cut along the direction would take. At x 47.5, a speed
// of 0.6 becomes 0.5 and would reach 48, which is refused, so the character stays at 47.5. A speed
// of 0.5 becomes 0.4 and reaches 47.9. A character found beyond the limit is put back at 47 or
// -47.
TEST_F(Physics, FrictionAndFieldLimits) {
    _CHARA* c = &Chara[0][0];
    struct Case {
        const char* what;
        float x, plusX, plusZ, expectX, expectZ, expectPlusX;
    } cases[] = {
        {"step along z loses 0.1", 0, 0, 0.3f, 0, 0.2f, 0},
        {"diagonal loses more", 0, 0.2121320f, 0.2121320f, 0.1121320f, 0.1121320f, 0.1121320f},
        {"step to exactly the edge is refused", 47.5f, 0.6f, 0, 47.5f, 0, 0.5f},
        {"step inside the edge", 47.5f, 0.5f, 0, 47.9f, 0, 0.4f},
        {"found outside comes back", 49.0f, 0, 0, 47.0f, 0, 0},
        {"found outside on the other side", -48.5f, 0, 0, -47.0f, 0, 0},
    };
    for (const Case& k : cases) {
        SetUp();
        c->Pos = c->Sphere.Pos = D3DXVECTOR3(k.x, 0, 0);
        c->Plus = D3DXVECTOR3(k.plusX, 0, k.plusZ);
        StepChara(c);
        EXPECT_NEAR(c->Pos.x, k.expectX, 1e-5f) << k.what;
        EXPECT_NEAR(c->Pos.z, k.expectZ, 1e-5f) << k.what;
        EXPECT_NEAR(c->Plus.x, k.expectPlusX, 1e-5f) << k.what;
    }
}

TEST_F(Physics, WalkingIntoAPartPushesOutAndPicksTheOneAhead) {
    _CHARA* c = &Chara[0][0];
    c->Pos = c->Sphere.Pos = D3DXVECTOR3(0, 0, 0);
    c->Plus = D3DXVECTOR3(0, 0, 0.3f);
    // Part 3 is nearer to the start in index order but lies behind the walk, so the candidate must
    // come from the direction of travel.
    harness::Place(3, D3DXVECTOR3(0, 1, -1.5f), 2);  // behind, lower index
    harness::Place(9, D3DXVECTOR3(0.5f, 1, 1.8f), 2);  // ahead
    StepChara(c);
    EXPECT_EQ(c->TouchPartsNo, 9);
    float dx = c->Pos.x - 0.5f, dz = (c->Pos.z - 0.2f) - 1.8f;  // pushed to 2.5, then the step
    EXPECT_NEAR(sqrtf(dx * dx + dz * dz), 2.5f, 1e-4f);
    // Standing still keeps the candidate.
    c->Plus = D3DXVECTOR3(0, 0, 0);
    // Standing still must keep TouchPartsNo as it is.
    StepChara(c);
    EXPECT_EQ(c->TouchPartsNo, 9);
}

TEST_F(Physics, FittedAndCarriedPartsPushOutButAreNotTaken) {
    // State 1 is a part held by a character of the other side (Chara[1][0] holds it), and state 4
    // is a fitted part. Both must push the character out and set TouchPartsNo, yet TakeParts
    // refuses both.
    for (int state : {1, 4}) {
        SetUp();
        _CHARA* c = &Chara[0][0];
        c->Pos = c->Sphere.Pos = D3DXVECTOR3(0, 0, 0);
        c->Plus = D3DXVECTOR3(0, 0, 0.3f);
        harness::Place(5, D3DXVECTOR3(0, 1, 2.0f), state);
        if (state == 1) {
            Chara[1][0].HaveFlag = 1;
            Chara[1][0].HavePartsNo = 5;
        }
        StepChara(c);
        EXPECT_EQ(c->TouchPartsNo, 5);
        // The part centre at z 2.0 minus the push distance of 2.5 gives -0.5. The step of 0.2 (0.3
        // less friction) is then added.
        EXPECT_NEAR(c->Pos.z, -0.5f + 0.2f, 1e-4f);
        EXPECT_FALSE(TakeParts(c, 0));
    }
}

TEST_F(Physics, StraightAboveThePartsCentrePushesBackAlongTheFacing) {
    _CHARA* c = &Chara[0][0];
    // Facing +x. The character stands under the part's centre, where no sideways offset gives a
    // push direction, so it is pushed back along its facing: x 5 - 2.5, then the 0.2 step.
    D3DXMatrixRotationY(&c->RotMatrix, 90 * 0.017453292f);
    c->Pos = c->Sphere.Pos = D3DXVECTOR3(5, -0.5f, 5);
    c->Plus = D3DXVECTOR3(0.3f, 0.5f, 0);  // rising: no landing test
    harness::Place(5, D3DXVECTOR3(5, 1, 5), 2);
    StepChara(c);
    EXPECT_NEAR(c->Pos.x, 5 - 2.5f + 0.2f, 1e-4f);
    EXPECT_NEAR(c->Pos.z, 5.0f, 1e-4f);
    EXPECT_EQ(CheckMatchInvariants(), "");
}

TEST_F(Physics, KnockedCharacterFliesLandsDizzyAndWakes) {
    _CHARA* c = &Chara[0][0];
    c->Pos = c->Sphere.Pos = D3DXVECTOR3(0, 0, -20);
    // Attack is called with Chara[1][0] as attacker, and the victim leaves in flight (Flag 1). In
    // the air its Plus.z must stay 0.3 each step, because friction does not apply.
    Attack(&Chara[1][0], c);
    EXPECT_EQ(c->Flag, 1);
    int landedAt = 0;
    for (int step = 1; step <= 80 && landedAt == 0; step++) {
        JudgeCharaStatus(c);
        StepChara(c);
        if (c->Flag == 1) {
            EXPECT_EQ(c->Plus.z, 0.3f) << "no friction in the air, step " << step;
        }
        if (c->Flag == 2) landedAt = step;
    }
    EXPECT_TRUE(landedAt == 49 || landedAt == 50) << landedAt;
    EXPECT_EQ(c->Pos.y, 0.0f);
    // Pause steps do not count; play steps do, and the 301st wakes it.
    for (int step = 0; step < 100; step++) StepChara(c);
    for (int step = 1; step <= 300; step++) {
        JudgeCharaStatus(c);
        StepChara(c);
    }
    EXPECT_EQ(c->Flag, 2);
    JudgeCharaStatus(c);
    EXPECT_EQ(c->Flag, 0);
}

// ---------------------------------------------------------------- parts

TEST_F(Physics, FallingPartDocksExactlyOnTop) {
    harness::Place(1, D3DXVECTOR3(2, 1, 3), 2);
    harness::Place(2, D3DXVECTOR3(2.4f, 4, 3.1f), 3);
    Parts[2].Throw.State = 2;
    int steps = 0;
    while (Parts[2].State == 3 && steps < 100) {
        // Throw.State is set to 2 only before the first step, and MoveParts decides it from then
        // on. ThrowFunc is never called here, so the part only falls. Landing must clear the state
        // to 0.
        Parts[2].Throw.State = steps == 0 ? 2 : Parts[2].Throw.State;
        Parts[2].Plus.y -= 0.05f;
        MoveParts(&Parts[2]);
        harness::PartMatrix(&Parts[2], Parts[2].Pos);
        Parts[2].Sphere.Pos = Parts[2].Pos;
        steps++;
    }
    EXPECT_EQ(Parts[2].State, 2);
    EXPECT_EQ(Parts[2].Pos.x, 2.0f);
    EXPECT_EQ(Parts[2].Pos.z, 3.0f);
    // Docking snaps the part onto the centre line of part 1 (x 2, z 3), 2.2 above its centre: 1 +
    // 2.2 = 3.2.
    EXPECT_FLOAT_EQ(Parts[2].Pos.y, 3.2f);
    EXPECT_EQ(Parts[2].Plus, D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(Parts[2].Throw.State, 0);
    EXPECT_EQ(Parts[1].UpParts, &Parts[2]);
    EXPECT_EQ(Parts[2].DownParts, &Parts[1]);
    // Exactly one docking voice means the dock happened once, not again on each later step.
    EXPECT_EQ(harness::SoundPools::Playing(lpDockingParts), 1);
    EXPECT_EQ(CheckMatchInvariants(false), "");
}

TEST_F(Physics, DockingOnAFallingPartKeepsFalling) {
    harness::Place(1, D3DXVECTOR3(2, 5, 3), 3);
    // Part 2 docks on part 1 even though part 1 is itself falling, and it stays in state 3.
    harness::Place(2, D3DXVECTOR3(2, 7.1f, 3), 3);
    Parts[2].Plus.y = -0.2f;
    StepPart(2);
    EXPECT_EQ(Parts[2].DownParts, &Parts[1]);
    EXPECT_EQ(Parts[2].State, 3);
}

TEST_F(Physics, OccupiedPartStopsButDoesNotTakeADockingPart) {
    harness::Place(1, D3DXVECTOR3(0, 1, 0), 2);
    harness::Place(2, D3DXVECTOR3(1.9f, 3.2f, 0), 2);  // columns shear: x never follows
    harness::Dock(1, 2);
    // Part 1 already carries part 2, so part 3 must stop its fall (Plus.y 0) yet stay unlinked,
    // keep falling state, and start no docking voice.
    harness::Place(3, D3DXVECTOR3(-0.5f, 3.1f, 0), 3);  // over part 1's top, beside part 2
    Parts[3].Plus = D3DXVECTOR3(0, -0.1f, 0);
    StepPart(3);
    EXPECT_EQ(Parts[3].State, 3);
    EXPECT_EQ(Parts[3].Plus.y, 0.0f);
    EXPECT_EQ(Parts[3].DownParts, nullptr);
    EXPECT_EQ(Parts[1].UpParts, &Parts[2]);
    EXPECT_EQ(harness::SoundPools::Playing(lpDockingParts), 0);
}

TEST_F(Physics, PutDownPartLandsAheadOfTheCharacter) {
    _CHARA* c = &Chara[0][0];
    c->Pos = D3DXVECTOR3(0, 0, 0);
    c->HaveFlag = 1;
    c->HavePartsNo = 4;
    Parts[4].State = 1;
    // PutParts is called on the part held in hand (state 1).
    PutParts(c);
    int steps = 0;
    while (Parts[4].State == 3 && steps < 100) {
        StepPart(4);
        steps++;
        EXPECT_EQ(CheckMatchInvariants(), "");
    }
    // From the put-down, the part lands at y 1 in 21 steps, 5.15 ahead in z, still moving 0.15 per
    // step along z.
    EXPECT_EQ(steps, 21);
    EXPECT_EQ(Parts[4].Pos.y, 1.0f);
    EXPECT_NEAR(Parts[4].Pos.z, 5.15f, 1e-3f);
    EXPECT_NEAR(Parts[4].Plus.z, 0.15f, 1e-5f);
}

TEST_F(Physics, PartWithNoHolderPushesOutAlongItsOwnVelocity) {
    // Knocked out of a character's hands (no holder) into another part.
    harness::Place(4, D3DXVECTOR3(10, 1.2f, 10), 3);
    // A part with no holder (CharaNo -999) is pushed out along its own velocity: 11.5 - 2.5, then
    // its 0.5 step in x.
    Parts[4].CharaNo = -999;
    Parts[4].Team = 1;
    Parts[4].Plus = D3DXVECTOR3(0.5f, 0.3f, 0);
    harness::Place(6, D3DXVECTOR3(11.5f, 1, 10), 2);
    StepPart(4);
    EXPECT_NEAR(Parts[4].Pos.x, 11.5f - 2.5f + 0.5f, 1e-4f);
    EXPECT_EQ(CheckMatchInvariants(), "");
}

TEST_F(Physics, PartWithAWrongOwnIndexNeverLandsOnItself) {
    harness::Place(7, D3DXVECTOR3(0, 1.02f, 0), 3);
    // MyNo disagrees with the part's index. Part 0 rests far away at (-45, -50, -45), so a match
    // on MyNo would be the part itself. The part must instead land on the stage: 1.02 - 0.06 goes
    // below 1 and is set to 1.
    Parts[7].MyNo = 0;
    Parts[7].Plus.y = -0.01f;
    StepPart(7);
    EXPECT_EQ(Parts[7].UpParts, nullptr);
    EXPECT_EQ(Parts[7].DownParts, nullptr);
    EXPECT_EQ(Parts[7].State, 2);  // on the stage
    EXPECT_EQ(Parts[7].Pos.y, 1.0f);
}

TEST_F(Physics, PartGlidesOverALandedBaseAndFitsOnTheWay) {
    // The slot lies 6 ahead in z. Moving 0.25 per step, the part glides at centre height 2.5 until
    // SetObject fits it, giving state 4. The one filled slot makes JudgeObject true.
    LandBase(0, D3DXVECTOR3(0, 2.5f, 0));  // top at 1.5: a gliding centre stays at 2.5
    Object[0].PartsNum = 1;
    Object[0].Parts[0].Type = 0;
    Object[0].Parts[0].Pos = Object[0].Parts[0].Sphere.Pos = D3DXVECTOR3(0, 2.5f, 3);
    Object[0].Parts[0].Sphere.Radius = sqrtf(3.0f);
    Object[0].SetParts[0].PartsNo = -999;
    harness::Place(4, D3DXVECTOR3(0, 2.5f, -3), 3);
    Parts[4].Plus = D3DXVECTOR3(0, 0, 0.25f);
    int steps = 0;
    while (Parts[4].State == 3 && steps < 60) {
        StepPart(4);
        SetObject(&Object[0], Parts, PARTS_MAX);
        steps++;
        if (Parts[4].State == 3) {
            EXPECT_NEAR(Parts[4].Pos.y, 2.5f, 1e-4f) << steps;
        }
    }
    EXPECT_EQ(Parts[4].State, 4);
    EXPECT_TRUE(JudgeObject(&Object[0]));
}

TEST_F(Physics, ThrownPartFliesForwardAndLands) {
    harness::Place(4, D3DXVECTOR3(0, 3, 0), 3);
    _PARTS* p = &Parts[4];
    p->CharaNo = 0;
    p->Team = 0;
    // Power 3 at 60 degrees from ResetRecords gives Speed_Z 1.5 and Speed_Y about 2.6. Per step, z
    // still advances by exactly 0.3 while the part flies.
    p->Throw.Speed_Z = (float)(p->Throw.Power * cos(p->Throw.Degree * 3.1415926 / 180.0));
    p->Throw.Speed_Y = (float)(p->Throw.Power * sin(p->Throw.Degree * 3.1415926 / 180.0));
    D3DXMatrixRotationY(&p->Throw.RotMatrix, 0.0f);
    p->Throw.State = 2;
    int steps = 0;
    float lastZ = p->Pos.z, maxY = p->Pos.y;
    while (p->State == 3 && steps < 200) {
        StepPart(4);
        steps++;
        if (p->State == 3) {
            EXPECT_NEAR(p->Pos.z - lastZ, 0.3f, 1e-5f) << steps;
        }
        lastZ = p->Pos.z;
        if (p->Pos.y > maxY) maxY = p->Pos.y;
    }
    EXPECT_EQ(p->State, 2);
    EXPECT_EQ(p->Throw.State, 0);
    EXPECT_EQ(p->Pos.y, 1.0f);
    EXPECT_GE(steps, 55);
    EXPECT_LE(steps, 58);
    EXPECT_GT(maxY, 9.0f);
}

// ---------------------------------------------------------------- skill blueprints

class SkillStart : public Physics {
protected:
    void SetUp() override {
        Physics::SetUp();
        // One slot holding kind 0 at local z 2, and a second file with two slots. Part 9 is a rare
        // part of side 1 ready for its skill. It falls at 0.2 from just above its stage height of
        // 1, so it lands in the first StepPart.
        const harness::Slot one[1] = {{0, 0, 0, 2}};
        const harness::Slot two[2] = {{1, 0, 0, 2}, {2, 0, 0, -2}};
        harness::WriteBlueprint(ScratchDir::Object("TEST_OBJECT01.txt"), one, 1);
        harness::WriteBlueprint(ScratchDir::Object("TEST_OBJECT02.txt"), two, 2);
        harness::Place(9, D3DXVECTOR3(10, 1.1f, -10), 3);
        Parts[9].SkillFlag = 1;
        Parts[9].SkillState = 1;
        Parts[9].Team = 1;
        Parts[9].Plus.y = -0.2f;
    }
    ScratchDir dir_;
};

TEST_F(SkillStart, RarePartLandingStartsItsSidesSkillBlueprint) {
    // rand() % 2 under seed 11 predicts the blueprint file the landing picks. Reseeding makes the
    // landing draw that same value.
    srand(11);
    int file = rand() % 2;
    srand(11);
    StepPart(9);
    EXPECT_EQ(Parts[9].State, 2);
    EXPECT_EQ(Parts[9].SkillState, 2);
    _SKILL& k = Skill[1];
    EXPECT_EQ(k.Mode, 1);
    EXPECT_TRUE(k.Object.DrawFlag);
    EXPECT_EQ(k.Object.BaseState, 1);
    ASSERT_EQ(k.Object.PartsNum, file == 0 ? 1 : 2);
    // Slots are placed relative to the landing point: (10, 1, -10) plus the slot's local z 2.
    EXPECT_EQ(k.Object.Parts[0].Pos, D3DXVECTOR3(10, 1, -8));
    EXPECT_EQ(k.Object.Parts[0].Sphere.Pos, k.Object.Parts[0].Pos);
    EXPECT_EQ(k.Object.SetParts[0].PartsNo, -999);
    EXPECT_EQ(Skill[0].Mode, 0);
}

TEST_F(SkillStart, NothingStartsWhileTheSidesSkillIsBeingFilled) {
    // Mode 1 means side 1's skill is being filled. A landing then starts nothing and leaves the
    // part's SkillState at 1, ready for later.
    Skill[1].Mode = 1;
    StepPart(9);
    EXPECT_EQ(Parts[9].State, 2);
    EXPECT_EQ(Parts[9].SkillState, 1);
    EXPECT_EQ(Skill[1].Object.PartsNum, 0);
}

TEST_F(SkillStart, AChoosingSideGetsANewBlueprint) {
    // Mode 2 means the side is choosing. A landing then replaces the blueprint and returns the
    // side to Mode 1.
    Skill[1].Mode = 2;
    StepPart(9);
    EXPECT_EQ(Skill[1].Mode, 1);
    EXPECT_GT(Skill[1].Object.PartsNum, 0);
}

TEST_F(SkillStart, UnreadableSkillFileChangesNothing) {
    // Both files are unreadable. The loader must leave the skill untouched, keep the part ready,
    // and open exactly one message box.
    const harness::Slot bad[1] = {{5, 0, 0, 0}};  // kind 5 does not exist
    harness::WriteBlueprint(ScratchDir::Object("TEST_OBJECT01.txt"), bad, 1);
    harness::WriteBlueprint(ScratchDir::Object("TEST_OBJECT02.txt"), bad, 1);
    StepPart(9);
    EXPECT_EQ(Skill[1].Mode, 0);
    EXPECT_FALSE(Skill[1].Object.DrawFlag);
    EXPECT_EQ(Skill[1].Object.BaseState, 0);
    EXPECT_EQ(Parts[9].SkillState, 1);
    ASSERT_EQ(TestMessageBoxes().size(), 1u);
    EXPECT_EQ(TestMessageBoxes()[0].text, "オブジェクトが正常に読み込めませんでした。");
}

TEST_F(SkillStart, DockedRarePartMustBePickedUpAgain) {
    harness::Place(2, D3DXVECTOR3(10, 1, -10), 2);
    // The part docks on part 2 instead of landing on the stage. Its SkillState drops to 0, so it
    // must be picked up and landed again.
    Parts[9].Pos = Parts[9].Sphere.Pos = D3DXVECTOR3(10, 3.15f, -10);
    StepPart(9);
    EXPECT_EQ(Parts[9].DownParts, &Parts[2]);
    EXPECT_EQ(Parts[9].SkillState, 0);
    EXPECT_EQ(Skill[1].Mode, 0);
}

}  // namespace
