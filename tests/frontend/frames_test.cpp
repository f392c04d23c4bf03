// Captured frames of the three screens, probed where their pictures must be. The frames are also
// written to frontend_frames/ in the build folder.
#include <gtest/gtest.h>

#include "compat/testing/capture.h"
#include "compat/testing/testing.h"
#include "frontend/frontend.h"
#include "harness.h"
#include "scene/scene.h"

using namespace front_test;

namespace {

const int kClearR = 0x0D, kClearG = 0x63, kClearB = 0xAA;

bool IsClear(int x, int y) { return Near(TestReadPixel(x, y), kClearR, kClearG, kClearB); }

// Counts pixels of a region (step 2) that differ from the clear colour.
int PaintedIn(int x0, int y0, int x1, int y1) {
    std::vector<uint32_t> frame = TestReadBackBuffer();
    if (frame.size() != 1024u * 768u) return -1;
    int n = 0;
    for (int y = y0; y < y1; y += 2)
        for (int x = x0; x < x1; x += 2) n += !Near(frame[y * 1024 + x], kClearR, kClearG, kClearB);
    return n;
}

// Counts pure red pixels (a highlighted picture) in a region.
int RedIn(int x0, int y0, int x1, int y1) {
    std::vector<uint32_t> frame = TestReadBackBuffer();
    if (frame.size() != 1024u * 768u) return -1;
    int n = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
            uint32_t p = frame[y * 1024 + x];
            n += Red(p) > 180 && Green(p) < 60 && Blue(p) < 60;
        }
    return n;
}

// Where the cursor stands on each menu word is checked with the title's rules.
TEST(Frames, TitleAtTheStartDuringTheBuildUpAndInTheMenu) {
    ProgramRun run;
    int titleTurn = 0;  // TitleMain steps run so far
    bool startUniform = false;
    int buildUpPainted = 0, startPainted = -1, menuPainted = -1;
    run.script = [&](ProgramRun&) {
        if (pp != TitleMain) return;
        // The frame of the previous TitleMain is in the back buffer now.
        switch (titleTurn++) {
        case 1:
            SaveFrame("title_start");
            startUniform = PaintedIn(0, 0, 1024, 768) == 0;
            break;
        case 150:
            SaveFrame("title_buildup");
            buildUpPainted = PaintedIn(0, 0, 1024, 768);
            startPainted = PaintedIn(560, 380, 1024, 480);  // where Start will stand: not yet there
            TestSetKey(VK_SPACE, true);
            break;
        case 151:
            TestSetKey(VK_SPACE, false);
            break;
        case 153:
            SaveFrame("title_menu");
            menuPainted = PaintedIn(560, 380, 1024, 480);
            TestPostWindowClose();
            break;
        }
    };
    RunProgram(run);
    EXPECT_TRUE(startUniform) << "the first title frame shows only the clear colour";
    EXPECT_GT(buildUpPainted, 50) << "logo bricks on screen during the build-up";
    EXPECT_EQ(startPainted, 0);
    EXPECT_GT(menuPainted, 0) << "Start stands in its place after the skip";
}

TEST(Frames, OptionScreenWithEachStagePreviewed) {
    ProgramRun run;
    TitleChoice title;
    Tap tap;
    int optionTurn = 0, column = 0;
    uint32_t stageCentre[5] = {};
    bool numberRed[5] = {};
    bool fadeBlue = false;
    run.script = [&](ProgramRun& r) {
        title.Step(r);
        if (pp != OptionMain) return;
        if (++optionTurn == 14) {
            // Halfway through the fade-in: the blue overlay over the clear colour.
            SaveFrame("option_fade_in");
            uint32_t p = TestReadPixel(20, 20);
            fadeBlue = Blue(p) > 200 && Red(p) < 20;
        }
        if (OptionFlag != 2 || tap.Busy(r)) return;
        if (optionTurn % 3 != 0) return;  // let a frame or two pass between moves
        SaveFrame("option_stage" + std::to_string(column));
        stageCentre[column] = TestReadPixel(512, 420);
        numberRed[column] = RedIn(285 + 90 * column, 180, 315 + 90 * column, 234) > 20;
        for (int other = 0; other < 5; other++)
            if (other != column && RedIn(285 + 90 * other, 180, 315 + 90 * other, 234) > 0) numberRed[column] = false;
        if (column == 4) {
            TestPostWindowClose();
            return;
        }
        column++;
        tap.Press(r, VK_RIGHT);
    };
    RunProgram(run);
    EXPECT_TRUE(fadeBlue);
    for (int i = 0; i < 5; i++) {
        EXPECT_TRUE(numberRed[i]) << "stage number " << i << " alone highlighted";
        EXPECT_NE(stageCentre[i], 0u) << std::hex << stageCentre[i];
        EXPECT_FALSE(Near(stageCentre[i], kClearR, kClearG, kClearB)) << "stage " << i << " previewed";
    }
    // Stages 2 and 3 share one mesh; the others differ.
    EXPECT_NE(stageCentre[0], stageCentre[1]);
}

TEST(Frames, ButtonAssignmentScreen) {
    ProgramRun run;
    TitleChoice title;
    title.row = 1;
    int configTurn = 0;
    bool barGreen = false, labelsDrawn = false, highLabelHidden = false;
    run.script = [&](ProgramRun& r) {
        title.Step(r);
        if (pp != ConfigMain) return;
        configTurn++;
        if (configTurn == 3) {
            SaveFrame("config");
            uint32_t bar = TestReadPixel(392, 217);
            barGreen = Green(bar) > Red(bar) + 40 && Green(bar) > Blue(bar);
            labelsDrawn = true;
            for (int row = 0; row < 9; row++) labelsDrawn = labelsDrawn && !IsClear(822, 216 + 40 * row);
            BN[0] = 12;  // a button without a label cell
        } else if (configTurn == 5) {
            SaveFrame("config_button12");
            highLabelHidden = PaintedIn(782, 196, 862, 236) == 0;
            BN[0] = 3;
            TestPostWindowClose();
        }
    };
    RunProgram(run);
    EXPECT_TRUE(barGreen);
    EXPECT_TRUE(labelsDrawn);
    EXPECT_TRUE(highLabelHidden) << "no label is read from outside the picture for button 12";
}

}  // namespace
