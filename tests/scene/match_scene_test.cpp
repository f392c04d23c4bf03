// The match scene's frame gate, hot keys, result length, cameras and its guards against bad state.
#include <cmath>
#include <cstring>
#include <utility>

#include "frontend/frontend.h"
#include "match/match.h"
#include "platform/model.h"
#include "match_fixture.h"

namespace {

// Drains the thread's message queue with PM_REMOVE and returns true at the first WM_QUIT. Every
// other message before it is discarded, so a false result also leaves the queue empty.
bool QuitPosted() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        if (msg.message == WM_QUIT) return true;
    return false;
}

// The scene step is gated on 16 ms since PrevTime. A call 15 ms after the last frame must change
// nothing: no draw, no clock, no motion, no count-down, no scene switch. One more millisecond then
// lets the whole frame run.
TEST_F(MatchSceneTest, ACallWithinSixteenMillisecondsOfTheLastFrameDoesNothingAtAll) {
    StartMatch(1);
    Frame(3);
    const int32_t prev = PrevTime;
    const float clock = Chara[0][0].MotionTime;
    const int32_t countDown = CountDownCnt;
    // Both hot keys are held before the gated call, to show that even the key checks are skipped
    // inside the gate.
    TestSetKey('P', true);
    TestSetKey(VK_ESCAPE, true);
    TestResetDrawCallCount();
    TestAdvanceClock(15);
    GameMain();
    EXPECT_EQ(TestDrawCallCount(), 0u);
    EXPECT_EQ(PrevTime, prev);
    EXPECT_EQ(Chara[0][0].MotionTime, clock);
    EXPECT_EQ(CountDownCnt, countDown);
    EXPECT_EQ(pp, GameMain);  // not even the hot keys

    // 15 + 1 = 16 ms since PrevTime, exactly the gate. PrevTime then advances by those 16 ms.
    TestAdvanceClock(1);
    GameMain();
    EXPECT_GT(TestDrawCallCount(), 0u);
    EXPECT_EQ(PrevTime, prev + 16);
    EXPECT_EQ(pp, GameEnd);
    EXPECT_EQ(GoToFlag, 3);  // with both keys down, Esc wins
}

// The difference is taken on the unsigned 32-bit clock. From 0xFFFFFFF8, a clock of 7 is 15 ms on
// (blocked) and a clock of 8 is 16 ms on (runs).
TEST_F(MatchSceneTest, TheGateMeasuresAcrossTheClocksWrapAround) {
    StartMatch(1);
    TestSetClock(0xFFFFFFF8u);
    GameMain();
    // PrevTime is a signed int32_t, so it is cast to DWORD to compare with the raw clock value.
    EXPECT_EQ((DWORD)PrevTime, 0xFFFFFFF8u);
    TestResetDrawCallCount();
    TestSetClock(0x00000007u);  // 15 ms later
    GameMain();
    EXPECT_EQ(TestDrawCallCount(), 0u);
    TestSetClock(0x00000008u);  // 16 ms later
    GameMain();
    EXPECT_GT(TestDrawCallCount(), 0u);
    EXPECT_EQ(PrevTime, 8);
}

// P leaves with GoToFlag 1, and GameEnd then hands over to OptionInit, releases the match and
// posts no quit. The music's status is checked only when a BGM buffer was created. Esc leaves with
// GoToFlag 3, and GameEnd posts WM_QUIT.
TEST_F(MatchSceneTest, PLeavesForTheOptionScreenEscQuitsAndTheEndStopsTheMusic) {
    StartMatch(1);
    Frame(2);
    TestSetKey('P', true);
    Frame();
    ASSERT_EQ(pp, GameEnd);
    EXPECT_EQ(GoToFlag, 1);
    GameEnd();
    EXPECT_EQ(pp, OptionInit);
    EXPECT_TRUE(GameReleased);
    DWORD status = 1;
    if (lpSBGM) {
        lpSBGM->GetStatus(&status);
        EXPECT_EQ(status & DSBSTATUS_PLAYING, 0u);
    }
    EXPECT_FALSE(QuitPosted());
    // Releases P so it is not still down when the second match starts.
    TestReleaseAllKeys();

    StartMatch(1);
    TestSetKey(VK_ESCAPE, true);
    Frame();
    ASSERT_EQ(pp, GameEnd);
    EXPECT_EQ(GoToFlag, 3);
    GameEnd();
    EXPECT_EQ(pp, GameEnd);  // the loop reads the quit message before it would run again
    EXPECT_TRUE(QuitPosted());
}

// ResultFrames counts frames from GameMode 2 until pp leaves GameMain: 1081 in one view, 541 in
// split screen. Both end with GoToFlag 2.
TEST_F(MatchSceneTest, TheResultLastsTenEightyOneFramesInOneViewAndFiveFortyOneInSplitScreen) {
    StartMatch(1);
    ToPlay();
    EXPECT_EQ(ResultFrames(), 1081);
    EXPECT_EQ(pp, GameEnd);
    EXPECT_EQ(GoToFlag, 2);
    GameEnd();
    EXPECT_EQ(pp, TitleInit);

    StartMatch(0);
    ToPlay();
    EXPECT_EQ(ResultFrames(), 541);
    EXPECT_EQ(GoToFlag, 2);
}

// Side 0 has a landed base, while side 1 has none and its base sits far off at -999. So side 1's
// view must orbit its active character instead. Both distances are sqrt(15*15 + 3*3) = sqrt(234) ≈
// 15.30, the length of the camera's eye offset.
TEST_F(MatchSceneTest, AResultViewOrbitsTheBaseOrTheActiveCharacterOfASideWithoutOne) {
    StartMatch(0);
    ToPlay();
    Object[0].BaseState = 1;
    Object[0].BasePos = D3DXVECTOR3(10, 0, -8);
    Object[1].BaseState = 0;
    Object[1].BasePos = D3DXVECTOR3(-999, -999, -999);
    GameMode = 2;
    WinTeam = 0;
    Frame();
    const D3DXVECTOR3 base0 = Object[0].BasePos;
    D3DXVECTOR3 d0 = Camera[0].Pos - base0;
    EXPECT_NEAR(D3DXVec3Length(&d0), std::sqrt(15.0f * 15 + 3 * 3), 1e-3f);
    const D3DXVECTOR3 who = Chara[1][TurnCnt[1]].Pos;
    D3DXVECTOR3 d1 = Camera[1].Pos - who;
    EXPECT_NEAR(D3DXVec3Length(&d1), std::sqrt(15.0f * 15 + 3 * 3), 1e-2f);
}

// Traces the first six frames. A zeroed history slot has _44 = 0, while a stored world matrix has
// a non-zero _44. The check therefore marks the frame from which the view trails slot 4, which the
// test expects from frame 5.
TEST_F(MatchSceneTest, TheFirstFramesFollowTheCharacterBeforeItsHistoryHasFilled) {
    StartMatch(1);
    for (int frame = 1; frame <= 6; frame++) {
        Frame();
        const _CHARA* c = &Chara[0][TurnCnt[0]];
        // The view trails the world-matrix history once it holds a matrix; before that, the character itself.
        const bool trailing = c->OldMatrix[4]._44 != 0.0f;
        EXPECT_EQ(trailing, frame >= 5);
        const D3DXVECTOR3 look = trailing ? D3DXVECTOR3(c->OldMatrix[4]._41, c->OldMatrix[4]._42, c->OldMatrix[4]._43)
                                          : D3DXVECTOR3(c->Matrix._41, c->Matrix._42, c->Matrix._43);
        D3DXVECTOR3 d = Camera[0].Pos - look;
        EXPECT_NEAR(D3DXVec3Length(&d), std::sqrt(15.0f * 15 + 3 * 3), 0.05f) << "frame " << frame;
        D3DXMATRIX view;
        Device()->GetTransform(D3DTS_VIEW, &view);
        // All sixteen view-matrix elements must be finite on each of these early frames.
        for (int i = 0; i < 16; i++) EXPECT_TRUE(std::isfinite(view.m[i / 4][i % 4])) << "frame " << frame;
        EXPECT_NEAR(view._22, 1.0f, 0.1f) << "frame " << frame;  // upright, not rolled or collapsed
    }
}

// Stage 0's mesh, materials and textures are swapped into an empty XFILE while stage 1 is
// selected. A downward ray from the eye must then hit stage 1 at least 3 units below.
TEST_F(MatchSceneTest, TheEyeKeepsClearOfTheStageThatIsDrawn) {
    StartMatch(1);
    ToPlay();
    // Only the selected stage is there to keep clear of: the first stage's record is empty meanwhile.
    GroundNo = 1;
    XFILE first;
    std::swap(first.lpMesh, ground_x[0].lpMesh);
    std::swap(first.MaterialNum, ground_x[0].MaterialNum);
    std::swap(first.lpMaterial, ground_x[0].lpMaterial);
    std::swap(first.lpText, ground_x[0].lpText);
    // Clears both bases' shake flags so no shake is running during the measured frame.
    Object[0].ShakeFlag = Object[1].ShakeFlag = false;
    _CHARA* c = &Chara[0][TurnCnt[0]];
    // The view trails the history four steps late: put the whole history 1 below the surface under the eye.
    D3DXMATRIX low;
    D3DXMatrixTranslation(&low, c->Pos.x, c->Pos.y - 1.0f, c->Pos.z);
    // All five history slots get the same low matrix, so whichever slot the view trails lies under
    // the surface.
    for (int i = 0; i < 5; i++) c->OldMatrix[i] = low;
    Camera[0].Degree_Y = c->Degree_Y;
    Frame();
    float d = 999.0f;
    const int hit = Ray_PosToMesh(Camera[0].Pos, D3DXVECTOR3(0, -1, 0), GroundMatrix, ground_x[1], &d);
    std::swap(first.lpMesh, ground_x[0].lpMesh);
    std::swap(first.MaterialNum, ground_x[0].MaterialNum);
    std::swap(first.lpMaterial, ground_x[0].lpMaterial);
    std::swap(first.lpText, ground_x[0].lpText);
    // Stage 0's record is swapped back before this ASSERT, because a failing ASSERT returns at
    // once and would otherwise leave that stage empty.
    ASSERT_EQ(hit, 1);
    EXPECT_GE(d, 3.0f - 1e-3f);
}

// Drawing three parts, one valid and two with kinds 3 and -1, must cost exactly the draws of the
// one valid part. In DrawObject, kinds 9 and -999 must likewise add nothing: with all three set to
// kind 0, the count is three times that.
TEST_F(MatchSceneTest, AKindOutsideThePartTableIsNeverDrawn) {
    StartMatch(1);
    Device()->BeginScene();
    _PARTS parts[3] = {};
    D3DXMatrixIdentity(&parts[0].Matrix);
    parts[1] = parts[2] = parts[0];
    TestResetDrawCallCount();
    DrawParts(1, parts);
    const uint64_t one = TestDrawCallCount();
    ASSERT_GT(one, 0u);
    parts[1].Type = 3;
    parts[2].Type = -1;
    parts[2].SkillFlag = 1;
    TestResetDrawCallCount();
    DrawParts(3, parts);
    EXPECT_EQ(TestDrawCallCount(), one);

    static _OBJECT blueprint;
    std::memset(&blueprint, 0, sizeof blueprint);
    blueprint.DrawFlag = true;
    blueprint.PartsNum = 3;
    for (int i = 0; i < 3; i++) blueprint.Parts[i].State = 2;
    blueprint.Parts[1].Type = 9;
    blueprint.Parts[2].Type = -999;
    TestResetDrawCallCount();
    DrawObject(&blueprint);
    const uint64_t frames = TestDrawCallCount();
    blueprint.Parts[1].Type = 0;
    blueprint.Parts[2].Type = 0;
    TestResetDrawCallCount();
    DrawObject(&blueprint);
    EXPECT_EQ(TestDrawCallCount(), frames * 3);
    // A slot count beyond the table is cut to the table.
    blueprint.PartsNum = 100000;
    // No count is checked here; the call must only return.
    DrawObject(&blueprint);
    Device()->EndScene();
}

// Steps 0 and 3 lie inside the picture's rows, while 4 and -1 lie outside and must draw nothing.
// StartCountDown is set back to 0 afterwards.
TEST_F(MatchSceneTest, TheCountDownDrawsOnlyTheFourRowsOfItsPicture) {
    StartMatch(1);
    const struct {
        int32_t step;
        bool drawn;
    } cases[] = {{0, true}, {3, true}, {4, false}, {-1, false}};
    Device()->BeginScene();
    for (const auto& c : cases) {
        StartCountDown = c.step;
        TestResetDrawCallCount();
        DrawCountDown();
        EXPECT_EQ(TestDrawCallCount() > 0, c.drawn) << "step " << c.step;
    }
    Device()->EndScene();
    StartCountDown = 0;
}

// Each of the 13 overlay textures is set to null, one skin pointer to null and another to a model
// with no hierarchy. With every effect and the pause menu active, the two frames must still draw.
TEST_F(MatchSceneTest, AssetsThatFailedToLoadAreSkippedAndTheFrameGoesOn) {
    StartMatch(0);
    ToPlay();
    IDirect3DTexture9** textures[] = {&lpStatusWindowText, &lpEffect, &lpNameText, &lpPointSpriteText,
                                      &lpCharaLaderText, &lpSmokeText, &lpLaderWindowText, &lpStarText,
                                      &lpCountDownText, &lpPoseText, &lpBaseText, &lpWindowDevideText,
                                      &lpArrowText};
    IDirect3DTexture9* saved[13];
    for (int i = 0; i < 13; i++) {
        saved[i] = *textures[i];
        *textures[i] = nullptr;
    }
    CD3DXObject* skin = CharaSkin[1][2];
    CharaSkin[1][2] = nullptr;
    // CharaSkin[0][1] points at this local object, so it must be restored before the test returns.
    CD3DXObject empty;  // a model whose file did not load: no hierarchy
    CD3DXObject* skin2 = CharaSkin[0][1];
    CharaSkin[0][1] = &empty;
    // Every effect and overlay in use at once.
    Chara[0][0].AuraFlag = 1;
    Chara[0][1].AttackFlag = 1;
    Chara[1][0].Flag = 2;
    Damage[0].LiveFlag = 1;
    Damage[0].Color = {255, 255, 255, 255};
    Skill[0].Mode = 2;
    Skill[0].TargetTeam = 0;
    Skill[0].TargetNo = 1;
    GameMode = 3;
    TestResetDrawCallCount();
    Frame(2);
    EXPECT_GT(TestDrawCallCount(), 0u);
    CharaSkin[1][2] = skin;
    CharaSkin[0][1] = skin2;
    for (int i = 0; i < 13; i++) *textures[i] = saved[i];
}

}  // namespace
