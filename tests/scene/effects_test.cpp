// Point sprites, hit stars, attack debris and the throw arc.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "assets/assets.h"
#include "scene/scene.h"
#include "scene_fixture.h"

namespace {

// Each test starts with empty Damage and Rock tables, so only the entries it fills can draw. It
// also runs inside one BeginScene/EndScene pair, so the effect functions can issue draws that the
// draw counter sees.
class EffectsTest : public SceneDeviceTest {
protected:
    void SetUp() override {
        SceneDeviceTest::SetUp();
        std::memset(Damage, 0, sizeof Damage);
        std::memset(Rock, 0, sizeof Rock);
        Device()->BeginScene();
    }
    void TearDown() override {
        Device()->EndScene();
        SceneDeviceTest::TearDown();
    }
};

TEST_F(EffectsTest, AStarIsDrawnFiftyTwoTimesAndFreedAfterItsLastDrawAtAlphaZero) {
    Damage[5].LiveFlag = 1;
    Damage[5].Size = 0.0f;  // still drawn, as the smallest dot
    Damage[5].Color = {255, 255, 255, 0};
    Damage[5].Pos = D3DXVECTOR3(0, 4, 0);
    Damage[5].Plus = D3DXVECTOR3(0.1f, 0.3f, 0);
    TestResetDrawCallCount();
    int calls = 0;
    // Calls until the star frees itself. The cap of 100 ends the loop for a star that never frees,
    // instead of hanging the test.
    while (Damage[5].LiveFlag == 1 && calls < 100) {
        DamagedEffect();
        calls++;
    }
    // Worked through, the expected height is 4 + 15.6 - 0.02 * 1326 = -6.92, well below where the
    // star started.
    EXPECT_EQ(calls, 52);
    EXPECT_EQ(TestDrawCallCount(), 52u);
    EXPECT_EQ(Damage[5].Color.A, -5);
    // Falling under its own gravity: 52 steps of +0.3 less 0.02 per step.
    EXPECT_NEAR(Damage[5].Pos.y, 4.0f + 52 * 0.3f - 0.02f * (51 * 52 / 2), 1e-3f);
}

TEST_F(EffectsTest, ASparkIsDrawnInTheOuterBandOnRespawnAndClosesInWithinFiftyFourToFiftySixCalls) {
    // A fixed seed makes the forty respawn positions repeatable from run to run.
    srand(7);
    for (int n = 0; n < 40; n++) {
        _ROCK rock = {};
        TestResetDrawCallCount();
        RockEffect(&rock, D3DXVECTOR3(0, 1, 0));  // at the centre: respawns and draws magenta twice
        EXPECT_EQ(TestDrawCallCount(), 2u);
        // The respawning call counts as the first. The loop then calls until the spark is within
        // 0.03 of the centre, capped at 200 calls.
        int calls = 1;
        while (D3DXVec3Length(&rock.Pos) > 0.03f && calls < 200) {
            RockEffect(&rock, D3DXVECTOR3(0, 1, 0));
            calls++;
        }
        EXPECT_GE(calls, 54);
        EXPECT_LE(calls, 56);
        EXPECT_TRUE(std::isfinite(rock.Pos.x));
    }
}

TEST_F(EffectsTest, TheThrowArcHasElevenDotsAtTheStartingPowerAndNoneWhenAimedFlat) {
    _CHARA chara = {};
    chara.Pos = D3DXVECTOR3(0, 0, 0);
    chara.Degree_Y = 90;
    _THROW th = {};
    th.Power = 3.0f;
    th.Degree = 60.0f;
    TestResetDrawCallCount();
    LocusFunc(chara, th, 0);
    EXPECT_EQ(TestDrawCallCount(), 11u);

    // More power lengthens the arc, so it must draw more than the eleven dots of power 3.
    th.Power = 4.0f;
    TestResetDrawCallCount();
    LocusFunc(chara, th, 0);
    EXPECT_GT(TestDrawCallCount(), 11u);

    th.Power = 3.0f;
    th.Degree = 0.0f;
    TestResetDrawCallCount();
    LocusFunc(chara, th, 0);
    EXPECT_EQ(TestDrawCallCount(), 0u);

    // Standing high, the arc runs on below the surface down to height 1.
    chara.Pos.y = 20.0f;
    TestResetDrawCallCount();
    LocusFunc(chara, th, 0);
    EXPECT_EQ(TestDrawCallCount(), 9u);  // heights 20, 19.5, 18.5, 17, 15, 12.5, 9.5, 6, 2; then -2.5
}

}  // namespace
