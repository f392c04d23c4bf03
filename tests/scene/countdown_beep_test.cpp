// The count-down beep's pitch across matches: the last count-down step beeps an octave up, and a
// match left during that step leaves the next match's count-down at the beep's own pitch.
#include <vector>

#include "match_fixture.h"

namespace {

class CountDownBeepTest : public MatchSceneTest {
protected:
    void SetUp() override {
        MatchSceneTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NE(lpDSound, nullptr);
        ASSERT_EQ(lpCountDown[0], nullptr);
        LoadWAVE(lpCountDown[0], ".\\Data\\Sound\\b_009.wav", lpDSound);
        ASSERT_NE(lpCountDown[0], nullptr);
        WAVEFORMATEX wfx = {};
        ASSERT_EQ(lpCountDown[0]->GetFormat(&wfx, sizeof(wfx), nullptr), DS_OK);
        own_ = wfx.nSamplesPerSec;
        ASSERT_NE(own_, 0u);
    }
    void TearDown() override {
        if (lpCountDown[0]) {
            lpCountDown[0]->Release();
            lpCountDown[0] = nullptr;
        }
        MatchSceneTest::TearDown();
    }
    static DWORD Beep() {
        DWORD f = 0;
        lpCountDown[0]->GetFrequency(&f);
        return f;
    }
    // Runs a whole count-down into play and checks the beep after every frame: its own pitch in
    // steps 0 to 2 (frames 1 to 183), an octave up from the first frame of step 3 (frame 184) to
    // the end of the count-down, its own pitch again once play has begun (frame 245).
    void CheckWholeCountDown(const char* what) {
        std::vector<DWORD> after(246, 0);
        for (int f = 1; f <= 245; f++) {
            Frame();
            after[f] = Beep();
        }
        EXPECT_EQ(GameMode, 1) << what;
        for (int f = 1; f <= 245; f++) {
            const DWORD want = (f >= 184 && f <= 244) ? 2 * own_ : own_;
            if (after[f] != want) {
                ADD_FAILURE() << what << ": after frame " << f << " the beep is at " << after[f] << ", not " << want;
                break;
            }
        }
    }
    DWORD own_ = 0;
};

TEST_F(CountDownBeepTest, LeavingDuringTheLastStepLeavesTheNextCountDownAtTheOwnPitch) {
    struct Case {
        const char* what;
        int key;
        int32_t goTo;
    } cases[] = {
        {"P (option screen)", 'P', 1},
        {"Esc (quit)", VK_ESCAPE, 3},
    };
    for (const Case& c : cases) {
        StartMatch(1);
        EXPECT_EQ(Beep(), own_) << c.what;
        Frame(184);
        ASSERT_EQ(StartCountDown, 3) << c.what;
        ASSERT_EQ(Beep(), 2 * own_) << c.what << ": the last step beeps an octave up";
        TestSetKey(c.key, true);
        Frame();
        TestSetKey(c.key, false);
        ASSERT_EQ(pp, GameEnd) << c.what;
        EXPECT_EQ(GoToFlag, c.goTo) << c.what;
        GameEnd();
        EXPECT_EQ(Beep(), own_) << c.what << ": the match scene's end restores the beep";

        // The next match (as the option screen starts it) counts down at the same pitches as the first.
        StartMatch(1);
        CheckWholeCountDown(c.what);
        GoToFlag = 1;
        GameEnd();
    }
}

// Set-up starts every count-down from the beep's own pitch, whatever pitch the buffer was left at.
TEST_F(CountDownBeepTest, SetUpStartsFromTheOwnPitch) {
    for (DWORD left : {2u, 4u}) {
        ASSERT_EQ(lpCountDown[0]->SetFrequency(left * own_), DS_OK);
        StartMatch(1);
        EXPECT_EQ(Beep(), own_) << "left at " << left << " times";
        CheckWholeCountDown(left == 2 ? "left an octave up" : "left two octaves up");
        GoToFlag = 1;
        GameEnd();
    }
}

}  // namespace
