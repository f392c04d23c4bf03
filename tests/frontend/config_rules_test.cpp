// The button-assignment screen: its button table (swaps keep the nine buttons distinct, confirmation
// copies rows to pad actions) and its rules played frame by frame with keys and a pad.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <vector>

#include "compat/testing/pad_testing.h"
#include "compat/testing/testing.h"
#include "frontend/frontend.h"
#include "screen_run.h"

namespace {

const int32_t kDefault[9] = {3, 2, 1, 0, 7, 4, 5, 6, 8};

void ResetBN() { std::copy(kDefault, kDefault + 9, BN); }
std::vector<int32_t> Table() { return std::vector<int32_t>(BN, BN + 9); }

TEST(ConfigRules, AssignSwapsReplacesOrKeeps) {
    struct Case {
        const char* what;
        int32_t row;
        int32_t button;
        std::vector<int32_t> expect;
    } cases[] = {
        {"another row's button swaps the two rows", 0, 7, {7, 2, 1, 0, 3, 4, 5, 6, 8}},
        {"the row's own button changes nothing", 2, 1, {3, 2, 1, 0, 7, 4, 5, 6, 8}},
        {"a free button replaces the row's, which then belongs to no row", 8, 11, {3, 2, 1, 0, 7, 4, 5, 6, 11}},
    };
    for (const Case& c : cases) {
        ResetBN();
        AssignButton(c.row, c.button);
        EXPECT_EQ(Table(), c.expect) << c.what;
    }
}

TEST(ConfigRules, AHeldButtonIsCarriedAlongTheRows) {
    ResetBN();
    // Button 3 held while the cursor walks down rows 0..3: each row takes it in exchange for its own.
    for (int32_t row = 0; row <= 3; row++) AssignButton(row, 3);
    EXPECT_EQ(Table(), (std::vector<int32_t>{2, 1, 0, 3, 7, 4, 5, 6, 8}));
}

TEST(ConfigRules, ConfirmationFillsEveryPadActionFromItsRow) {
    for (int32_t i = 0; i < 9; i++) BN[i] = 20 + i;
    CopyButtonsToJoyAct();
    EXPECT_EQ(JoyAct.Attack, 20);
    EXPECT_EQ(JoyAct.Jump, 21);
    EXPECT_EQ(JoyAct.Take, 22);
    EXPECT_EQ(JoyAct.Change, 23);
    EXPECT_EQ(JoyAct.Base, 24);
    EXPECT_EQ(JoyAct.CameraPlus, 25);
    EXPECT_EQ(JoyAct.CameraMinus, 26);
    EXPECT_EQ(JoyAct.CameraBack, 27);
    EXPECT_EQ(JoyAct.Pause, 28);
    ResetBN();
}

}  // namespace

// The screen's rules played through the whole program, with pad 0 attached: one row per rule.
namespace {

using namespace front_test;

const uint32_t kClear = 0xFF0D63AA;
const std::vector<int32_t> kDefaults = {3, 2, 1, 0, 7, 4, 5, 6, 8};

// The screen after one of its frames.
struct ConfigFrame {
    int32_t row;
    bool back;
    int32_t fadeCnt;
    std::vector<int32_t> bn;
    std::vector<int32_t> joyAct;  // the nine pad actions in row order
    int cursorMoves, decides;     // sounds started so far in this visit
    bool left = false;
    std::vector<uint32_t> px;  // the row's probes
};

using ConfigTrace = Trace<ConfigFrame>;

int g_pad = -1;

// The bar over cursor row r: bright green, unlike the dull green of the confirm row's own picture.
Point Bar(int r) { return {392, 217 + 40 * r}; }
bool BarGreen(uint32_t p) { return Green(p) > 150 && Green(p) > Red(p) + 80 && Green(p) > Blue(p) + 80; }

struct ConfigRule {
    const char* rule;
    std::function<void(int f)> keys;
    std::function<void(const ConfigTrace&)> check;
    int maxFrames = 20;
    std::vector<Point> probes = {};
    bool holdDecideOnEntry = false;  // the title's pad decide button is still held as the screen opens
};

ConfigTrace RunConfig(const ConfigRule& row) {
    ResetFrontEndGlobals();
    MenuFlag = 1;  // the title's cursor was left on Config
    CursorPos.y = -17.0f;
    g_pad = TestAttachJoystick(2, 12, 0);
    EXPECT_GE(g_pad, 0);
    TitleChoice title;
    title.row = 1;
    ScreenRun run;
    run.screen = ConfigMain;
    run.maxFrames = row.maxFrames;
    run.reach = [&](ProgramRun& r) {
        if (!row.holdDecideOnEntry) {
            title.Step(r);
            return;
        }
        // Skip with Space, then decide with the pad's decide button and keep holding it.
        if (pp != TitleMain) return;
        TestSetKey(VK_SPACE, TitleFlag < 4);
        TestSetPadButton(g_pad, JoyAct.Take, TitleFlag == 4);
    };
    run.before = row.keys;
    auto read = [&] {
        ConfigFrame s;
        s.row = CursorPos_Y;
        s.back = Back;
        s.fadeCnt = c_FadeCnt;
        s.bn.assign(BN, BN + 9);
        s.joyAct = {JoyAct.Attack, JoyAct.Jump,       JoyAct.Take,        JoyAct.Change, JoyAct.Base,
                    JoyAct.CameraPlus, JoyAct.CameraMinus, JoyAct.CameraBack, JoyAct.Pause};
        s.cursorMoves = Plays(c_lpCursorMove);
        s.decides = Plays(c_lpDecided);
        if (!row.probes.empty()) s.px = Probe(row.probes);
        return s;
    };
    ConfigTrace t = RecordScreen<ConfigFrame>(run, read);
    TestDetachAllPads();
    g_pad = -1;
    return t;
}

const ConfigRule kConfigRules[] = {
    {"buttons down together are applied lowest first, so the highest ends on the cursor row; pad button 1 is "
     "an ordinary button there",
     [](int f) { ButtonsOn(g_pad, f, 3, {10, 5, 1}); },
     [](const ConfigTrace& t) {
         ASSERT_GE(t.count(), 5);
         EXPECT_EQ(t[2].bn, kDefaults);
         // 1 swaps with row 2, then 5 with row 6, then 10 (no row's) replaces what row 0 holds.
         EXPECT_EQ(t[3].bn, (std::vector<int32_t>{10, 2, 3, 0, 7, 4, 1, 6, 8}));
         EXPECT_EQ(t[5].bn, t[3].bn);
         EXPECT_FALSE(t[5].back);
     },
     6},

    {"a button held as the screen opens goes to row 0 in the first frame",
     [](int f) {
         if (f == 2) TestSetPadButton(g_pad, 1, false);
     },
     [](const ConfigTrace& t) {
         ASSERT_GE(t.count(), 3);
         EXPECT_EQ(t[1].bn, (std::vector<int32_t>{1, 2, 3, 0, 7, 4, 5, 6, 8}));
         EXPECT_EQ(t[3].bn, t[1].bn);
     },
     4, {}, true},

    {"confirming needs a fresh press: a decide held onto the confirm row does nothing until pressed again; "
     "the confirmation fills the pad actions from the rows",
     [](int f) {
         if (f == 3) TestSetPadButton(g_pad, 1, true);  // row 0 takes button 1
         PressOn(f, 5, VK_UP);                          // onto the confirm row, button 1 still down
         if (f == 7) TestSetPadButton(g_pad, 1, false);
         if (f == 9) TestSetKey(VK_RETURN, true);  // Enter held from the confirm row: a fresh press
     },
     [](const ConfigTrace& t) {
         ASSERT_GE(t.count(), 9);
         EXPECT_EQ(t[3].bn, (std::vector<int32_t>{1, 2, 3, 0, 7, 4, 5, 6, 8}));
         EXPECT_EQ(t[5].row, 9);
         for (int f = 5; f <= 8; f++) {
             EXPECT_FALSE(t[f].back) << f;
             EXPECT_EQ(t[f].decides, 0) << f;
         }
         EXPECT_TRUE(t[9].back);
         EXPECT_EQ(t[9].decides, 1);
         EXPECT_EQ(t[8].joyAct, kDefaults);
         EXPECT_EQ(t[9].joyAct, t[9].bn);
     },
     12},

    {"once confirmed, the cursor, the buttons and a second confirmation are ignored; the fade draws 26 frames, "
     "alpha 0 to 250 in the clear colour, and then the title",
     [](int f) {
         PressOn(f, 3, VK_UP);
         PressOn(f, 5, VK_RETURN);
         PressOn(f, 7, VK_DOWN);
         PressOn(f, 9, VK_UP);
         ButtonsOn(g_pad, f, 11, {4});
         PressOn(f, 13, VK_RETURN);
         ButtonsOn(g_pad, f, 15, {1});
     },
     [](const ConfigTrace& t) {
         const int confirm = 5;
         ASSERT_EQ(t.count(), confirm + 25);
         EXPECT_FALSE(t[confirm - 1].back);
         ASSERT_TRUE(BarGreen(t[confirm - 1].px[0]));
         for (int k = 0; k < 26; k++) {
             SCOPED_TRACE(k);
             const ConfigFrame& s = t[confirm + k];
             EXPECT_TRUE(s.back);
             EXPECT_EQ(s.row, 9);
             EXPECT_EQ(s.bn, kDefaults);
             EXPECT_EQ(s.fadeCnt, 10 * (k + 1));
             EXPECT_EQ(s.left, k == 25);
             EXPECT_EQ(s.cursorMoves, 1);
             EXPECT_EQ(s.decides, 1);
             for (size_t p = 0; p < s.px.size(); p++)
                 EXPECT_TRUE(Blended(s.px[p], kClear, 10 * k, t[confirm - 1].px[p]))
                     << std::hex << s.px[p] << " over " << t[confirm - 1].px[p];
         }
         EXPECT_EQ(t.next, TitleInit);
     },
     60, {Bar(9), {300, 300}, {822, 216}}},

    {"rows wrap: Up on row 0 goes to 9 and Down on 9 to 0; a held key moves one row and the stick shares its "
     "latch; the bar stands on the cursor row; Esc does nothing here",
     [](int f) {
         PressOn(f, 3, VK_UP);
         PressOn(f, 5, VK_DOWN);
         if (f == 7) TestSetKey(VK_DOWN, true);
         if (f == 9) TestSetPadAxis(g_pad, 1, 32767);
         if (f == 11) TestSetKey(VK_DOWN, false);
         if (f == 13) TestSetPadAxis(g_pad, 1, 0);
         if (f == 15) TestSetPadAxis(g_pad, 1, 32767);
         if (f == 16) TestSetPadAxis(g_pad, 1, 0);
         PressOn(f, 17, VK_ESCAPE);
     },
     [](const ConfigTrace& t) {
         // The cursor row after each move, and the bar over it alone.
         AtFrames(t, {{2, 0}, {3, 9}, {5, 0}, {7, 1}, {12, 1}, {15, 2}}, [](const ConfigFrame& s, const At& at) {
             EXPECT_EQ(s.row, at.a);
             const int rows[4] = {0, 1, 2, 9};
             for (int i = 0; i < 4; i++)
                 EXPECT_EQ(BarGreen(s.px[i]), rows[i] == at.a)
                     << "bar on row " << rows[i] << ": " << std::hex << s.px[i];
         });
         EXPECT_EQ(t[15].cursorMoves, 4);
         EXPECT_EQ(t[15].bn, kDefaults);
         ASSERT_EQ(t.count(), 20);
         EXPECT_EQ(t[20].row, 2);
         EXPECT_FALSE(t[20].left);
         EXPECT_FALSE(t[20].back);
     },
     20, {Bar(0), Bar(1), Bar(2), Bar(9)}},
};

TEST(ConfigRules, EachRuleOfTheScreenHolds) { CheckEachRule(kConfigRules, RunConfig); }

}  // namespace
