// What the program does when things are missing or held: no pad, no audio output, missing data files,
// a key held on the option screen's player row.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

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

const char kMeshMessage[] = "メッシュが正常に読み込めませんでした。";
const char kBlueprintMessage[] = "オブジェクトが正常に読み込めませんでした。";

// One message box the program must show, with the path of the file it could not read.
struct Unread {
    std::string path;  // as the game asks for it
    const char* text;
    const char* caption;
};
Unread MeshUnread(const std::string& file) { return {".\\Data\\Xfile\\" + file, kMeshMessage, "error"}; }
Unread BlueprintUnread(const std::string& file) {
    return {".\\Data\\Object\\" + file, kBlueprintMessage, "エラー"};
}

// Checks the message boxes shown, in order, with their texts and captions unchanged, and that stderr
// names each one's path on the line just before the box's own echo.
void ExpectUnreadFiles(const std::string& err, const std::vector<Unread>& expected) {
    const std::vector<CapturedMessageBox>& boxes = TestMessageBoxes();
    ASSERT_EQ(boxes.size(), expected.size()) << err;
    size_t at = 0;
    for (size_t i = 0; i < expected.size(); i++) {
        const Unread& u = expected[i];
        EXPECT_EQ(boxes[i].text, u.text) << u.path;
        EXPECT_EQ(boxes[i].caption, u.caption) << u.path;
        EXPECT_EQ(boxes[i].type, (UINT)MB_OK) << u.path;
        const std::string pair = "Brickmoor: could not read " + u.path + "\n" + u.caption + ": " + u.text + "\n";
        size_t found = err.find(pair, at);
        ASSERT_NE(found, std::string::npos) << "no line for " << u.path << " beside its message in:\n" << err;
        at = found + pair.size();
    }
}

// Makes the scratch folder both the working folder and the program's, so only the Data it holds is
// found, and forgets earlier message boxes.
bool EnterAsProgramFolder(ScratchFolder& scratch) {
    if (!scratch.Enter()) return false;
    TestSetProgramFolder(scratch.Path().c_str());
    TestClearMessageBoxes();
    return true;
}

// The paths named on "Brickmoor: could not read" lines of stderr, in order.
std::vector<std::string> UnreadPaths(const std::string& err) {
    const std::string head = "Brickmoor: could not read ";
    std::vector<std::string> paths;
    for (size_t at = err.find(head); at != std::string::npos; at = err.find(head, at + 1)) {
        const size_t from = at + head.size();
        paths.push_back(err.substr(from, err.find('\n', from) - from));
    }
    return paths;
}

std::string SoundPath(const std::string& file) { return ".\\Data\\Sound\\" + file; }
std::string PicturePath(const std::string& file) { return ".\\Data\\Texture\\" + file; }

// Runs the program and returns what it wrote to stderr.
std::string RunProgramCapturingStderr(ProgramRun& run) {
    testing::internal::CaptureStderr();
    RunProgram(run);
    return testing::internal::GetCapturedStderr();
}

// Started where neither the working folder nor the program's folder has Data: every message of the
// title's set-up keeps its text and caption, each has the path it could not read beside it on stderr,
// and the program ends with a failure status after a complete shutdown.
TEST(Faults, AStartWithoutDataNamesEveryMissingFileAndFails) {
    ScratchFolder scratch("nodata");
    ASSERT_TRUE(EnterAsProgramFolder(scratch));
    ProgramRun run;
    const std::string err = RunProgramCapturingStderr(run);
    EXPECT_EQ(run.exitCode, E_FAIL);
    EXPECT_EQ(run.steps, std::vector<SCENE_STEP>{TitleInit});
    ExpectUnreadFiles(err, {MeshUnread("BOX_YELLOEW_BIG.x"), MeshUnread("SIKAKUSUI_GREEN_BIG.x"),
                            MeshUnread("SANKAKUCHU_BLUE_BIG.x"), MeshUnread("BOX_YELLOW_FRAME_BIG.x"),
                            MeshUnread("SIKAKUSUI_GREEN_FRAME_BIG.x"), MeshUnread("SANKAKUCHU_FRAME_BLUE_BIG.x"),
                            BlueprintUnread("Brickmoor4.txt"), BlueprintUnread("Start.txt"),
                            BlueprintUnread("Config.txt"), BlueprintUnread("Exit.txt")});
    // Every file start-up asked for is named once, in the order it was asked for: start-up's sounds,
    // then the title's meshes, sounds, words and picture. Sounds and pictures show no message.
    std::vector<std::string> expected;
    for (const char* f : {"puni.wav", "poi2.wav", "poi2re.wav", "bupyo2.wav", "seikai.wav", "bui.wav", "b_009.wav",
                          "ok1a.wav", "r01.wav", "notennki2.wav"})
        expected.push_back(SoundPath(f));
    for (const char* f : {"BOX_YELLOEW_BIG.x", "SIKAKUSUI_GREEN_BIG.x", "SANKAKUCHU_BLUE_BIG.x", "BOX_YELLOW_FRAME_BIG.x",
                          "SIKAKUSUI_GREEN_FRAME_BIG.x", "SANKAKUCHU_FRAME_BLUE_BIG.x"})
        expected.push_back(MeshUnread(f).path);
    for (const char* f : {"synth-sweep2.wav", "b_002.wav", "b_003.wav", "loop_18.wav"}) expected.push_back(SoundPath(f));
    for (const char* f : {"Brickmoor4.txt", "Start.txt", "Config.txt", "Exit.txt"})
        expected.push_back(BlueprintUnread(f).path);
    expected.push_back(PicturePath("キャラ_レーダーウィンドウ.bmp"));
    EXPECT_EQ(UnreadPaths(err), expected);
    EXPECT_EQ(err.find("could not use"), std::string::npos) << err;  // nothing was read to be refused
    EXPECT_TRUE(TitleReleased);
    EXPECT_EQ(lpDSound, nullptr);
    EXPECT_EQ(TestLiveD3DObjects(), 0);
}

// A missing logo word: its message, then the program ends at the next turn without a crash, with a
// failure status.
TEST(Faults, AMissingLogoFileGivesItsMessageAndEndsTheProgram) {
    ScratchFolder scratch("front");
    ASSERT_TRUE(scratch.CopyData({}, {"Object/Config.txt"}));
    ASSERT_TRUE(EnterAsProgramFolder(scratch));
    ProgramRun run;
    const std::string err = RunProgramCapturingStderr(run);
    ExpectUnreadFiles(err, {BlueprintUnread("Config.txt")});
    EXPECT_EQ(run.exitCode, E_FAIL);
    // TitleInit completed, the quit came before the first title frame, and the title was ended once.
    EXPECT_EQ(run.steps, std::vector<SCENE_STEP>{TitleInit});
    EXPECT_TRUE(TitleReleased);
    EXPECT_EQ(TestLiveD3DObjects(), 0);
}

// A side's blueprint missing at match set-up: its message with the path beside it, the set-up stops,
// no match frame runs, the match's assets are released and the program ends with a failure status.
TEST(Faults, AMissingSideBlueprintEndsTheProgramAtMatchSetUpWithAFailure) {
    ScratchFolder scratch("front");
    ASSERT_TRUE(scratch.CopyData({}, {"Object/TEST_OBJECT02.txt"}));
    ASSERT_TRUE(EnterAsProgramFolder(scratch));
    ProgramRun run;
    TitleChoice title;
    OptionStart option;
    run.script = [&](ProgramRun& r) {
        title.Step(r);
        option.Step(r);
    };
    run.maxTurns = 3000;
    const std::string err = RunProgramCapturingStderr(run);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, E_FAIL);
    ASSERT_FALSE(run.steps.empty());
    EXPECT_EQ(run.steps.back(), GameInit);
    EXPECT_EQ(CountStep(run.steps, GameMain), 0);
    ExpectUnreadFiles(err, {BlueprintUnread("TEST_OBJECT02.txt")});
    EXPECT_EQ(Object[0].PartsNum, 9);  // side 0's blueprint was read before
    EXPECT_TRUE(GameReleased);
    EXPECT_EQ(TestLiveD3DObjects(), 0);
}

// Both skill blueprints gone during a match: the rare part that lands asks for one, its message names
// the file, and the program ends at the next turn with a failure status like any other unread blueprint.
TEST(Faults, AMissingSkillBlueprintEndsTheMatchWithAFailure) {
    ScratchFolder scratch("front");
    ASSERT_TRUE(scratch.CopyData());
    ASSERT_TRUE(EnterAsProgramFolder(scratch));
    ProgramRun run;
    TitleChoice title;
    OptionStart option;
    int dropped = -1, framesAfter = 0;
    run.script = [&](ProgramRun& r) {
        title.Step(r);
        option.Step(r);
        if (pp != GameMain || GameMode != 1) return;
        if (dropped >= 0) {
            framesAfter++;
            return;
        }
        // A resting part away from every other part and character becomes side 0's rare part and
        // falls the last bit to the ground.
        for (int i = 0; i < PARTS_MAX && dropped < 0; i++) {
            _PARTS* p = &Parts[i];
            if (p->State != 2 || p->UpParts || p->DownParts || std::fabs(p->Pos.x) > 40 || std::fabs(p->Pos.z) > 40)
                continue;
            bool alone = true;
            for (int j = 0; j < PARTS_MAX; j++) {
                D3DXVECTOR3 d = Parts[j].Pos - p->Pos;
                if (j != i && d.x * d.x + d.z * d.z < 64.0f) alone = false;
            }
            for (int s = 0; s < 2; s++)
                for (int c = 0; c < 3; c++) {
                    D3DXVECTOR3 d = Chara[s][c].Pos - p->Pos;
                    if (d.x * d.x + d.z * d.z < 64.0f) alone = false;
                }
            if (alone) dropped = i;
        }
        ASSERT_GE(dropped, 0) << "no resting part stands alone";
        ASSERT_EQ(remove((scratch / "Data/Object/TEST_OBJECT01.txt").c_str()), 0);
        ASSERT_EQ(remove((scratch / "Data/Object/TEST_OBJECT02.txt").c_str()), 0);
        _PARTS* p = &Parts[dropped];
        p->SkillFlag = 1;
        p->SkillState = 1;
        p->Team = 0;
        p->State = 3;
        p->Pos.y += 0.5f;
        p->Sphere.Pos = p->Pos;
        p->Plus = D3DXVECTOR3(0.0f, -0.1f, 0.0f);
    };
    run.maxTurns = 6000;
    const std::string err = RunProgramCapturingStderr(run);
    ASSERT_GE(dropped, 0);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, E_FAIL);
    EXPECT_LE(framesAfter, 20);  // the part landed and the program ended soon after
    EXPECT_EQ(run.steps.back(), GameMain);
    // The skill draws one of its two files at random; whichever it asked for is named.
    const bool first = err.find("could not read .\\Data\\Object\\TEST_OBJECT01.txt\n") != std::string::npos;
    ExpectUnreadFiles(err, {BlueprintUnread(first ? "TEST_OBJECT01.txt" : "TEST_OBJECT02.txt")});
    EXPECT_TRUE(GameReleased);
    EXPECT_EQ(TestLiveD3DObjects(), 0);
}

// Missing sounds, pictures, meshes and models: the screens go on with what they have.
TEST(Faults, MissingSoundsPicturesMeshesAndModelsDoNotStopThePlayer) {
    ScratchFolder scratch("front");
    ASSERT_TRUE(scratch.CopyData({}, {"Sound/loop_18.wav", "Sound/b_002.wav", "Sound/notennki2.wav",
                                    "Sound/synth-sweep2.wav", "Texture/Config.bmp", "Texture/Option2.bmp",
                                    "Texture/tx_brick.bmp", "Xfile/SIKAKUSUI_GREEN_BIG.x", "Xfile/Field2.x",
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
    const std::string err = RunProgramCapturingStderr(run);
    // Config confirmed, then closed on the option screen: only the mesh files announce themselves.
    EXPECT_EQ(visits, 2);
    EXPECT_GE(configFrames, 30);
    EXPECT_EQ(optionFrames, 60);
    EXPECT_EQ(run.exitCode, 0);
    for (const CapturedMessageBox& m : TestMessageBoxes()) EXPECT_EQ(m.text, "メッシュが正常に読み込めませんでした。");
    EXPECT_EQ(TestMessageBoxes().size(), 3u);  // the cursor mesh at both title visits, the first stage
    // Each missing sound and picture the screens asked for is named on stderr, though none shows a
    // message: those loaded by name, and the bricks' texture that the part meshes name.
    const std::vector<std::string> unread = UnreadPaths(err);
    for (const std::string& path : {SoundPath("loop_18.wav"), SoundPath("b_002.wav"), SoundPath("notennki2.wav"),
                                    SoundPath("synth-sweep2.wav"), PicturePath("Config.bmp"),
                                    PicturePath("Option2.bmp"), std::string("Data/Texture/tx_brick.bmp")})
        EXPECT_NE(std::find(unread.begin(), unread.end(), path), unread.end()) << path << " unnamed in:\n" << err;
    // The option screen's missing character model is named once, for its one load; the other one,
    // present, is not named, and nothing present was refused.
    EXPECT_EQ(std::count(unread.begin(), unread.end(), MeshUnread("Chara0Skin0.003_070222.x").path), 1) << err;
    EXPECT_EQ(std::count(unread.begin(), unread.end(), MeshUnread("Chara1Skin0.003_070222.x").path), 0) << err;
    EXPECT_EQ(err.find("could not use"), std::string::npos) << err;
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
