// Start-up costs, headless: process start to the first presented title frame, and entering a match.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/winmain.h"
#include "compat/testing/testing.h"
#include "frontend/frontend.h"
#include "scene/scene.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
std::string g_self;

int RunWinMain() { return WinMain(GetModuleHandleA(nullptr), nullptr, const_cast<char*>(""), SW_SHOWDEFAULT); }

// Child process: leaves as soon as the first title frame has been presented.
void FirstFrameExitHook() {
    static int titleTurns = 0;
    if (pp == TitleMain && ++titleTurns == 2) _exit(0);  // the first TitleMain has run and presented
}

void BM_ProcessStartToFirstTitleFrame(benchmark::State& state) {
    for (auto _ : state) {
        char arg0[] = "bench_startup";
        char arg1[] = "--first-title-frame";
        char* argv[] = {arg0, arg1, nullptr};
        pid_t pid;
        auto t0 = Clock::now();
        if (posix_spawn(&pid, g_self.c_str(), nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("cannot start the program");
            return;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        auto t1 = Clock::now();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the program did not reach its first title frame");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
}
BENCHMARK(BM_ProcessStartToFirstTitleFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)
    ->Repetitions(15)->ReportAggregatesOnly(true);

// GameInit timed between the idle turn before it and the one after it; the program then quits.
Clock::time_point g_t0;
double g_gameInitSeconds = 0;
int g_phase = 0;
void GameInitHook() {
    TestAdvanceClock(16);
    if (g_phase == 0 && pp == TitleInit) {
        pp = GameInit;  // straight into a match with the start-up's settings
        g_phase = 1;
        g_t0 = Clock::now();
    } else if (g_phase == 1) {
        g_gameInitSeconds = std::chrono::duration<double>(Clock::now() - g_t0).count();
        g_phase = 2;
        TestPostWindowClose();
    }
}

void BM_GameInit(benchmark::State& state) {
    for (auto _ : state) {
        TestResetWindowLayer();
        TestSetClock(100000);
        g_phase = 0;
        TestSetIdleHook(GameInitHook);
        RunWinMain();
        TestSetIdleHook(nullptr);
        if (g_phase != 2) {
            state.SkipWithError("the match did not start");
            return;
        }
        state.SetIterationTime(g_gameInitSeconds);
    }
}
BENCHMARK(BM_GameInit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(15)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    CompatTestingEnable();
    if (argc > 1 && std::strcmp(argv[1], "--first-title-frame") == 0) {
        TestSetIdleHook(FirstFrameExitHook);
        RunWinMain();
        return 1;  // reaching here means no title frame was presented
    }
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (n > 0) self[n] = 0;
    g_self = n > 0 ? self : argv[0];
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
