// Every suite runs headless on the real stand-in: offscreen video, dummy audio, no pacing,
// message boxes captured instead of shown. Each test starts from the state a fresh process has, so a
// program passes whole and in any order as it does one case per process.
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/game_state.h"
#include "compat/testing/testing.h"

namespace {

class FreshStart : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { ResetProcessState(); }
    // What the last test left held goes before the process exits, not during static destruction.
    void OnTestProgramEnd(const ::testing::UnitTest&) override { ResetProcessState(); }
};

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    CompatTestingEnable();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshStart);
    return RUN_ALL_TESTS();
}
