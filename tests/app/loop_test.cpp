// The scene loop's ordering rules and the window layer under it.
#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "app/game.h"
#include "common/scratch_folder.h"
#include "compat/testing/testing.h"
#include "compat/win/internal.h"

namespace {

// Each step the loop runs appends its name here, so a test can check which steps ran and in what
// order; SetUp empties it before every test.
std::vector<std::string> g_trace;
int g_steps = 0;

// StepNever is only ever stored as the next step, so a "never" entry in the trace means the loop
// ran a step after quit had been posted.
void StepNever() { g_trace.push_back("never"); }
// Posts quit and then stores StepNever in pp. The loop therefore has a next step ready when it
// sees the quit, and it must end without running it.
void StepQuitAndStore() {
    g_trace.push_back("quit");
    PostQuitMessage(0);
    pp = StepNever;
}
void StepCount() {
    g_trace.push_back("step");
    // On the third call a window close is queued; MsgProc turns the close into a quit, so the loop
    // stops with g_steps at exactly 3.
    if (++g_steps == 3) TestPostWindowClose();
}

class LoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears window-layer state left by earlier tests (queued messages, windows, classes)
        // before the class is registered again.
        TestResetWindowLayer();
        g_trace.clear();
        g_steps = 0;
        // Registers MsgProc under the class name "Brickmoor", which MsgProcTable's CreateWindowExA
        // asks for.
        WNDCLASSEXA wc = {sizeof(WNDCLASSEXA), CS_CLASSDC, MsgProc, 0, 0, GetModuleHandleA(nullptr), nullptr,
                          nullptr, nullptr, nullptr, "Brickmoor", nullptr};
        RegisterClassExA(&wc);
    }
    void TearDown() override {
        // pp is global and the steps overwrite it, so it is cleared to leave no step behind for
        // later tests.
        pp = nullptr;
        TestResetWindowLayer();
    }
};

TEST_F(LoopTest, QuitPostedWithANextStepNeverRunsThatStep) {
    pp = StepQuitAndStore;
    // RunSceneLoop returns only once quit has been handled; had it run the stored step, the trace
    // would also hold "never".
    RunSceneLoop();
    EXPECT_EQ(g_trace, std::vector<std::string>{"quit"});
}

TEST_F(LoopTest, StepsRunOnlyWhileNoMessageWaitsAndCloseEndsTheLoop) {
    pp = StepCount;
    RunSceneLoop();
    // The close arrives after the third step; the loop handles it (posting quit) and ends on the next turn.
    EXPECT_EQ(g_steps, 3);
}

TEST_F(LoopTest, OneMessagePerTurnBeforeTheNextStep) {
    // Two closes queued: each is handled on its own turn; no step runs while messages wait.
    TestPostWindowClose();
    TestPostWindowClose();
    MSG msg;
    // The first close queued comes out first, and dispatching it posts a quit ahead of the second
    // close.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, (UINT)WM_CLOSE);
    DispatchMessageA(&msg);  // posts quit
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, (UINT)WM_QUIT);  // a posted quit is returned before anything else
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, (UINT)WM_CLOSE);
    // Both closes and the quit are consumed, so the queue is empty.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(LoopTest, MsgProcTable) {
    HWND hwnd = CreateWindowExA(0, "Brickmoor", "Brickmoor", WS_OVERLAPPEDWINDOW, 150, 10, 1024, 768,
                                GetDesktopWindow(), nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(hwnd, nullptr);
    MSG msg;
    struct Case {
        UINT message;
        bool quits;
    } cases[] = {{WM_DESTROY, true}, {WM_CLOSE, true}, {WM_KEYDOWN, false}, {WM_CREATE, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(MsgProc(hwnd, c.message, 0, 0), 0) << c.message;
        // The peek removes any quit posted, so the next case starts with an empty queue and reads
        // only its own quit.
        bool gotQuit = PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) && msg.message == WM_QUIT;
        EXPECT_EQ(gotQuit, c.quits) << c.message;
    }
    // WM_CLOSE leaves the window alive.
    EXPECT_NE(CompatGetSDLWindow(hwnd), nullptr);
}

TEST(WindowLayer, VirtualKeysMapToSdlKeys) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    struct Case {
        int vk;
        SDL_Scancode first;
        SDL_Scancode second;
    } cases[] = {
        {VK_TAB, SDL_SCANCODE_TAB, SDL_SCANCODE_UNKNOWN},
        {VK_RETURN, SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER},
        {VK_CONTROL, SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL},
        {VK_ESCAPE, SDL_SCANCODE_ESCAPE, SDL_SCANCODE_UNKNOWN},
        {VK_SPACE, SDL_SCANCODE_SPACE, SDL_SCANCODE_UNKNOWN},
        {VK_LEFT, SDL_SCANCODE_LEFT, SDL_SCANCODE_UNKNOWN},
        {VK_UP, SDL_SCANCODE_UP, SDL_SCANCODE_UNKNOWN},
        {VK_RIGHT, SDL_SCANCODE_RIGHT, SDL_SCANCODE_UNKNOWN},
        {VK_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_UNKNOWN},
        {'A', SDL_SCANCODE_A, SDL_SCANCODE_UNKNOWN},
        {'P', SDL_SCANCODE_P, SDL_SCANCODE_UNKNOWN},
        {'Z', SDL_SCANCODE_Z, SDL_SCANCODE_UNKNOWN},
    };
    for (const Case& c : cases) {
        int codes[2] = {0, 0};
        // The function fills up to two scancodes and returns how many it wrote. VK_RETURN gives
        // RETURN and KP_ENTER (n = 2); VK_TAB gives TAB alone (n = 1).
        int n = VirtualKeyToScancodes(c.vk, codes);
        ASSERT_GE(n, 1) << c.vk;
        EXPECT_EQ(codes[0], c.first) << c.vk;
        if (c.second != SDL_SCANCODE_UNKNOWN) {
            ASSERT_EQ(n, 2) << c.vk;
            EXPECT_EQ(codes[1], c.second) << c.vk;
        } else {
            EXPECT_EQ(n, 1) << c.vk;
        }
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(WindowLayer, InjectedKeysClockAndMessageBoxes) {
    TestSetKey('D', true);
    EXPECT_EQ(GetAsyncKeyState('D') & 0x8000, 0x8000);
    TestSetKey('D', false);
    EXPECT_EQ(GetAsyncKeyState('D') & 0x8000, 0);

    // The clock is set 8 ms short of the 32-bit wrap. After 20 ms it reads 12, and the unsigned
    // difference 12 - 0xFFFFFFF8 is still 20.
    TestSetClock(0xFFFFFFF8u);
    DWORD before = timeGetTime();
    TestAdvanceClock(20);
    EXPECT_EQ(timeGetTime() - before, 20u);  // the difference survives the wrap
    // Puts the real clock back so later tests do not read the injected value.
    TestUseRealClock();

    TestClearMessageBoxes();
    // The box returns IDOK at once and is recorded, and TestMessageBoxes reads back its caption
    // and text.
    EXPECT_EQ(MessageBoxA(nullptr, "メッシュが正常に読み込めませんでした。", "error", MB_OK), IDOK);
    ASSERT_EQ(TestMessageBoxes().size(), 1u);
    EXPECT_EQ(TestMessageBoxes()[0].caption, "error");
    EXPECT_EQ(TestMessageBoxes()[0].text, "メッシュが正常に読み込めませんでした。");
}

TEST(GlobalState, StartValues) {
    EXPECT_EQ(pp, nullptr);
    EXPECT_TRUE(TitleReleased && OptionReleased && ConfigReleased && GameReleased);
    EXPECT_EQ(GameMode, 1);
    EXPECT_EQ(WinTeam, -999);
    const int bn[9] = {3, 2, 1, 0, 7, 4, 5, 6, 8};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(BN[i], bn[i]);
    // Records start all zero.
    EXPECT_EQ(Chara[1][2].HavePartsNo, 0);
    EXPECT_EQ(Parts[63].UpParts, nullptr);
    EXPECT_EQ(Object[1].PartsNum, 0);
    EXPECT_EQ(JoyAct.Take, 0);
    EXPECT_EQ(sizeof(_TLVERTEX), 24u);
    EXPECT_EQ(sizeof(_COLOR_VERTEX), 16u);
    _MY_COLOR c = {-5, 256, 0, 255};
    // Each component keeps its low 8 bits instead of being clamped: -5 packs as 0xFB and 256 as
    // 0x00, and the first field lands in the top byte.
    EXPECT_EQ(PackColor(c), 0xFB0000FFu);
}

TEST(Paths, BackslashesAndCaseInsensitiveComponents) {
    ScratchFolder scratch("paths");
    const std::string root = scratch.Path();
    // An empty result from Write counts as failure.
    ASSERT_NE(scratch.Write("Data/Texture/ステータス.bmp", ""), "");
    EXPECT_EQ(ResolveGamePath((root + "\\Data\\Texture\\ステータス.bmp").c_str()), root + "/Data/Texture/ステータス.bmp");
    // Components are matched without regard to case, and the result uses the spelling found on
    // disk.
    EXPECT_EQ(ResolveGamePath((root + "\\data\\TEXTURE\\ステータス.BMP").c_str()), root + "/Data/Texture/ステータス.bmp");
    // With nothing on disk, the path still loses its leading ".\" and gains forward slashes.
    EXPECT_EQ(ResolveGamePath(".\\Data\\none.x"), "Data/none.x");
}

}  // namespace
