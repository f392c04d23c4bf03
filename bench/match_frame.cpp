// One whole split-screen match frame, drawn headless: the match step and both views, presented.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "app/game.h"
#include "compat/testing/testing.h"
#include "platform/directx9.h"
#include "assets/assets.h"
#include "scene/scene.h"
#include "tools/playscript/holder_scope.h"

static void BM_SplitScreenMatchFrame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    CompatTestingEnable();
    HolderScope holder;
    if (!holder.Open()) {
        state.SkipWithError("no device");
        return;
    }
    AIWork = 0;
    TestSetClock(100000);
    GameInit();
    // Past the count-down into play, where every part of the frame is in use.
    for (int i = 0; i < 260; i++) {
        TestAdvanceClock(16);
        GameMain();
    }
    for (auto _ : state) {
        TestAdvanceClock(16);
        GameMain();
    }
    ReleaseThings();
}
BENCHMARK(BM_SplitScreenMatchFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0)->Repetitions(3)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
