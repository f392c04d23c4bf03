// Whole match frames as the player sees them, probed by colour in known regions. Every frame
// probed here is also saved under scene_frames/ in the build folder for looking at.
#include <cstring>
#include <vector>

#include "compat/input/dinput.h"
#include "compat/testing/pad_testing.h"
#include "match/match.h"
#include "platform/pad.h"
#include "match_fixture.h"

namespace {

// Pixels of a region of the back buffer that pass a test.
template <typename Test>
int CountPixels(int x0, int y0, int x1, int y1, Test test) {
    const std::vector<uint32_t> frame = TestReadBackBuffer();
    int n = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++)
            if (test(frame[(size_t)y * 1024 + x])) n++;
    return n;
}

// Pixels whose three channels all reach a level.
int CountBright(int x0, int y0, int x1, int y1, uint32_t level) {
    return CountPixels(x0, y0, x1, y1, [level](uint32_t p) {
        return ((p >> 16) & 255) >= level && ((p >> 8) & 255) >= level && (p & 255) >= level;
    });
}

// Pixels that are pure red as the count-down's tint leaves them.
int CountRed(int x0, int y0, int x1, int y1) {
    return CountPixels(x0, y0, x1, y1, [](uint32_t p) {
        return ((p >> 16) & 255) > 200 && ((p >> 8) & 255) < 30 && (p & 255) < 30;
    });
}

// The pause menu's cursor bar: green at alpha 150 over the dimmed view.
bool BarGreen(uint32_t p) { return ((p >> 8) & 255) > 160 && ((p >> 16) & 255) < 60 && (p & 255) < 60; }

bool Greenish(uint32_t p) {
    return ((p >> 8) & 255) > ((p >> 16) & 255) + 40 && ((p >> 8) & 255) > (p & 255) + 20;
}

TEST_F(MatchSceneTest, TheCountDownAgainstTheComputerFillsOneViewWithRadarAndSideZerosWindows) {
    StartMatch(1);
    Frame(30);
    Save("countdown_single");
    EXPECT_EQ(StartCountDown, 0);
    // The count-down picture's first row, tinted red, across the middle of the screen.
    EXPECT_GT(CountRed(0, 169, 1024, 552), 2000);
    EXPECT_EQ(CountRed(0, 0, 1024, 160), 0);
    // The radar's translucent green square at the top middle.
    EXPECT_TRUE(Greenish(TestReadPixel(420, 40)));
    EXPECT_TRUE(Greenish(TestReadPixel(605, 228)));
    EXPECT_FALSE(Greenish(TestReadPixel(405, 40)));
    // Only side 0's status windows, from x 205; nothing of them left of it.
    const uint32_t inWindow = TestReadPixel(215, 750);
    const uint32_t leftOfWindows = TestReadPixel(195, 750);
    EXPECT_NE(inWindow, leftOfWindows);
    EXPECT_GT(R(inWindow) + G(inWindow) + B(inWindow), 450);

    Frame(60);  // the next step of the count-down
    EXPECT_EQ(StartCountDown, 1);
    Save("countdown_single_step1");
    const int band = CountRed(0, 169, 1024, 552);
    ToPlay();
    Frame();
    Save("play_single");
    // Only the world's own red is left once play starts.
    EXPECT_LT(CountRed(0, 169, 1024, 552), band / 5);
}

TEST_F(MatchSceneTest, TheCountDownInSplitScreenWithAPadShowsTwoViewsTheDividerAndBothRows) {
    const int pad = TestAttachGamepad();
    ASSERT_GE(pad, 0);
    ASSERT_EQ(DirectInput8Create(GetModuleHandleA(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8A,
                                 (LPVOID*)&pDinput, nullptr),
              DI_OK);
    JoyWork[0] = InitDinput(hWnd, 0) >= 0 ? 1 : 0;
    JoyWork[1] = InitDinput(hWnd, 1) >= 0 ? 1 : 0;
    EXPECT_EQ(JoyWork[0] + JoyWork[1], 1);
    StartMatch(0);
    Frame(90);
    Save("countdown_split");
    EXPECT_EQ(StartCountDown, 1);
    // One count-down picture across both halves.
    EXPECT_GT(CountRed(0, 169, 512, 552), 500);
    EXPECT_GT(CountRed(512, 169, 1024, 552), 500);
    // The radar straddles the split.
    EXPECT_TRUE(Greenish(TestReadPixel(420, 40)));
    EXPECT_TRUE(Greenish(TestReadPixel(605, 40)));
    // Side 1's windows start at x 517 in the right half, side 0's at x 5.
    EXPECT_GT(R(TestReadPixel(10, 750)) + G(TestReadPixel(10, 750)), 300);
    EXPECT_GT(R(TestReadPixel(522, 750)) + G(TestReadPixel(522, 750)), 300);
    // The divider covers x 485..525 down the whole height where nothing is drawn over it.
    // (the strip's middle is blue in both halves; the grass left of it is green).
    for (int y = 580; y < 640; y += 7) {
        for (int x : {495, 511, 512, 515}) {
            const uint32_t p = TestReadPixel(x, y);
            EXPECT_GT(B(p), G(p)) << x << "," << y;
        }
        EXPECT_GT(G(TestReadPixel(475, y)), B(TestReadPixel(475, y))) << y;
    }

    if (pJoyDevice[0]) pJoyDevice[0]->Release();
    if (pJoyDevice[1]) pJoyDevice[1]->Release();
    pJoyDevice[0] = pJoyDevice[1] = nullptr;
    if (pDinput) pDinput->Release();
    pDinput = nullptr;
    JoyWork[0] = JoyWork[1] = 0;
    TestDetachAllPads();
}

TEST_F(MatchSceneTest, AimingAPartShowsTheArcOfWhiteDotsAheadOfTheCharacter) {
    StartMatch(1);
    ToPlay();
    Frame(20);
    _CHARA* c = &Chara[0][TurnCnt[0]];
    // Seen from the side, the arc rises across the upper right of the view, clear of the radar.
    Camera[0].Degree_Y = c->Degree_Y - 90;
    Frame();
    Save("play_before_aim");
    const int before = CountBright(620, 0, 1024, 300, 235);
    // Raise part 5 over the head to throw it, at the starting power and elevation.
    c->HaveFlag = 2;
    c->HavePartsNo = 5;
    Parts[5].State = 1;
    Parts[5].CharaNo = 0;
    Parts[5].Throw.State = 1;
    Parts[5].Throw.Power = 3.0f;
    Parts[5].Throw.Degree = 60.0f;
    Frame();
    Save("play_aiming");
    const int after = CountBright(620, 0, 1024, 300, 235);
    EXPECT_GT(after, before + 500);  // eleven dots of about 38 pixels
}

TEST_F(MatchSceneTest, ABaseLandingShakesTheViewForElevenFramesAndShowsOnTheRadar) {
    StartMatch(1);
    ToPlay();
    TestSetKey('C', true);
    Frame();
    TestSetKey('C', false);
    ASSERT_NE(Object[0].BaseState, 0);
    // The landing frame shakes already; the count then runs 1 to 10 and back to 0 on the 11th.
    int shaken = 0, frames = 0;
    while (frames < 300 && (Object[0].BaseState != 1 || Object[0].ShakeFlag)) {
        const int32_t before = Camera[0].ShakeCnt;
        Frame();
        frames++;
        if (Camera[0].ShakeCnt != before) {
            shaken++;
            EXPECT_TRUE(Camera[0].ShakeCnt == before + 1 || Camera[0].ShakeCnt == 0);
            if (shaken == 1) Save("base_landing_shake");
        }
    }
    EXPECT_EQ(shaken, 11);
    EXPECT_EQ(Camera[0].ShakeCnt, 0);
    Frame();
    Save("base_landed");
    // The landed base on the radar: side 0's blue over the green window at its radar point.
    const int x = (int)(512 + 2 * Object[0].BasePos.x), y = (int)(134 - 2 * Object[0].BasePos.z);
    const uint32_t p = TestReadPixel(x, y);
    EXPECT_GT(B(p), G(p)) << x << "," << y;
}

TEST_F(MatchSceneTest, ThePauseMenuDimsTheViewAndMovesItsBarWithTheCursor) {
    StartMatch(1);
    ToPlay();
    Frame();
    const uint32_t lit = TestReadPixel(100, 600);
    TestSetKey(VK_TAB, true);
    Frame();
    TestSetKey(VK_TAB, false);
    Frame();
    ASSERT_EQ(GameMode, 3);
    for (int row = 0; row < 4; row++) {
        Mode3Cursor = row;
        Frame();
        ASSERT_EQ(GameMode, 3);
        Save("pause_row" + std::to_string(row));
        const uint32_t bar = TestReadPixel(310, 295 + 96 * row);
        EXPECT_TRUE(BarGreen(bar)) << "row " << row;
        for (int other = 0; other < 4; other++) {
            if (other != row) {
                EXPECT_FALSE(BarGreen(TestReadPixel(310, 295 + 96 * other))) << row << " " << other;
            }
        }
    }
    // Black at alpha 100 over the picture leaves about 61 % of it.
    const uint32_t dim = TestReadPixel(100, 600);
    EXPECT_NEAR(G(dim), G(lit) * 155 / 255, 25);
}

TEST_F(MatchSceneTest, AHitThrowsStarsAndADizzyCharacterCarriesItsStunIndicator) {
    StartMatch(1);
    ToPlay();
    Frame(10);
    _CHARA* victim = &Chara[0][TurnCnt[0]];
    Camera[0].Degree_Y = victim->Degree_Y;
    Frame();
    Attack(&Chara[1][0], victim);
    Frame(3);
    Save("hit_stars");
    int live = 0;
    for (const _DAMAGE& d : Damage) live += d.LiveFlag;
    EXPECT_EQ(live, 11);

    // Lying dizzy: the indicator stands 4 above the feet; one mesh more per view than standing.
    for (int i = 0; i < 300 && victim->Flag != 2; i++) Frame();
    ASSERT_EQ(victim->Flag, 2);
    Frame();
    Save("dizzy");
    std::memset(Damage, 0, sizeof Damage);
    Device()->BeginScene();
    TestResetDrawCallCount();
    DrawPiyo(victim);
    const uint64_t piyo = TestDrawCallCount();
    EXPECT_GT(piyo, 0u);
    TestResetDrawCallCount();
    RenderProc();
    const uint64_t withIndicator = TestDrawCallCount();
    victim->Flag = 0;
    TestResetDrawCallCount();
    RenderProc();
    Device()->EndScene();
    victim->Flag = 2;
    EXPECT_EQ(TestDrawCallCount() + piyo, withIndicator);
}

TEST_F(MatchSceneTest, TheResultOrbitsEachBaseWithItsSignAndTurnsOneDegreePerFrame) {
    StartMatch(0);
    ToPlay();
    TestSetKey('C', true);
    Frame();
    TestSetKey('C', false);
    for (int i = 0; i < 300 && (Object[0].BaseState != 1 || Object[0].ShakeFlag); i++) Frame();
    ASSERT_EQ(Object[0].BaseState, 1);
    GameMode = 2;
    WinTeam = 0;
    const int32_t yaw0 = Camera[0].Degree_Y, yaw1 = Camera[1].Degree_Y;
    Frame();
    Save("result_frame1");
    // Side 0's view looks down at the middle of its base (both sides set theirs on the same spot
    // here, so it may be the other side's on top): a base's red or blue, not the green field.
    const auto base = [](uint32_t p) {
        return (p & 255) > ((p >> 8) & 255) + 30 || ((p >> 16) & 255) > ((p >> 8) & 255) + 30;
    };
    EXPECT_GT(CountPixels(236, 364, 276, 404, base), 500);
    Frame(90);
    Save("result_frame91");
    EXPECT_GT(CountPixels(236, 364, 276, 404, base), 500);
    EXPECT_EQ(Camera[0].Degree_Y, yaw0 + 91);
    EXPECT_EQ(Camera[1].Degree_Y, yaw1 + 91);
    EXPECT_EQ(CameraRotCntEnding, 182);
}

}  // namespace
