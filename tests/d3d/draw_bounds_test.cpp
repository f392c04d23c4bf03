// Indexed draws from buffers: ranges past either buffer are refused, however large the numbers, and the
// exact last range draws.
#include <cstring>

#include "compat/d3dx/d3dx9math.h"
#include "device_fixture.h"

namespace {

// Each test starts with the stream, indices, identity transforms and a cleared black 1024x768
// target already bound, so a test body only issues draws and checks the capture.
class DrawBoundsTest : public DeviceTest {
protected:
    // Null until created, so TearDown releases only what SetUp reached before an assertion
    // returned early.
    IDirect3DVertexBuffer9* vb = nullptr;
    IDirect3DIndexBuffer9* ib = nullptr;

    // Five vertices, bound from the second one on: a blue clip-space quad over the upper right quarter.
    // Nine 16-bit indices: one degenerate triangle, then the quad's two triangles.
    void SetUp() override {
        DeviceTest::SetUp();
        ASSERT_NE(dev, nullptr);
        // The first vertex is red and lies before the bound range, so a draw that read it would
        // show red instead of blue.
        const ColorVertex v[5] = {{0.0f, 0.0f, 0.5f, 0xFFFF0000},  {0.1f, 0.9f, 0.5f, 0xFF0000FF},
                                  {0.9f, 0.9f, 0.5f, 0xFF0000FF}, {0.9f, 0.1f, 0.5f, 0xFF0000FF},
                                  {0.1f, 0.1f, 0.5f, 0xFF0000FF}};
        // The leading zeros let the valid draw start at entry 3, so its six indices end exactly on
        // the last entry, 8.
        const WORD idx[9] = {0, 0, 0, 0, 1, 2, 0, 2, 3};
        ASSERT_EQ(dev->CreateVertexBuffer(sizeof v, 0, D3DFVF_XYZ | D3DFVF_DIFFUSE, D3DPOOL_MANAGED, &vb, nullptr),
                  D3D_OK);
        ASSERT_EQ(dev->CreateIndexBuffer(sizeof idx, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr), D3D_OK);
        void* p = nullptr;
        ASSERT_EQ(vb->Lock(0, 0, &p, 0), D3D_OK);
        std::memcpy(p, v, sizeof v);
        vb->Unlock();
        ASSERT_EQ(ib->Lock(0, 0, &p, 0), D3D_OK);
        std::memcpy(p, idx, sizeof idx);
        ib->Unlock();

        D3DXMATRIX id;
        D3DXMatrixIdentity(&id);
        dev->SetTransform(D3DTS_WORLD, &id);
        dev->SetTransform(D3DTS_VIEW, &id);
        dev->SetTransform(D3DTS_PROJECTION, &id);
        dev->SetRenderState(D3DRS_LIGHTING, FALSE);
        dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        dev->SetTexture(0, nullptr);
        // The viewport matches the pixel coordinates that Region checks after Capture.
        SetViewport(0, 0, 1024, 768);
        dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        dev->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        // The one-vertex offset skips the red vertex and leaves 4 usable vertices, indices 0 to 3.
        ASSERT_EQ(dev->SetStreamSource(0, vb, sizeof(ColorVertex), sizeof(ColorVertex)), D3D_OK);
        ASSERT_EQ(dev->SetIndices(ib), D3D_OK);
    }
    void TearDown() override {
        if (vb) vb->Release();
        if (ib) ib->Release();
        DeviceTest::TearDown();
    }
};

TEST_F(DrawBoundsTest, RangesPastEitherBufferAreRefusedWithoutDrawing) {
    struct Case {
        const char* what;
        INT base;
        UINT minIndex, numVertices, start, primitives;
    };
    // The bound stream holds 4 vertices, the index buffer 9 entries; every call draws triangles.
    const Case cases[] = {
        {"one index past the end", 0, 0, 4, 4, 2},
        {"start plus count wraps to 3 in 32 bits", 0, 0, 4, 0xFFFFFFFDu, 2},
        {"start plus count wraps to 0 in 32 bits", 0, 0, 4, 0xFFFFFFFAu, 2},
        {"index count wraps to 2 in 32 bits", 0, 0, 4, 0, 0x55555556u},
        {"more primitives than indices", 0, 0, 4, 0, 10},
        {"one vertex past the stream", 0, 0, 5, 3, 2},
        {"one vertex past the stream from a later first vertex", 0, 1, 4, 3, 2},
        {"vertex span wraps to 0 in 32 bits", 0, 0xFFFFFFFFu, 1, 3, 2},
        {"vertex span wraps to 3 in 32 bits", 0, 0xFFFFFFFEu, 5, 3, 2},
        {"base vertex moves the span past the stream", 1, 0, 4, 3, 2},
        {"base vertex far past the stream", 0x7FFFFFFF, 0, 4, 3, 2},
        {"negative base vertex", -1, 0, 4, 3, 2},
    };
    // Triangle lists take three indices per primitive, so 2 primitives need 6: from start 4 that
    // reaches entry 10 of 9. In 32 bits 0xFFFFFFFD + 6 wraps to 3 and 0x55555556 * 3 wraps to 2,
    // both of which a wrapped check would pass. Vertex spans wrap the same way: 0xFFFFFFFE + 5
    // gives 3.
    TestResetDrawCallCount();
    for (const Case& c : cases)
        EXPECT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, c.base, c.minIndex, c.numVertices, c.start,
                                            c.primitives),
                  D3DERR_INVALIDCALL)
            << c.what;
    // A zero count shows that no refused call reached the renderer, not only that an error code
    // came back.
    EXPECT_EQ(TestDrawCallCount(), 0u);
    Capture();
    // The whole target still holds the black clear colour.
    EXPECT_TRUE(Region(0, 0, 1024, 768, {0, 0, 0}));
}

TEST_F(DrawBoundsTest, TheExactLastRangeDraws) {
    TestResetDrawCallCount();
    // Last index entry and last vertex of the stream both in use.
    ASSERT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 3, 2), D3D_OK);
    // Entries 3 to 8 use vertices 0 to 3, so both buffers are read up to their last element.
    EXPECT_EQ(TestDrawCallCount(), 1u);
    Capture();
    // The quad spans clip x and y from 0.1 to 0.9, which maps to pixels x 563 to 973 and y 38 to
    // 346; the checked box lies just inside.
    EXPECT_TRUE(Region(570, 45, 966, 340, {0, 0, 255}));
    // The left half and the lower half stay black.
    EXPECT_TRUE(Region(0, 0, 512, 768, {0, 0, 0}));
    EXPECT_TRUE(Region(512, 384, 1024, 768, {0, 0, 0}));
}

TEST_F(DrawBoundsTest, ThirtyTwoBitIndicesAreBoundedTheSameWay) {
    const DWORD idx[6] = {0, 1, 2, 0, 2, 3};
    IDirect3DIndexBuffer9* wide = nullptr;
    ASSERT_EQ(dev->CreateIndexBuffer(sizeof idx, 0, D3DFMT_INDEX32, D3DPOOL_MANAGED, &wide, nullptr), D3D_OK);
    void* p = nullptr;
    ASSERT_EQ(wide->Lock(0, 0, &p, 0), D3D_OK);
    std::memcpy(p, idx, sizeof idx);
    wide->Unlock();
    ASSERT_EQ(dev->SetIndices(wide), D3D_OK);
    TestResetDrawCallCount();
    // Start 1 plus 6 indices reaches 7 of the 6 entries.
    EXPECT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 1, 2), D3DERR_INVALIDCALL);
    // Start plus count wraps to 4 in 32 bits, within the buffer's 6 entries.
    EXPECT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0xFFFFFFFEu, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(TestDrawCallCount(), 0u);
    // From start 0 the six entries draw the same quad as the 16-bit buffer did.
    ASSERT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
    EXPECT_EQ(TestDrawCallCount(), 1u);
    Capture();
    EXPECT_TRUE(Region(570, 45, 966, 340, {0, 0, 255}));
    EXPECT_TRUE(Region(0, 384, 1024, 768, {0, 0, 0}));
    wide->Release();
}

}  // namespace
