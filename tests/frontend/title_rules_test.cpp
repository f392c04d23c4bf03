// The title screen's rules, one row each, played through the whole program with injected keys: the
// skip, the cursor and its wrap, the spin of the word under the cursor, the decision with its burst
// and fade, where the program goes, and when the build-up, cursor and decide sounds play.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "compat/testing/capture.h"
#include "compat/testing/testing.h"
#include "frontend/frontend.h"
#include "screen_run.h"

using namespace front_test;

namespace {

// The back buffer's clear colour as ARGB. The fade row expects it blended over the picture of the
// frame before the decide.
const uint32_t kClear = 0xFF0D63AA;
// RunTitle reads each word's last brick at index count - 1. The spin rows rely on these counts: 66
// bricks at 0.1 degree give Start 6.6 per frame, and 85 give Config 8.5.
const int kWordBricks[3] = {66, 85, 48};  // Start, Config, Exit
const int kCursorX = 279;
// A probe at a row's point that differs from the clear colour means the cursor is drawn on that
// row.
const int kCursorRowY[3] = {404, 497, 590};  // where the cursor stands on Start, Config, Exit

// The title after one of its frames.
struct TitleFrame {
    int32_t titleFlag, menuFlag;
    float cursorY;
    bool decided, skipped;
    int32_t fadeCnt;
    float spin[3];
    // The pause counter after a full spin; the spin row sees it reach 3000 after 45 menu frames.
    int32_t wait;
    int setParts, cursorMoves, decides;  // sounds started so far in this visit
    bool left = false;                   // this frame ended the visit
    uint64_t draws;                      // draw calls issued by this frame
    bool onSlots;                        // every brick of the logo and the words stands on its slot
    float brickX[3][2];                  // x of bricks 0 and 1 of each word
    D3DXMATRIX first[3], last[3];        // matrices of each word's first and last brick
    std::vector<uint32_t> px;            // the row's probes
};

using TitleTrace = Trace<TitleFrame>;

// The usual start of a row: Space on frame 2 skips the build-up; the menu is live from that frame.
void Skip(int f) { PressOn(f, 2, VK_SPACE); }

// A word is on its slots when each of its first n bricks stands at its model position and has
// SetFlag set. LogoBrickCount picks n from the object and the count passed. An empty word counts
// as off its slots, so a count of 0 never passes.
bool OnSlots(const _OBJECT& word, const _PARTS* bricks, int32_t num) {
    int32_t n = LogoBrickCount(&word, num);
    for (int32_t k = 0; k < n; k++)
        if (bricks[k].Pos != word.Parts[k].Pos || !word.SetParts[k].SetFlag) return false;
    return n > 0;
}
// The skip must complete the title and all three words in the same frame.
bool AllOnSlots() {
    return OnSlots(TitleObject, TitleParts, TPN) && OnSlots(LogoObject[0], LogoParts[0], START_NUM) &&
           OnSlots(LogoObject[1], LogoParts[1], CONFIG_NUM) && OnSlots(LogoObject[2], LogoParts[2], EXIT_NUM);
}

// Brick k of a word turned by `spin` degrees about its own vertical axis, where it stands.
D3DXMATRIX Spun(int word, int k, float spin) {
    // Rebuilds the matrix the title is expected to give brick k. Yaw is the word's spin plus the
    // slot's own Y angle, and pitch and roll are the slot's X and Z angles, all converted by pi /
    // 180.
    const _PARTS& slot = LogoObject[word].Parts[k];
    const D3DXVECTOR3& pos = LogoParts[word][k].Pos;
    D3DXMATRIX rot, trans, m;
    D3DXMatrixRotationYawPitchRoll(&rot, (spin + (float)slot.Degree_Y) * 0.017453292f,
                                   (float)slot.Degree_X * 0.017453292f, (float)slot.Degree_Z * 0.017453292f);
    D3DXMatrixTranslation(&trans, pos.x, pos.y, pos.z);
    // Rotation comes first, so the brick turns about its own centre before it is moved to its
    // position.
    D3DXMatrixMultiply(&m, &rot, &trans);
    return m;
}

// Compares all 16 entries with an absolute tolerance of 1e-4, which absorbs float rounding between
// the program's arithmetic and this rebuild.
bool SameMatrix(const D3DXMATRIX& a, const D3DXMATRIX& b) {
    for (int i = 0; i < 16; i++)
        if (std::fabs(a.m[i / 4][i % 4] - b.m[i / 4][i % 4]) > 1e-4f) return false;
    return true;
}

// Default maxFrames is 60, enough for a skip, a decide and its 26 fade frames. Rows that wait for
// the unskipped build-up raise it to 500 and end early through `enough`.
struct TitleRule {
    const char* rule;
    std::function<void(int f)> keys;  // keys for frame f
    std::function<void(const TitleTrace&)> check;
    int maxFrames = 60;
    std::vector<Point> probes = {};
    std::function<bool(const TitleTrace&)> enough = nullptr;  // ends the run early
};

TitleTrace RunTitle(const TitleRule& row) {
    // Each row starts from program-start globals, so no cursor or spin carries over from the row
    // before.
    ResetFrontEndGlobals();
    ScreenRun run;
    run.screen = TitleMain;
    run.maxFrames = row.maxFrames;
    uint64_t drawsBefore = 0;
    run.before = [&](int f) {
        // The draw counter is sampled before the keys are set, so `draws` holds only the calls of
        // the frame that follows.
        drawsBefore = TestDrawCallCount();
        row.keys(f);
    };
    auto read = [&] {
        TitleFrame s;
        s.titleFlag = TitleFlag;
        s.menuFlag = MenuFlag;
        s.cursorY = CursorPos.y;
        s.decided = DecidedMenu;
        s.skipped = TitleSkipFlag;
        s.fadeCnt = FadeCnt;
        for (int i = 0; i < 3; i++) s.spin[i] = LogoRotPlus[i];
        s.wait = LogoRotWait;
        s.setParts = Plays(lpSetParts);
        s.cursorMoves = Plays(lpCursorMove);
        s.decides = Plays(lpDecided);
        s.draws = TestDrawCallCount() - drawsBefore;
        s.onSlots = AllOnSlots();
        for (int w = 0; w < 3; w++) {
            s.brickX[w][0] = LogoParts[w][0].Pos.x;
            s.brickX[w][1] = LogoParts[w][1].Pos.x;
            s.first[w] = LogoParts[w][0].Matrix;
            s.last[w] = LogoParts[w][kWordBricks[w] - 1].Matrix;
        }
        // Probes read the back buffer only when a row lists points, since each read fetches the
        // whole frame.
        if (!row.probes.empty()) s.px = Probe(row.probes);
        return s;
    };
    return RecordScreen<TitleFrame>(run, read, row.enough);
}

// The first frame at or after `from` for which `pred` holds, or 0.
int FirstFrame(const TitleTrace& t, int from, const std::function<bool(const TitleFrame&)>& pred) {
    // Frames are 1-based, so 0 can never be a match; callers ASSERT_GT the result before using it.
    for (int f = from; f <= t.count(); f++)
        if (pred(t[f])) return f;
    return 0;
}

// Ends a run once the menu has been live for `frames` frames.
std::function<bool(const TitleTrace&)> MenuLiveFor(int frames) {
    return [frames](const TitleTrace& t) {
        // Checks only the two ends: the last frame and the frame `frames` back must both be live.
        // For example, with 10 and 30 frames recorded, frames 20 and 30 must have titleFlag 4.
        // count > frames keeps that index at 1 or more.
        return t.count() > frames && t.frames.back().titleFlag == 4 && t[t.count() - frames].titleFlag == 4;
    };
}

const TitleRule kTitleRules[] = {
    {"Down steps Start, Config, Exit and wraps to Start; Up on Start wraps to Exit; the cursor stands on its word, "
     "one cursor sound per move",
     [](int f) {
         // Taps three frames apart leave released frames between moves: Down to Config, Exit and
         // Start again, then Up wraps to Exit.
         Skip(f);
         PressOn(f, 4, VK_DOWN);
         PressOn(f, 7, VK_DOWN);
         PressOn(f, 10, VK_DOWN);
         PressOn(f, 13, VK_UP);
     },
     [](const TitleTrace& t) {
         // The word under the cursor after each move.
         AtFrames(t, {{3, 0}, {4, 1}, {7, 2}, {10, 0}, {13, 2}, {16, 2}}, [](const TitleFrame& s, const At& at) {
             EXPECT_EQ(s.menuFlag, at.a);
             // Row a stands at y = -14a - 3: Start -3, Config -17, Exit -31.
             EXPECT_EQ(s.cursorY, -14.0f * (float)at.a - 3.0f);
             for (int row = 0; row < 3; row++)
                 EXPECT_EQ(!Near(s.px[row], 0x0D, 0x63, 0xAA), row == at.a) << "cursor drawn on row " << row;
         });
         // Frame 3, the first after the skip, has no move yet. The four taps give four cursor
         // sounds by frame 16, and no decide.
         EXPECT_EQ(t[3].cursorMoves, 0);
         EXPECT_EQ(t[4].cursorMoves, 1);
         EXPECT_EQ(t[16].cursorMoves, 4);
         EXPECT_EQ(t[16].decides, 0);
     },
     20,
     {{kCursorX, kCursorRowY[0]}, {kCursorX, kCursorRowY[1]}, {kCursorX, kCursorRowY[2]}}},

    {"a held Down moves the cursor once; it moves again only after a release",
     [](int f) {
         Skip(f);
         // Down is held from frame 4 through 13 and counts once. On frame 13 the cursor is on
         // Config with one sound, and only the fresh press at 16 reaches Exit.
         if (f == 4) TestSetKey(VK_DOWN, true);
         if (f == 14) TestSetKey(VK_DOWN, false);
         PressOn(f, 16, VK_DOWN);
     },
     [](const TitleTrace& t) {
         ASSERT_GE(t.count(), 16);
         EXPECT_EQ(t[13].menuFlag, 1);
         EXPECT_EQ(t[13].cursorMoves, 1);
         EXPECT_EQ(t[16].menuFlag, 2);
         EXPECT_EQ(t[16].cursorMoves, 2);
     },
     18},

    {"during the build-up Enter, Down and Up do nothing and make no sound",
     [](int f) {
         // Enter and Down are down over frames 5 and 6, and Up over 7 and 8. All of this happens
         // before Space skips at frame 11.
         if (f == 5) TestSetKey(VK_RETURN, true), TestSetKey(VK_DOWN, true);
         if (f == 7) TestSetKey(VK_RETURN, false), TestSetKey(VK_DOWN, false), TestSetKey(VK_UP, true);
         if (f == 9) TestSetKey(VK_UP, false);
         PressOn(f, 11, VK_SPACE);
     },
     [](const TitleTrace& t) {
         ASSERT_GE(t.count(), 14);
         // Frame 10 is still in the build-up. By frame 14 the menu is live, yet nothing was
         // decided or moved.
         EXPECT_LT(t[10].titleFlag, 4);
         for (int f : {10, 14}) {
             SCOPED_TRACE(f);
             EXPECT_FALSE(t[f].decided);
             EXPECT_EQ(t[f].menuFlag, 0);
             EXPECT_EQ(t[f].cursorMoves, 0);
             EXPECT_EQ(t[f].decides, 0);
         }
         EXPECT_EQ(t[14].titleFlag, 4);
     },
     14},

    {"without a skip the logo, Start and Config each sound as they complete; Exit completes silently",
     [](int) {},
     [](const TitleTrace& t) {
         // With no keys the build-up completes by itself. Each frame where titleFlag advances to a
         // stage up to 3 adds exactly one set-parts sound, and entering stage 4 adds none, so the
         // total stays 3. MenuLiveFor(10) ends the run exactly at live + 10.
         int live = FirstFrame(t, 1, [](const TitleFrame& s) { return s.titleFlag == 4; });
         ASSERT_GT(live, 0) << "the build-up ended by itself";
         EXPECT_FALSE(t[live].skipped);
         int plays = 0;
         for (int f = 2; f <= live + 10; f++) {
             bool advanced = t[f].titleFlag != t[f - 1].titleFlag;
             int expect = plays + (advanced && t[f].titleFlag <= 3 ? 1 : 0);
             EXPECT_EQ(t[f].setParts, expect) << "frame " << f << ", stage " << t[f].titleFlag;
             plays = t[f].setParts;
         }
         EXPECT_EQ(t[live].setParts, 3);
         EXPECT_EQ(t[live + 10].setParts, 3);
         EXPECT_TRUE(t[live].onSlots);
     },
     500,
     {},
     MenuLiveFor(10)},

    {"Space skips once: one build-up sound, every brick on its slot and the menu running in that frame; "
     "holding Space on changes nothing",
     [](int f) {
         // Space is held over frames 2 to 19. Only the first frame skips, so frame 20 still shows
         // one build-up sound.
         if (f == 2) TestSetKey(VK_SPACE, true);
         if (f == 20) TestSetKey(VK_SPACE, false);
     },
     [](const TitleTrace& t) {
         ASSERT_GE(t.count(), 20);
         EXPECT_EQ(t[1].titleFlag, 0);
         EXPECT_FALSE(t[1].onSlots);
         EXPECT_EQ(t[2].titleFlag, 4);
         EXPECT_TRUE(t[2].skipped);
         EXPECT_TRUE(t[2].onSlots);
         EXPECT_GT(t[2].spin[0], 0.0f) << "the menu ran in the frame of the skip";
         EXPECT_EQ(t[2].setParts, 1);
         EXPECT_EQ(t[20].setParts, 1);
     },
     20},

    {"a skip after the logo has completed sounds once more, and the rest of the build-up is silent",
     [](int) { TestSetKey(VK_SPACE, TitleFlag == 1 && !TitleSkipFlag); },
     [](const TitleTrace& t) {
         // Space is held only while stage 1 is reached and no skip has happened, so the skip lands
         // after the logo's own sound. Frame live - 1 has that one sound, the skip frame a second,
         // and 60 live frames add no more.
         int live = FirstFrame(t, 1, [](const TitleFrame& s) { return s.titleFlag == 4; });
         ASSERT_GT(live, 0);
         EXPECT_TRUE(t[live].skipped);
         EXPECT_EQ(t[live - 1].titleFlag, 1);
         EXPECT_EQ(t[live - 1].setParts, 1);
         EXPECT_EQ(t[live].setParts, 2);
         EXPECT_EQ(t[t.count()].setParts, 2);
     },
     500,
     {},
     MenuLiveFor(60)},

    {"Enter held as the menu goes live decides the word under the cursor at once, with one decide sound",
     [](int f) {
         // Space and Enter go down together on frame 2. Space is released at 3, but Enter stays
         // held to the end, so the decide falls on the skip frame itself and is never repeated.
         if (f == 2) TestSetKey(VK_SPACE, true), TestSetKey(VK_RETURN, true);
         if (f == 3) TestSetKey(VK_SPACE, false);
     },
     [](const TitleTrace& t) {
         ASSERT_GE(t.count(), 2);
         EXPECT_FALSE(t[1].decided);
         EXPECT_TRUE(t[2].decided);
         EXPECT_EQ(t[2].decides, 1);
         EXPECT_EQ(t[t.count()].decides, 1) << "a visit decides once though Enter stays held";
         EXPECT_TRUE(t[t.count()].left);
         EXPECT_EQ(t.next, OptionInit);
     }},

    {"once a word is chosen the cursor keys do nothing: the program goes to the word chosen",
     [](int f) {
         // Config is chosen at frame 6. The later taps, and Down held from 14, must leave menuFlag
         // at 1 with the single cursor sound from frame 4.
         Skip(f);
         PressOn(f, 4, VK_DOWN);  // Config
         PressOn(f, 6, VK_RETURN);
         PressOn(f, 8, VK_DOWN);
         PressOn(f, 10, VK_UP);
         PressOn(f, 12, VK_UP);
         if (f == 14) TestSetKey(VK_DOWN, true);
     },
     [](const TitleTrace& t) {
         ASSERT_GE(t.count(), 14);
         EXPECT_TRUE(t[6].decided);
         for (int f = 6; f <= t.count(); f++) EXPECT_EQ(t[f].menuFlag, 1) << f;
         EXPECT_EQ(t[t.count()].cursorMoves, 1);
         EXPECT_TRUE(t[t.count()].left);
         EXPECT_EQ(t.next, ConfigInit);
     }},

    {"the fade: the decide frame draws alpha 0, each later frame 10 more, 26 frames in all; the 27th leaves "
     "without drawing",
     [](int f) {
         Skip(f);
         PressOn(f, 4, VK_RETURN);
     },
     [](const TitleTrace& t) {
         // The decide is on frame 4, the fade draws frames 4 to 29, and frame 30 leaves, so the
         // trace has exactly 30 frames.
         const int decide = 4;
         ASSERT_EQ(t.count(), decide + 26);
         EXPECT_FALSE(t[decide - 1].decided);
         EXPECT_TRUE(t[decide].decided);
         for (int k = 0; k < 26; k++) {
             SCOPED_TRACE(k);
             const TitleFrame& s = t[decide + k];
             // After frame decide + k the counter is already 10(k + 1), while that frame drew
             // alpha 10k. For example, k 25 draws alpha 250 with FadeCnt 260.
             EXPECT_EQ(s.fadeCnt, 10 * (k + 1));
             EXPECT_FALSE(s.left);
             EXPECT_GT(s.draws, 0u);
             // The logo under the overlay: the clear colour at alpha 10 k over the picture before.
             for (size_t p = 0; p < s.px.size(); p++)
                 EXPECT_TRUE(Blended(s.px[p], kClear, 10 * k, t[decide - 1].px[p]))
                     << std::hex << s.px[p] << " over " << t[decide - 1].px[p];
         }
         const TitleFrame& last = t[decide + 26];
         EXPECT_TRUE(last.left);
         EXPECT_EQ(last.draws, 0u);
         EXPECT_EQ(last.fadeCnt, 260);
         EXPECT_EQ(t.next, OptionInit);
     },
     60,
     {{165, 200}, {345, 200}, {490, 170}}},

    {"the chosen word bursts: odd bricks go right and even bricks left by 20 a frame from the decide frame; "
     "the other words stand",
     [](int f) {
         Skip(f);
         PressOn(f, 4, VK_DOWN);
         PressOn(f, 6, VK_RETURN);
     },
     [](const TitleTrace& t) {
         // Config is decided on frame 6, and from that frame its brick 0 moves 20 left and brick 1
         // 20 right per frame. At k 2 both are 60 from where they stood on frame 5, while Start's
         // and Exit's bricks stay put.
         const int decide = 6;
         ASSERT_GE(t.count(), decide + 26);
         for (int k = 0; k <= 26; k++) {
             SCOPED_TRACE(k);
             const TitleFrame& s = t[decide + k];
             EXPECT_FLOAT_EQ(s.brickX[1][0], t[decide - 1].brickX[1][0] - 20.0f * float(k + 1));
             EXPECT_FLOAT_EQ(s.brickX[1][1], t[decide - 1].brickX[1][1] + 20.0f * float(k + 1));
             for (int w : {0, 2})
                 for (int b = 0; b < 2; b++) EXPECT_EQ(s.brickX[w][b], t[decide - 1].brickX[w][b]);
         }
     }},

    {"the word under the cursor spins 0.1 degree per brick and frame up to 360, pauses, and starts again; "
     "consecutive bricks differ by 0.1 degree",
     Skip,
     [](const TitleTrace& t) {
         // 230 frames cover the 55 spin frames, the 45 pause frames and the restart after them.
         ASSERT_GE(t.count(), 230);
         // Frame 2 is the first menu frame: Start's 66 bricks have turned 0.1 to 6.6 degrees.
         EXPECT_NEAR(t[2].spin[0], 6.6f, 1e-3f);
         EXPECT_TRUE(SameMatrix(t[2].first[0], Spun(0, 0, 0.1f)));
         EXPECT_TRUE(SameMatrix(t[2].last[0], Spun(0, 65, 6.6f)));
         // At 6.6 degrees a frame, 54 frames give 356.4 and 55 give 363, so full is frame 56 and
         // the pause ends at frame 101.
         int full = FirstFrame(t, 2, [](const TitleFrame& s) { return s.spin[0] >= 360.0f; });
         int paused = FirstFrame(t, 2, [](const TitleFrame& s) { return s.wait >= 3000; });
         ASSERT_GT(full, 0);
         ASSERT_GT(paused, 0);
         ASSERT_LT(paused + 2, t.count());
         EXPECT_EQ(full - 1, 55) << "menu frames of the spin";
         EXPECT_EQ(paused - full, 45) << "menu frames of the pause after it";
         // The frame before full had not yet begun counting the pause.
         EXPECT_EQ(t[full - 1].wait, 0);
         // The next frame starts over and rebuilds no matrix; the one after turns again.
         EXPECT_EQ(t[paused + 1].spin[0], 0.0f);
         EXPECT_EQ(t[paused + 1].wait, 0);
         EXPECT_TRUE(SameMatrix(t[paused + 1].last[0], t[paused].last[0]));
         EXPECT_NEAR(t[paused + 2].spin[0], 6.6f, 1e-3f);
         // Only Start, the word under the cursor, ever spins in this row.
         for (int f = 2; f <= t.count(); f++) {
             EXPECT_EQ(t[f].spin[1], 0.0f);
             EXPECT_EQ(t[f].spin[2], 0.0f);
         }
     },
     230},

    {"a cursor move stands the word it leaves back at spin 0, ends the pause, and the new word starts its own spin",
     [](int f) {
         Skip(f);
         // Down at 70 falls inside Start's pause (frames 56 to 100 of the spin row), and Up at 80
         // returns to Start.
         PressOn(f, 70, VK_DOWN);
         PressOn(f, 80, VK_UP);
     },
     [](const TitleTrace& t) {
         ASSERT_GE(t.count(), 80);
         EXPECT_GT(t[69].wait, 0) << "Start was pausing after its spin";
         EXPECT_EQ(t[70].spin[0], 0.0f);
         EXPECT_EQ(t[70].wait, 0);
         EXPECT_TRUE(SameMatrix(t[70].first[0], Spun(0, 0, 0.0f)));
         EXPECT_TRUE(SameMatrix(t[70].last[0], Spun(0, 65, 0.0f)));
         EXPECT_NEAR(t[70].spin[1], 8.5f, 1e-3f);  // Config's 85 bricks
         EXPECT_TRUE(SameMatrix(t[70].last[1], Spun(1, 84, 8.5f)));
         // Up stands Config back at 0, and Start begins again at 6.6 on the same frame.
         EXPECT_EQ(t[80].spin[1], 0.0f);
         EXPECT_NEAR(t[80].spin[0], 6.6f, 1e-3f);
     },
     80},

    {"Esc during the fade quits and wins over the word chosen",
     [](int f) {
         Skip(f);
         PressOn(f, 4, VK_DOWN);
         PressOn(f, 6, VK_RETURN);
         // Config is decided at 6, and Esc is held from 16, the eleventh frame of the fade.
         if (f == 16) TestSetKey(VK_ESCAPE, true);
     },
     [](const TitleTrace& t) {
         ASSERT_EQ(t.count(), 16);
         // Frames 6 to 15 are ten fade frames, so FadeCnt is 100 after frame 15. Frame 16 leaves
         // with no next step, and by the time `check` runs, the title's textures, voices and D3D
         // objects have already been released.
         EXPECT_EQ(t[15].fadeCnt, 100) << "the decide frame and nine more were drawn";
         EXPECT_TRUE(t[16].left);
         EXPECT_EQ(t.next, nullptr);
         EXPECT_EQ(t.exitCode, 0);
         EXPECT_TRUE(TitleReleased);
         EXPECT_EQ(lpFadeText, nullptr);
         EXPECT_EQ(lpDecided[0], nullptr);
         EXPECT_EQ(TestLiveD3DObjects(), 0);
     }},
};

// CheckEachRule resets the globals once more after the last row, so later tests also begin as at
// program start.
TEST(TitleRules, EachRuleHolds) { CheckEachRule(kTitleRules, RunTitle); }

}  // namespace
