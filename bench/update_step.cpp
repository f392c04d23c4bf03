// One match step (UpDateProc) in play: 64 parts, six characters, the computer opponent on side 1.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "app/game.h"
#include "compat/testing/testing.h"
#include "control/control.h"
#include "platform/model.h"
#include "assets/assets.h"
#include "tools/playscript/runner.h"

namespace {

// Sets a match up and runs its count-down, so the next frame is a frame of play.
bool StartPlay(unsigned seed) {
    RunnerOptions opt;
    opt.Seed = seed;
    if (!RunnerSetUp(opt)) return false;
    while (GameMode == 0) RunnerFrame();
    return GameMode == 1;
}

void BM_UpdateStepInPlay(benchmark::State& state) {
    unsigned seed = 1;
    if (!StartPlay(seed)) {
        state.SkipWithError("the match could not be set up");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (GameMode != 1) {
            // decided or paused: start a new match so every timed step is a step of play
            RunnerTearDown();
            if (!StartPlay(++seed)) {
                state.SkipWithError("the match could not be set up");
                return;
            }
        }
        // the animation clocks and models, as the match scene advances them before the step
        for (int s = 0; s < 2; s++)
            for (int m = 0; m < 3; m++) {
                _CHARA* c = &Chara[s][m];
                c->MotionTime += c->MotionSpeed + 0.03f * c->DashFlag + 0.03f * c->TakeFlag;
                if (CharaSkin[s][m]) CharaSkin[s][m]->Update(c->MotionTime);
            }
        state.ResumeTiming();
        UpDateProc();
    }
    RunnerTearDown();
}
BENCHMARK(BM_UpdateStepInPlay)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    CompatTestingEnable();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
