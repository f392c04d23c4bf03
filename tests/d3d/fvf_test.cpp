// Vertex format layouts: the offsets every reader of a vertex agrees on, and drawing by them.
#include <gtest/gtest.h>

#include "compat/d3d/fvf.h"
#include "compat/d3dx/d3dx9mesh.h"
#include "device_fixture.h"

namespace {

using d3dcompat::FvfLayout;
using d3dcompat::FvfLayoutOf;

// Size bits of texture set i: 1 three floats, 2 four, 3 one.
constexpr DWORD TexSize(int set, DWORD bits) { return bits << (16 + 2 * set); }

TEST(FvfLayout, OffsetsAndStrideOfEachFormat) {
    struct Case {
        const char* what;
        DWORD fvf;
        bool valid, untransformed;
        int position, blend;
        UINT blendCount;
        int normal, psize, diffuse, specular;
        UINT texCount;
        int tex0, tex1;
        UINT size0, size1;
        UINT stride;
    };
    const Case cases[] = {
        {"sprite vertex", D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1, true, true, 0, -1, 0, -1, -1, 12, -1, 1, 16, -1, 2, 0, 24},
        {"lit vertex", D3DFVF_XYZ | D3DFVF_NORMAL, true, true, 0, -1, 0, 12, -1, -1, -1, 0, -1, -1, 0, 0, 24},
        {"every component, second set 3-D",
         D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_PSIZE | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2 | TexSize(1, 1),
         true, true, 0, -1, 0, 12, 24, 28, 32, 2, 36, 44, 2, 3, 56},
        {"one blend weight", D3DFVF_XYZB1 | D3DFVF_DIFFUSE, true, true, 0, 12, 1, -1, -1, 16, -1, 0, -1, -1, 0, 0, 20},
        {"three blend weights", D3DFVF_XYZB3 | D3DFVF_NORMAL, true, true, 0, 12, 3, 24, -1, -1, -1, 0, -1, -1, 0, 0, 36},
        {"five blend weights", D3DFVF_XYZB5, true, true, 0, 12, 5, -1, -1, -1, -1, 0, -1, -1, 0, 0, 32},
        {"transformed", D3DFVF_XYZRHW | D3DFVF_DIFFUSE, true, false, 0, -1, 0, -1, -1, 16, -1, 0, -1, -1, 0, 0, 20},
        {"four-float position, 4-D and 1-D sets", D3DFVF_XYZW | D3DFVF_TEX2 | TexSize(0, 2) | TexSize(1, 3), true,
         false, 0, -1, 0, -1, -1, -1, -1, 2, 16, 32, 4, 1, 36},
        {"no position", D3DFVF_DIFFUSE | D3DFVF_TEX1, false, false, -1, -1, 0, -1, -1, 0, -1, 1, 4, -1, 2, 0, 12},
        {"unknown position type", 0x4004 | D3DFVF_NORMAL, false, false, -1, -1, 0, 0, -1, -1, -1, 0, -1, -1, 0, 0, 12},
        {"nine texture sets counts eight", D3DFVF_XYZ | 0x900, false, false, 0, -1, 0, -1, -1, -1, -1, 8, 12, 20, 2, 2,
         76},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FvfLayout l = FvfLayoutOf(c.fvf);
        EXPECT_EQ(l.valid, c.valid);
        EXPECT_EQ(l.Untransformed(), c.untransformed);
        EXPECT_EQ(l.position, c.position);
        EXPECT_EQ(l.blend, c.blend);
        EXPECT_EQ(l.blendCount, c.blendCount);
        EXPECT_EQ(l.normal, c.normal);
        EXPECT_EQ(l.psize, c.psize);
        EXPECT_EQ(l.diffuse, c.diffuse);
        EXPECT_EQ(l.specular, c.specular);
        EXPECT_EQ(l.texCount, c.texCount);
        EXPECT_EQ(l.tex[0], c.tex0);
        EXPECT_EQ(l.tex[1], c.tex1);
        if (c.texCount > 0) {
            EXPECT_EQ(l.texSize[0], c.size0);
        }
        if (c.texCount > 1) {
            EXPECT_EQ(l.texSize[1], c.size1);
        }
        for (UINT i = c.texCount; i < d3dcompat::kMaxTextureSets; ++i) EXPECT_EQ(l.tex[i], -1) << "set " << i;
        EXPECT_EQ(l.stride, c.stride);
        // D3DX reports the same size for every format.
        EXPECT_EQ(D3DXGetFVFVertexSize(c.fvf), c.stride);
    }
}

// A vertex with a blend weight before its colour: the colour is read past the weight.
struct BlendColorVertex {  // XYZB1 | DIFFUSE
    float x, y, z;
    float weight;
    DWORD color;
};

TEST_F(DeviceTest, DrawsByTheFormatsLayoutAndRefusesWhatItCannotDraw) {
    D3DVIEWPORT9 vp = {0, 0, 1024, 768, 0.0f, 1.0f};
    dev->SetViewport(&vp);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    D3DMATRIX id = {};
    id._11 = id._22 = id._33 = id._44 = 1.0f;
    dev->SetTransform(D3DTS_WORLD, &id);
    dev->SetTransform(D3DTS_VIEW, &id);
    dev->SetTransform(D3DTS_PROJECTION, &id);
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);

    // Read as a colour, the weight's bits would be a dim half-transparent red; the vertex colour is full red.
    const float w = 1.0f;
    BlendColorVertex quad[4] = {{-0.5f, -0.5f, 0.5f, w, 0xFFFF0000},
                                {0.5f, -0.5f, 0.5f, w, 0xFFFF0000},
                                {0.5f, 0.5f, 0.5f, w, 0xFFFF0000},
                                {-0.5f, 0.5f, 0.5f, w, 0xFFFF0000}};
    ASSERT_EQ(dev->SetFVF(D3DFVF_XYZB1 | D3DFVF_DIFFUSE), D3D_OK);
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof quad[0]), D3D_OK);
    // A stride shorter than the format's vertex is refused.
    EXPECT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof quad[0] - 4), D3DERR_INVALIDCALL);

    // Pre-transformed positions, a format without a position and one with nine texture sets draw nothing.
    const DWORD refused[] = {D3DFVF_XYZRHW | D3DFVF_DIFFUSE, D3DFVF_XYZW | D3DFVF_DIFFUSE, D3DFVF_DIFFUSE,
                             D3DFVF_XYZ | 0x900};
    BYTE big[4 * 128] = {};
    for (DWORD fvf : refused) {
        ASSERT_EQ(dev->SetFVF(fvf), D3D_OK);
        EXPECT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, big, 128), D3DERR_INVALIDCALL) << std::hex << fvf;
    }
    Capture();
    EXPECT_TRUE(Region(270, 200, 750, 570, {255, 0, 0}));
    EXPECT_TRUE(Region(0, 0, 250, 185, {0, 0, 0}));
}

}  // namespace
