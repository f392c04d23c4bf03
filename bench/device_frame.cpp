// A split-screen frame through the device: 2,000 lit, textured triangles in 40 draws, cleared and presented.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "compat/d3dx/d3dx9math.h"
#include "compat/testing/capture.h"
#include "compat/testing/testing.h"
#include "platform/directx9.h"
#include "tools/playscript/holder_scope.h"

namespace {

struct MeshVertex {  // XYZ | NORMAL | TEX1, as the meshes are
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};

// Each iteration draws two side-by-side 512 x 768 halves of the screen. Each half is cleared to
// blue and gets its own camera and 20 patches. The back buffer is read once, after timing ends, to
// report coverage.
void BM_SplitScreenFrame(benchmark::State& state) {
    // Overwrite flag 0 keeps any video driver already set in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    CompatTestingEnable();
    HolderScope holder;
    if (!holder.Open()) {
        state.SkipWithError("no device");
        return;
    }
    IDirect3DDevice9* dev = holder.Device();

    IDirect3DTexture9* tex = nullptr;
    // 64 x 64 checkerboard of 8-pixel squares: (x/8 + y/8) & 1 flips colour every 8 pixels, e.g. x
    // = 8, y = 0 gives 1, the first colour.
    dev->CreateTexture(64, 64, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr);
    D3DLOCKED_RECT lr;
    tex->LockRect(0, &lr, nullptr, 0);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++)
            static_cast<DWORD*>(lr.pBits)[y * 64 + x] = ((x / 8 + y / 8) & 1) ? 0xFFC08040 : 0xFF4080C0;
    tex->UnlockRect(0);

    // One patch: a 5 x 5 grid of quads, 50 triangles, 4 units square, facing up.
    std::vector<MeshVertex> verts;
    std::vector<WORD> indices;
    // 6 x 6 vertices: i = 0 gives x = -2 and i = 5 gives x = 2, with UV running 0 to 1 across the
    // patch.
    for (int j = 0; j <= 5; j++)
        for (int i = 0; i <= 5; i++)
            verts.push_back({i * 0.8f - 2.0f, 0.0f, j * 0.8f - 2.0f, 0, 1, 0, i / 5.0f, j / 5.0f});
    for (int j = 0; j < 5; j++)
        for (int i = 0; i < 5; i++) {
            // a is the quad's corner in a row of 6 vertices, e.g. j = 1, i = 2 gives a = 8, b = 9,
            // c = 14, d = 15. The quad becomes the triangles (a, c, b) and (b, c, d).
            WORD a = (WORD)(j * 6 + i), b = (WORD)(a + 1), c = (WORD)(a + 6), d = (WORD)(a + 7);
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }
    D3DMATERIAL9 mat = {};
    mat.Diffuse = {0.8f, 0.8f, 0.8f, 1.0f};
    mat.Ambient = mat.Diffuse;

    D3DVIEWPORT9 view1p = {};
    for (auto _ : state) {
        dev->BeginScene();
        for (int v = 0; v < 2; v++) {
            // With no rectangles given, the Clear that follows clears only this half's viewport,
            // so the other half keeps its drawing.
            SetViewPort(view1p, v * 512, 0, 512, 768);
            dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0);
            D3DXMATRIX view, proj;
            // The two eyes mirror each other in x, so the halves show the same patches from
            // opposite sides.
            D3DXVECTOR3 eye(v ? 6.0f : -6.0f, 8.0f, -14.0f), at(0, 0, 0), up(0, 1, 0);
            D3DXMatrixLookAtLH(&view, &eye, &at, &up);
            // A 60-degree field of view at the half-screen aspect of 512 / 768.
            D3DXMatrixPerspectiveFovLH(&proj, 1.0471976f, 512.0f / 768.0f, 1.0f, 1000.0f);
            dev->SetTransform(D3DTS_VIEW, &view);
            dev->SetTransform(D3DTS_PROJECTION, &proj);
            dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
            dev->SetMaterial(&mat);
            dev->SetTexture(0, tex);
            dev->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
            for (int k = 0; k < 20; k++) {
                D3DXMATRIX world;
                // k % 5 picks x from -8 to 8 and k / 5 picks z from -6 to 6, both in steps of 4.
                // The 4-unit patches therefore tile a 5 x 4 block edge to edge.
                D3DXMatrixTranslation(&world, (k % 5) * 4.0f - 8.0f, 0.0f, (k / 5) * 4.0f - 6.0f);
                dev->SetTransform(D3DTS_WORLD, &world);
                // 50 triangles per call, times 20 calls, times 2 halves: 40 draws and 2,000
                // triangles a frame.
                dev->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, (UINT)verts.size(), 50, indices.data(),
                                            D3DFMT_INDEX16, verts.data(), sizeof(MeshVertex));
            }
        }
        dev->EndScene();
        dev->Present(nullptr, nullptr, nullptr, nullptr);
    }
    // Share of the screen the patches cover, so a frame that draws nothing shows.
    std::vector<uint32_t> frame = TestReadBackBuffer();
    size_t drawn = 0;
    // Alpha is masked off, and any pixel not equal to the clear blue counts as drawn.
    for (uint32_t p : frame) drawn += (p & 0xFFFFFF) != 0x0000FF;
    // An empty read-back reports 0 instead of dividing by zero.
    state.counters["covered"] = frame.empty() ? 0.0 : (double)drawn / (double)frame.size();
    tex->Release();
}
BENCHMARK(BM_SplitScreenFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
