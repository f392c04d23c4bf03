// What the program does when things are missing or held: no pad, no audio output, missing data files,
// a key held on the option screen's player row.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <string>

#include "common/scratch_folder.h"
#include "compat/testing/capture.h"
#include "compat/testing/testing.h"
#include "frontend/frontend.h"
#include "harness.h"
#include "platform/directx9.h"
#include "scene/scene.h"

using namespace front_test;

namespace {

// Walks title (skip, Start) into the option screen and runs `onOption` there each turn.
template <typename F>
void RunToOption(ProgramRun& run, F onOption) {
    TitleChoice title;
    run.script = [&, onOption](ProgramRun& r) mutable {
        title.Step(r);
        if (pp == OptionMain) onOption(r);
    };
    RunProgram(run);
}

// Without any pad, Right held on the player row used to end every frame before drawing: the screen
// froze for as long as the key was held. Now the choice stays on the computer and the screen goes on.
TEST(Faults, PlayerRowWithoutAPadNeverFreezesTheScreen) {
    int phase = 0, heldTurns = 0;
    uint64_t drawsBefore = 0;
    int frozenTurns = 0;
    float rowAfterUp = -1;
    ProgramRun run;
    RunToOption(run, [&](ProgramRun&) {
        if (OptionFlag != 2) return;
        switch (phase) {
        case 0:  // down to the player row
            TestSetKey(VK_DOWN, true);
            phase = 1;
            break;
        case 1:
            TestSetKey(VK_DOWN, false);
            TestSetKey(VK_RIGHT, true);
            AIWork = 0;
            phase = 2;
            break;
        case 2:  // Right held: every frame must still draw
            if (heldTurns > 0 && TestDrawCallCount() == drawsBefore) frozenTurns++;
            drawsBefore = TestDrawCallCount();
            if (++heldTurns == 30) {
                TestSetKey(VK_UP, true);  // Up answers while Right is still held
                phase = 3;
            }
            break;
        case 3:
            rowAfterUp = o_CursorPos.y;
            TestSetKey(VK_UP, false);
            TestSetKey(VK_RIGHT, false);
            TestPostWindowClose();
            phase = 4;
            break;
        }
    });
    EXPECT_EQ(phase, 4);
    EXPECT_EQ(frozenTurns, 0);
    EXPECT_EQ(AIWork, 1);
    EXPECT_EQ(rowAfterUp, 0.0f);
    EXPECT_EQ(run.exitCode, 0);
}

TEST(Faults, NoGamePadMeansTheComputerPlaysSideOne) {
    ProgramRun run;
    bool checked = false;
    run.script = [&](ProgramRun&) {
        if (pp == TitleMain && !checked) {
            EXPECT_EQ(JoyWork[0], 0);
            EXPECT_EQ(JoyWork[1], 0);
            EXPECT_EQ(AIWork, 1);
            checked = true;
            TestPostWindowClose();
        }
    };
    RunProgram(run);
    EXPECT_TRUE(checked);
}

// Without any audio output the program plays normally and silently: title, option screen, a match,
// and Esc out of it.
TEST(Faults, NoAudioOutputPlaysNormally) {
    const char* old = getenv("SDL_AUDIODRIVER");
    std::string saved = old ? old : "";
    setenv("SDL_AUDIODRIVER", "no_such_audio_driver", 1);
    ProgramRun run2;
    TitleChoice title;
    OptionStart option;
    Tap esc;
    int frames = 0;
    bool sawMatch = false;
    run2.script = [&](ProgramRun& r) {
        title.Step(r);
        option.Step(r);
        if (pp == GameMain) {
            sawMatch = true;
            if (!esc.Busy(r) && ++frames == 120) esc.Press(r, VK_ESCAPE);
        }
    };
    RunProgram(run2);
    if (old) setenv("SDL_AUDIODRIVER", saved.c_str(), 1); else unsetenv("SDL_AUDIODRIVER");
    TestReleaseAllKeys();
    EXPECT_TRUE(sawMatch);
    EXPECT_GE(frames, 120);
    EXPECT_FALSE(run2.timedOut);
    EXPECT_EQ(run2.exitCode, 0);
    EXPECT_EQ(CountStep(run2.steps, GameEnd), 1);
}

// A missing logo word: its message, then the program ends at the next turn without a crash.
TEST(Faults, AMissingLogoFileGivesItsMessageAndEndsTheProgram) {
    ScratchFolder scratch("front");
    ASSERT_TRUE(scratch.CopyData({}, {"Object/Config.txt"}));
    ASSERT_TRUE(scratch.Enter());
    TestClearMessageBoxes();
    ProgramRun run;
    RunProgram(run);
    ASSERT_EQ(TestMessageBoxes().size(), 1u);
    EXPECT_EQ(TestMessageBoxes()[0].text, "オブジェクトが正常に読み込めませんでした。");
    EXPECT_EQ(run.exitCode, 0);
    // TitleInit completed, the quit came before the first title frame, and the title was ended once.
    EXPECT_EQ(run.steps, std::vector<SCENE_STEP>{TitleInit});
    EXPECT_TRUE(TitleReleased);
    EXPECT_EQ(TestLiveD3DObjects(), 0);
}

// Missing sounds, pictures, meshes and models: the screens go on with what they have.
TEST(Faults, MissingSoundsPicturesMeshesAndModelsDoNotStopThePlayer) {
    ScratchFolder scratch("front");
    ASSERT_TRUE(scratch.CopyData({}, {"Sound/loop_18.wav", "Sound/b_002.wav", "Sound/notennki2.wav",
                                    "Sound/synth-sweep2.wav", "Texture/Config.bmp", "Texture/Option2.bmp",
                                    "Xfile/SIKAKUSUI_GREEN_BIG.x", "Xfile/Field2.x",
                                    "Xfile/Chara0Skin0.003_070222.x"}));
    ASSERT_TRUE(scratch.Enter());
    TestClearMessageBoxes();
    ProgramRun run;
    int optionFrames = 0, configFrames = 0, visits = 0;
    TitleChoice title;
    Tap tap;
    run.script = [&](ProgramRun& r) {
        if (pp == TitleInit) visits++;
        title.row = visits == 1 ? 1 : 0;  // Config first, then Start
        title.Step(r);
        if (pp == OptionMain && ++optionFrames == 60) TestPostWindowClose();
        if (pp == ConfigMain && !tap.Busy(r) && ++configFrames == 30) {
            CursorPos_Y = 9;
            tap.Press(r, VK_RETURN);
        }
    };
    RunProgram(run);
    // Config confirmed, then closed on the option screen: only the mesh files announce themselves.
    EXPECT_EQ(visits, 2);
    EXPECT_GE(configFrames, 30);
    EXPECT_EQ(optionFrames, 60);
    EXPECT_EQ(run.exitCode, 0);
    for (const CapturedMessageBox& m : TestMessageBoxes()) EXPECT_EQ(m.text, "メッシュが正常に読み込めませんでした。");
    EXPECT_EQ(TestMessageBoxes().size(), 3u);  // the cursor mesh at both title visits, the first stage
    EXPECT_EQ(TestLiveD3DObjects(), 0);
}

// Without a sprite (its creation failed) every screen still runs its frames and its fades: the title
// into the button screen and back, the button screen's fade-out, the option screen's fades, the match.
TEST(Faults, WithoutASpriteEveryScreenStillRunsAndLeaves) {
    ProgramRun run;
    int visits = 0, configFrames = 0, matchFrames = 0;
    bool spriteGone = false;
    TitleChoice title;
    OptionStart option;
    Tap tap;
    run.script = [&](ProgramRun& r) {
        ID3DXSprite*& sprite = CDirectX9::_CDirectX9_.lpSprite;
        if (sprite) {
            sprite->Release();
            sprite = nullptr;
            spriteGone = true;
        }
        if (pp == TitleInit) visits++;
        title.row = visits == 1 ? 1 : 0;  // Config first, then Start
        title.Step(r);
        if (tap.Busy(r)) return;
        if (pp == ConfigMain && !Back && ++configFrames >= 10) {
            CursorPos_Y = 9;
            tap.Press(r, VK_RETURN);
        }
        option.Step(r);
        if (pp == GameMain && ++matchFrames == 30) TestPostWindowClose();
    };
    run.maxTurns = 3000;
    RunProgram(run);
    EXPECT_TRUE(spriteGone);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(visits, 2);
    EXPECT_EQ(CountStep(run.steps, ConfigEnd), 1);
    EXPECT_EQ(CountStep(run.steps, TitleEnd), 2);
    EXPECT_EQ(CountStep(run.steps, OptionEnd), 1);
    EXPECT_EQ(matchFrames, 30);
    EXPECT_EQ(TestLiveD3DObjects(), 0);
}

}  // namespace

namespace {

// Without Direct3D the holder shows its message and the program ends at once, reporting the failure
// instead of success; nothing else was opened and no scene ran.
TEST(Faults, NoDirect3DEndsWithItsMessageAndAFailureCode) {
    TestClearMessageBoxes();
    TestFailDirect3DCreate(true);
    ProgramRun run;
    RunProgram(run);
    TestFailDirect3DCreate(false);
    EXPECT_EQ(run.exitCode, E_FAIL);
    ASSERT_EQ(TestMessageBoxes().size(), 1u);
    EXPECT_EQ(TestMessageBoxes()[0].text, "Direct3D の作成に失敗しました。");
    EXPECT_TRUE(run.steps.empty());
    EXPECT_EQ(pDinput, nullptr);
    EXPECT_EQ(lpDSound, nullptr);
    EXPECT_EQ(TestLiveD3DObjects(), 0);
}

}  // namespace
