// Every suite runs headless on the real stand-in: offscreen video, dummy audio, no pacing,
// message boxes captured instead of shown. Each test starts from the state a fresh process has, so a
// program passes whole and in any order as it does one case per process.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "common/game_state.h"
#include "compat/testing/testing.h"

namespace {

class FreshStart : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { ResetProcessState(); }
    // What the last test left held goes before the process exits, not during static destruction.
    void OnTestProgramEnd(const ::testing::UnitTest&) override { ResetProcessState(); }
};

// The build folder: test programs lie in its tests/ folder, Data/ and the frames saved for people
// to look at lie in it.
std::filesystem::path BuildFolder() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return self.parent_path().parent_path();
}

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    CompatTestingEnable();
    ::testing::InitGoogleTest(&argc, argv);
    // Every test runs in the build folder, wherever the program was started from, so it finds Data/
    // and its fixtures there. Google Test has already taken its start folder for a relative
    // --gtest_output path.
    const std::filesystem::path build = BuildFolder();
    if (build.empty() || chdir(build.c_str()) != 0) {
        std::fprintf(stderr, "cannot enter the build folder %s\n", build.c_str());
        return 1;
    }
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshStart);
    return RUN_ALL_TESTS();
}
