// The option screen's rules, one row each, played through the whole program with injected keys and
// a pad: the fade-in and fade-out, which row starts the match, the wraps and latches of the cursor,
// and the preview characters' motions that follow the players' choice.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "compat/d3dx/d3dx9anim.h"
#include "compat/testing/capture.h"
#include "compat/testing/pad_testing.h"
#include "compat/testing/testing.h"
#include "frontend/frontend.h"
#include "platform/model.h"
#include "scene/scene.h"
#include "screen_run.h"

using namespace front_test;

namespace {

// The back buffer's clear colour, which the corner pixel shows once the overlay has faded out.
const uint32_t kClear = 0xFF0D63AA;
const uint32_t kOverlay = 0xFF0000FF;  // the fade overlay's colour
// The fade-in gives fadeCnt 255 - 10 f, so frame 25 is at 5 and frame 26 at 0 with the menu.
const int kMenuFrame = 26;             // the first frame that shows the menu
const int kFirstControls = 27;         // the first frame that reads the controls

// The option screen after one of its frames.
struct OptionFrame {
    // OptionFlag as the rules read it: 1 while fading in, 2 while the menu takes keys, 3 from the
    // decide frame on.
    int32_t state;
    bool fade;
    int32_t fadeCnt;
    int x, y;
    // AIWork: 1 is one player against the computer, 0 two players.
    int32_t aiWork;
    int groundNo;
    int32_t motion[2];
    bool track6[2], track7[2];  // the tracks the preview models have enabled
    // From GroundMatrix: atan2 gives radians in -180..180 degrees, and negatives are lifted by
    // 360, so -0.5 reads as 359.5.
    float stageTurn;                   // the stage preview's turn in degrees, 0..360
    int sideMoves, rowMoves, decides;  // sounds started so far in this visit
    bool left = false;
    // The picture, when the row looks at it: red (highlighted) pixels of each menu picture and
    // one pixel of the background.
    int redLabel = -1, redStart = -1, redNumber[5] = {}, redChoice[2] = {};
    uint32_t corner = 0;
};

using OptionTrace = Trace<OptionFrame>;

// A preview without a skin or an animation controller reads as track off, so the check fails
// rather than dereferencing null.
bool TrackOn(int preview, UINT track) {
    if (!o_CharaSkin[preview] || !o_CharaSkin[preview]->lpAnimController) return false;
    D3DXTRACK_DESC desc = {};
    o_CharaSkin[preview]->lpAnimController->GetTrackDesc(track, &desc);
    return desc.Enable != 0;
}

// Global so the rule lambdas, which get only the frame number, can reach the pad. It is -1
// whenever no pad is attached.
int g_pad = -1;  // the row's pad, when it has one
// One row of the table: a rule name, the setup, the keys fed before each frame, and a check of the
// recorded trace.
struct OptionRule {
    const char* rule;
    bool pad;          // pad 0 attached
    int32_t aiWork;    // the choice the screen is entered with (kept from earlier visits)
    std::function<void(int f)> keys;
    std::function<void(const OptionTrace&)> check;
    bool pictures = false;
    // The frame limit of the recording.
    int maxFrames = 60;
    bool leave = false;  // run on into the match when the screen is left
};

// Resets the front-end globals, enters the program with the row's AIWork and stage 0, reaches the
// option screen through the title's Start, and records one OptionFrame per option frame. Any pad
// attached here is detached again before returning, so rows do not leak pads into each other.
OptionTrace RunOption(const OptionRule& row) {
    ResetFrontEndGlobals();
    AIWork = row.aiWork;
    GroundNo = 0;
    g_pad = row.pad ? TestAttachJoystick(2, 12, 0) : -1;
    if (row.pad) {
        EXPECT_GE(g_pad, 0);
    }
    TitleChoice title;  // Start
    ScreenRun run;
    run.screen = OptionMain;
    run.maxFrames = row.maxFrames;
    run.reach = [&](ProgramRun& r) { title.Step(r); };
    run.before = row.keys;
    // Reads only globals and the back buffer, so the values seen are those left by the frame just
    // run.
    auto read = [&] {
        OptionFrame s;
        s.state = OptionFlag;
        s.fade = FadeFlag;
        s.fadeCnt = o_FadeCnt;
        s.x = (int)o_CursorPos.x;
        s.y = (int)o_CursorPos.y;
        s.aiWork = AIWork;
        s.groundNo = GroundNo;
        for (int i = 0; i < 2; i++) {
            s.motion[i] = o_Chara[i].MotionNo;
            s.track6[i] = TrackOn(i, 6);
            s.track7[i] = TrackOn(i, 7);
        }
        // 57.29578 converts radians to degrees.
        s.stageTurn = std::atan2(GroundMatrix._31, GroundMatrix._11) * 57.29578f;
        if (s.stageTurn < 0.0f) s.stageTurn += 360.0f;
        // Counts of starts of each sound in this visit: side moves, row moves and decides.
        s.sideMoves = Plays(o_lpCursorMove_LR);
        s.rowMoves = Plays(o_lpCursorMove);
        s.decides = Plays(o_lpDecided);
        // Reading the back buffer is kept to rows that look at the picture.
        if (row.pictures) {
            std::vector<uint32_t> frame = TestReadBackBuffer();
            s.redLabel = RedIn(frame, 400, 100, 560, 155);
            s.redStart = RedIn(frame, 405, 500, 563, 554);
            // The five stage numbers stand 90 px apart: number 2 spans x 465 to 495, y 180 to 234.
            for (int i = 0; i < 5; i++) s.redNumber[i] = RedIn(frame, 285 + 90 * i, 180, 315 + 90 * i, 234);
            // The two player choices stand 300 px apart.
            for (int i = 0; i < 2; i++) s.redChoice[i] = RedIn(frame, 240 + 300 * i, 360, 431 + 300 * i, 414);
            // Pixel (20, 20) of a 1024-pixel-wide buffer. An empty read gives 0.
            s.corner = frame.empty() ? 0 : frame[20 * 1024 + 20];
        }
        return s;
    };
    // Recording ends at the first frame that has left the screen, unless the row asks to run on
    // into the match.
    OptionTrace t = RecordScreen<OptionFrame>(run, read, [&](const OptionTrace& sofar) {
        return sofar.frames.back().left && !row.leave;
    });
    if (row.pad) TestDetachAllPads();
    g_pad = -1;
    return t;
}

// The rows run one after another through RunOption. Each keys lambda gets the option frame number,
// and each check indexes the trace by that same number.
const OptionRule kOptionRules[] = {
    {"the fade-in: frames 1 to 25 show the blue overlay alone at alpha 245 down to 5, frame 26 the menu; "
     "keys do nothing meanwhile",
     false, 1,
     [](int f) {
         // Right, Down and Up pressed during the fade-in must leave the cursor at (0, 0) and start
         // no sound.
         PressOn(f, 5, VK_RIGHT);
         PressOn(f, 8, VK_DOWN);
         PressOn(f, 11, VK_UP);
         // Enter is set down at frame 14 and left held, to show that a key held since the fade-in
         // does not decide.
         if (f == 14) TestSetKey(VK_RETURN, true);
     },
     [](const OptionTrace& t) {
         ASSERT_GE(t.count(), kMenuFrame + 2);
         for (int f = 1; f < kMenuFrame; f++) {
             SCOPED_TRACE(f);
             EXPECT_EQ(t[f].state, 1);
             EXPECT_TRUE(t[f].fade);
             // Frame 1 is 245 and frame 25 is 5, the overlay alpha that Blended mixes over the
             // clear colour.
             EXPECT_EQ(t[f].fadeCnt, 255 - 10 * f);
             EXPECT_TRUE(Blended(t[f].corner, kOverlay, 255 - 10 * f, kClear)) << std::hex << t[f].corner;
             EXPECT_EQ(t[f].redLabel + t[f].redStart + t[f].redChoice[1], 0) << "no menu under the overlay";
             EXPECT_EQ(t[f].x + t[f].y, 0);
             EXPECT_EQ(t[f].sideMoves + t[f].rowMoves + t[f].decides, 0);
         }
         const OptionFrame& menu = t[kMenuFrame];
         EXPECT_EQ(menu.state, 2);
         EXPECT_FALSE(menu.fade);
         EXPECT_EQ(menu.fadeCnt, 0);
         EXPECT_TRUE(Near(menu.corner, 0x0D, 0x63, 0xAA)) << std::hex << menu.corner;
         EXPECT_GT(menu.redLabel, 0);
         EXPECT_GT(menu.redNumber[0], 0);
         EXPECT_GT(menu.redChoice[1], 0) << "one player against the computer";
         // Enter has been held since frame 14, but the cursor starts on the stage row.
         EXPECT_EQ(t[kMenuFrame + 2].state, 2);
     },
     true, kMenuFrame + 2},

    {"Enter starts the match only on the Start row, with the stage under the cursor; held Enter moving onto "
     "Start decides in that frame",
     false, 1,
     [](int f) {
         // Presses two frames apart are separate presses, so three Rights from column 0 give
         // column 3.
         for (int at : {28, 30, 32}) PressOn(f, at, VK_RIGHT);  // column 3
         PressOn(f, 34, VK_RETURN);                               // stage row: nothing
         PressOn(f, 36, VK_DOWN);
         PressOn(f, 38, VK_RETURN);  // player row: nothing
         // Enter is held from frame 40, so the Down at 42 that lands on Start decides in that same
         // frame with stage 3.
         if (f == 40) TestSetKey(VK_RETURN, true);
         PressOn(f, 42, VK_DOWN);  // onto Start with Enter held
     },
     [](const OptionTrace& t) {
         ASSERT_GE(t.count(), 43);
         // Enter on the stage row (34) and on the player row (38) leaves the state, the decide
         // sound and the stage unchanged.
         for (int f : {34, 35, 38, 39, 41}) {
             SCOPED_TRACE(f);
             EXPECT_EQ(t[f].state, 2);
             EXPECT_EQ(t[f].decides, 0);
             EXPECT_EQ(t[f].groundNo, 0);
         }
         EXPECT_EQ(t[41].x, 3);
         EXPECT_EQ(t[42].y, 2);
         EXPECT_EQ(t[42].state, 3);
         EXPECT_EQ(t[42].decides, 1);
         EXPECT_EQ(t[42].groundNo, 3);
     },
     false, 43},

    {"the pad's button 1 starts the match only on the Start row",
     true, 1,
     [](int f) {
         // Left from column 0 wraps to 4, the stage the decide at frame 38 takes.
         PressOn(f, 28, VK_LEFT);  // column 4
         // Button 1 on the stage row at 30 and on the player row at 34 does nothing. Only the one
         // at 38, on Start, decides.
         ButtonsOn(g_pad, f, 30, {1});
         PressOn(f, 32, VK_DOWN);
         ButtonsOn(g_pad, f, 34, {1});
         PressOn(f, 36, VK_DOWN);
         ButtonsOn(g_pad, f, 38, {1});
     },
     [](const OptionTrace& t) {
         ASSERT_GE(t.count(), 38);
         EXPECT_EQ(t[37].state, 2);
         EXPECT_EQ(t[37].decides, 0);
         EXPECT_EQ(t[38].state, 3);
         EXPECT_EQ(t[38].decides, 1);
         EXPECT_EQ(t[38].groundNo, 4);
     },
     false, 39},

    {"the fade-out: the decide frame and 25 more, overlay alpha 10 to 250 and then 255 over the clear colour; "
     "the menu is gone from the decide frame; then the match. The stage preview turns half a degree a frame "
     "while the menu shows and stands still in the fade",
     false, 1,
     [](int f) {
         // Up from row 0 wraps to row 2, Start.
         PressOn(f, 28, VK_UP);  // wraps onto Start
         PressOn(f, 30, VK_RETURN);
     },
     [](const OptionTrace& t) {
         const int decide = 30;
         ASSERT_EQ(t.count(), decide + 25);
         int wraps = 0;
         for (int f = kMenuFrame + 1; f < decide; f++) {
             // The step is taken modulo 360 so a wrap reads right: 359.8 then 0.3 gives fmod(0.3 -
             // 359.8 + 360, 360) = 0.5.
             float step = std::fmod(t[f].stageTurn - t[f - 1].stageTurn + 360.0f, 360.0f);
             // Past 360 the turn starts again from 0, the same angle as 360: one frame stands still.
             if (std::fabs(std::remainder(t[f].stageTurn, 360.0f)) < 1e-3f && step < 1e-3f && wraps++ == 0) continue;
             EXPECT_NEAR(step, 0.5f, 1e-3f) << "frame " << f;
         }
         // Twenty frames into the fade, the turn still equals the last menu frame's.
         EXPECT_NEAR(t[decide + 20].stageTurn, t[decide - 1].stageTurn, 1e-4f);
         EXPECT_EQ(t[decide - 1].state, 2);
         EXPECT_GT(t[decide - 1].redStart, 0);
         for (int k = 0; k < 25; k++) {
             SCOPED_TRACE(k);
             const OptionFrame& s = t[decide + k];
             EXPECT_EQ(s.state, 3);
             // The decide frame itself is at 10, and the 25th fade frame at 250.
             EXPECT_EQ(s.fadeCnt, 10 * (k + 1));
             EXPECT_FALSE(s.left);
             EXPECT_TRUE(Blended(s.corner, kOverlay, 10 * (k + 1), kClear)) << std::hex << s.corner;
             EXPECT_EQ(s.redLabel + s.redStart + s.redNumber[0] + s.redChoice[1], 0);
         }
         const OptionFrame& last = t[decide + 25];
         EXPECT_TRUE(last.left);
         EXPECT_EQ(last.fadeCnt, 255);
         EXPECT_TRUE(Blended(last.corner, kOverlay, 255, kClear)) << std::hex << last.corner;
         // The screen hands over to the match's init step.
         EXPECT_EQ(t.next, GameInit);
     },
     true, 80, true},

    {"the cursor wraps: Left on column 0 gives 4, Right on 4 gives 0, Up on row 0 gives 2, Down on 2 gives 0; "
     "columns sound the side sound, rows the cursor sound; the stage is kept only at Start",
     false, 1,
     [](int f) {
         PressOn(f, 28, VK_LEFT);
         PressOn(f, 30, VK_RIGHT);
         PressOn(f, 32, VK_LEFT);
         PressOn(f, 34, VK_UP);
         PressOn(f, 36, VK_DOWN);
     },
     [](const OptionTrace& t) {
         ASSERT_GE(t.count(), 37);
         // Column and row after each move, and the pictures highlighted for them.
         AtFrames(t, {{27, 0, 0}, {28, 4, 0}, {30, 0, 0}, {32, 4, 0}, {34, 4, 2}, {36, 4, 0}},
                  [](const OptionFrame& s, const At& at) {
                      EXPECT_EQ(s.x, at.a);
                      EXPECT_EQ(s.y, at.b);
                      for (int i = 0; i < 5; i++) EXPECT_EQ(s.redNumber[i] > 0, i == at.a) << "number " << i;
                      EXPECT_EQ(s.redLabel > 0, at.b == 0);
                      EXPECT_EQ(s.redStart > 0, at.b == 2);
                  });
         // Three column moves sound the side sound, and two row moves the cursor sound.
         EXPECT_EQ(t[37].sideMoves, 3);
         EXPECT_EQ(t[37].rowMoves, 2);
         EXPECT_EQ(t[37].decides, 0);
         // The stage is stored only on deciding Start, so moving through the columns leaves it 0.
         EXPECT_EQ(t[37].groundNo, 0);
     },
     true, 37},

    {"a held key moves the cursor once; the stick and the key share one latch",
     true, 1,
     [](int f) {
         // The key is held from 28 to 34, and the stick is pushed at 30 and let go at 36. While
         // either is held, no further move comes.
         if (f == 28) TestSetKey(VK_RIGHT, true);
         if (f == 30) TestSetPadAxis(g_pad, 0, 32767);
         if (f == 34) TestSetKey(VK_RIGHT, false);
         if (f == 36) TestSetPadAxis(g_pad, 0, 0);
         // The stick alone, pushed after everything is released, moves once more: column 1 becomes
         // 2.
         if (f == 38) TestSetPadAxis(g_pad, 0, 32767);
         if (f == 39) TestSetPadAxis(g_pad, 0, 0);
     },
     [](const OptionTrace& t) {
         ASSERT_GE(t.count(), 39);
         EXPECT_EQ(t[28].x, 1);
         EXPECT_EQ(t[37].x, 1);
         EXPECT_EQ(t[37].sideMoves, 1);
         EXPECT_EQ(t[38].x, 2);
     },
     false, 40},

    {"the preview under the highlighted player choice lies down (track 7), the other stands (track 6), in every "
     "state; with a pad Right and Left on the player row toggle the choice",
     true, 1,
     [](int f) {
         // Down at 28 reaches the player row. Right at 30, Left at 33 and Right at 36 toggle the
         // choice 1, 0, 1, 0.
         PressOn(f, 28, VK_DOWN);
         PressOn(f, 30, VK_RIGHT);
         PressOn(f, 33, VK_LEFT);
         PressOn(f, 36, VK_RIGHT);
     },
     [](const OptionTrace& t) {
         ASSERT_GE(t.count(), 37);
         // The players' choice after each press, and what each preview plays and each choice shows.
         AtFrames(t, {{1, 1}, {26, 1}, {29, 1}, {30, 0}, {33, 1}, {36, 0}}, [](const OptionFrame& s, const At& at) {
             EXPECT_EQ(s.aiWork, at.a);
             for (int i = 0; i < 2; i++) {
                 // MotionNo 7 lies down and 6 stands; the highlighted choice is the one AIWork
                 // indexes.
                 EXPECT_EQ(s.motion[i], i == at.a ? 7 : 6) << "preview " << i;
                 EXPECT_EQ(s.track7[i], i == at.a) << "preview " << i;
                 EXPECT_EQ(s.track6[i], i != at.a) << "preview " << i;
                 // The choice pictures are checked only from the menu frame on, since the overlay
                 // hides them before.
                 if (at.frame >= kMenuFrame) {
                     EXPECT_EQ(s.redChoice[i] > 0, i == at.a) << "choice " << i;
                 }
             }
         });
         EXPECT_EQ(t[36].sideMoves, 3);
     },
     true, 37},
};

// Runs every row through RunOption and then its check.
TEST(OptionRules, EachRuleHolds) { CheckEachRule(kOptionRules, RunOption); }

}  // namespace
