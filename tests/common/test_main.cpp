// Every suite runs headless on the real stand-in: offscreen video, dummy audio, no pacing,
// message boxes captured instead of shown.
#include <gtest/gtest.h>

#include <cstdlib>

#include "compat/testing/testing.h"

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    CompatTestingEnable();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
