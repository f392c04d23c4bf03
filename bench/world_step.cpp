// One world step of the match (bases, characters, stamina, parts, skill blueprints, fitting and
// the decision) with the 64 parts settled after the opening rain and all six characters walking.
// Run from the build folder, where the generated Data/ lies.
#include <benchmark/benchmark.h>

#include "tests/match/harness.h"

namespace {

void LoadWorldMeshes() {
    LoadMesh(&parts_x[0], ".\\Data\\Xfile\\BOX_YELLOEW_BIG.x");
    LoadMesh(&parts_x[1], ".\\Data\\Xfile\\SIKAKUSUI_GREEN_BIG.x");
    LoadMesh(&parts_x[2], ".\\Data\\Xfile\\SANKAKUCHU_BLUE_BIG.x");
    LoadMesh(&base_x[0], ".\\Data\\Xfile\\Base1p.x");
    LoadMesh(&base_x[1], ".\\Data\\Xfile\\Base2p.x");
    LoadMesh(&ground_x[0], ".\\Data\\Xfile\\Field2.x");
    LoadMesh(&chara_x[0], ".\\Data\\Xfile\\chara1.x");
    LoadMesh(&chara_x[1], ".\\Data\\Xfile\\chara2.x");
}

void BM_WorldStep(benchmark::State& state) {
    LoadWorldMeshes();
    if (parts_x[0].lpMesh == nullptr || ground_x[0].lpMesh == nullptr) {
        state.SkipWithError("run from the build folder: Data/ was not found");
        return;
    }
    GroundNo = 0;
    MatchSeedForTesting(1);
    Initialize();
    GameMode = 1;
    for (int i = 0; i < 600; i++) harness::WorldStep(true);
    // Both bases landed, so the part and character rays also meet them.
    SetBase(&Chara[0][1], 0);
    SetBase(&Chara[1][1], 1);
    for (int i = 0; i < 40; i++) harness::WorldStep(true);

    int step = 0;
    for (auto _ : state) {
        // Every character walks a slow circle at walking pace.
        for (int s = 0; s < 2; s++)
            for (int m = 0; m < 3; m++) {
                _CHARA* c = &Chara[s][m];
                c->Degree_Y = (step + 60 * (3 * s + m)) % 360;
                D3DXMatrixRotationY(&c->RotMatrix, c->Degree_Y * 0.017453292f);
                c->Plus.x = 0.3f * sinf(c->Degree_Y * 0.017453292f);
                c->Plus.z = 0.3f * cosf(c->Degree_Y * 0.017453292f);
                c->StaminaGaze -= c->StaminaMinus;
            }
        benchmark::DoNotOptimize(harness::WorldStep(true));
        step++;
    }
}
BENCHMARK(BM_WorldStep)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
