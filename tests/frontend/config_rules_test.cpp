// The button table of the assignment screen: swaps keep the nine buttons distinct, confirmation
// copies rows to pad actions.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "frontend/frontend.h"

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
