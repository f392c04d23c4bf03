// World drawing: what each piece draws and the device state it leaves for the next.
#include <cstring>

#include "match_fixture.h"

namespace {

class WorldTest : public MatchSceneTest {
protected:
    void SetUp() override {
        MatchSceneTest::SetUp();
        if (HasFatalFailure()) return;
        StartMatch(1);
        Frame();
        Device()->BeginScene();
    }
    void TearDown() override {
        Device()->EndScene();
        MatchSceneTest::TearDown();
    }
    // Resets the draw counter just before running `draw` and reads it right after, so the count
    // covers that one call and nothing drawn during setup or earlier steps.
    uint64_t Draws(void (*draw)()) {
        TestResetDrawCallCount();
        draw();
        return TestDrawCallCount();
    }
};

// The cull mode is forced to none before DrawGround, so the second check shows DrawGround itself
// sets counter-clockwise culling again. A left-over state from the match frame would not pass it.
TEST_F(WorldTest, AMatchFrameLeavesCullingOfCounterClockwiseFacesOn) {
    EXPECT_EQ(RenderState(D3DRS_CULLMODE), (DWORD)D3DCULL_CCW);
    Device()->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    DrawGround();
    EXPECT_EQ(RenderState(D3DRS_CULLMODE), (DWORD)D3DCULL_CCW);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    EXPECT_TRUE(GroundMatrix == identity);
}

TEST_F(WorldTest, SmokeDrawsEachLivePuffOnceAndTurnsLightingAndDepthWritesBackOn) {
    // Static keeps the SMOKE_MAX records off the stack. The memset clears every LiveFlag, so only
    // the five puffs set below are live.
    static _SMOKE puffs[SMOKE_MAX];
    std::memset(puffs, 0, sizeof puffs);
    for (int i : {0, 3, 7, 20, 31}) {
        puffs[i].LiveFlag = 1;
        puffs[i].Size = 1.0f;
        puffs[i].Alpha = 300;  // only its low 8 bits count
    }
    TestResetDrawCallCount();
    DrawSmoke(puffs, 45);
    // Five live puffs at indices 0, 3, 7, 20 and 31 give five draws. The dead slots between them
    // add none.
    EXPECT_EQ(TestDrawCallCount(), 5u);
    EXPECT_EQ(RenderState(D3DRS_LIGHTING), (DWORD)TRUE);
    EXPECT_EQ(RenderState(D3DRS_ZWRITEENABLE), (DWORD)TRUE);
    DWORD fvf = 0;
    Device()->GetFVF(&fvf);
    EXPECT_EQ(fvf, 0x142u);
}

TEST_F(WorldTest, TheArrowShowsOnlyWhileATargetIsBeingChosenAndLeavesLightingOff) {
    // With both modes at 0 nothing is drawn. Setting Skill[1] to mode 2 with target 2 of team 1
    // gives exactly one draw.
    Skill[0].Mode = Skill[1].Mode = 0;
    EXPECT_EQ(Draws(DrawArrow), 0u);
    EXPECT_EQ(RenderState(D3DRS_LIGHTING), (DWORD)FALSE);
    Skill[1].Mode = 2;
    Skill[1].TargetTeam = 1;
    Skill[1].TargetNo = 2;
    EXPECT_EQ(Draws(DrawArrow), 1u);
    Skill[0].Mode = 2;
    Skill[0].TargetTeam = 0;
    Skill[0].TargetNo = 7;  // outside the side's three: no arrow for it
    EXPECT_EQ(Draws(DrawArrow), 1u);
    // Skill is shared by the scene code, so both modes go back to 0 and no arrow is left for later
    // drawing.
    Skill[0].Mode = Skill[1].Mode = 0;
}

TEST_F(WorldTest, TheAuraDrawsTwoPassesOfItsPanelsAndRestoresTheBlend) {
    TestResetDrawCallCount();
    AuraEffect(D3DXVECTOR3(0, 0, 0), 50, 1.2f, 2.0f, 2, _MY_COLOR{255, 255, 0, 0}, 5);
    // The count grows with the last argument: 7 panels gives 2 x 2 x 7 = 28, as checked below.
    EXPECT_EQ(TestDrawCallCount(), 20u);  // 2 passes x 2 rings x 5 panels
    EXPECT_EQ(RenderState(D3DRS_DESTBLEND), (DWORD)D3DBLEND_INVSRCALPHA);
    EXPECT_EQ(RenderState(D3DRS_CULLMODE), (DWORD)D3DCULL_CCW);
    EXPECT_EQ(RenderState(D3DRS_LIGHTING), (DWORD)FALSE);
    TestResetDrawCallCount();
    AuraEffect(D3DXVECTOR3(0, 0, 0), 50, 1.2f, 2.0f, 2, _MY_COLOR{255, 255, 0, 0}, 7);
    EXPECT_EQ(TestDrawCallCount(), 28u);
}

// Each RenderProc adds one spark per attacking character per view. One attacker takes RockNum from
// 0 to 1. A second attacker adds two more, 1 to 3, and at 199 the count stops at 200.
TEST_F(WorldTest, DebrisGrowsByOneSparkPerAttackerAndViewUpToTwoHundred) {
    for (int s = 0; s < 2; s++)
        for (int m = 0; m < 3; m++) Chara[s][m].AttackFlag = 0;
    Chara[0][1].AttackFlag = 1;
    RockNum = 0;
    RenderProc();
    EXPECT_EQ(RockNum, 1);
    Chara[1][2].AttackFlag = 1;
    RenderProc();
    EXPECT_EQ(RockNum, 3);
    RockNum = 199;
    RenderProc();
    EXPECT_EQ(RockNum, 200);
    RockNum = 5000;  // a count beyond the sparks never reads past them
    RenderProc();
    // Clears the two attack flags set here so later frames start with no attackers.
    Chara[0][1].AttackFlag = Chara[1][2].AttackFlag = 0;
}

}  // namespace
