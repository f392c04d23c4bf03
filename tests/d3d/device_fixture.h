// A window and a device made as the game makes them, and helpers to probe the captured frame.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "compat/d3d/d3d9.h"
#include "compat/testing/capture.h"
#include "compat/testing/testing.h"
#include "platform/directx9.h"
#include "tools/playscript/holder_scope.h"
// After the platform headers, which define the calling-convention macros first.
#include <GL/gl.h>

struct Rgb {
    int r, g, b;
};

inline Rgb ToRgb(uint32_t argb) { return {(int)(argb >> 16) & 0xff, (int)(argb >> 8) & 0xff, (int)argb & 0xff}; }

// True when every channel is within tol of the wanted colour.
inline bool Near(uint32_t argb, Rgb want, int tol = 3) {
    Rgb c = ToRgb(argb);
    return std::abs(c.r - want.r) <= tol && std::abs(c.g - want.g) <= tol && std::abs(c.b - want.b) <= tol;
}

inline std::string Hex(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08X", v);
    return buf;
}

// Vertex layouts the game uses.
struct ColorVertex {  // XYZ | DIFFUSE
    float x, y, z;
    DWORD color;
};
struct TexColorVertex {  // XYZ | DIFFUSE | TEX1
    float x, y, z;
    DWORD color;
    float u, v;
};
struct LitVertex {  // XYZ | NORMAL
    float x, y, z;
    float nx, ny, nz;
};

class DeviceTest : public ::testing::Test {
protected:
    HolderScope scope;
    HWND hwnd = nullptr;
    CDirectX9& holder = CDirectX9::_CDirectX9_;
    IDirect3DDevice9* dev = nullptr;
    ID3DXSprite* sprite = nullptr;
    std::vector<uint32_t> frame;

    // The device as the game makes it: the holder's set-up with its fixed state.
    void SetUp() override {
        TestClearDeviceRefusals();
        TestFailDirect3DCreate(false);
        ASSERT_TRUE(scope.Open());
        hwnd = scope.Window();
        dev = holder.lpD3DDevice;
        sprite = holder.lpSprite;
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    }

    void TearDown() override {
        if (dev) {
            EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR) << "a GL error was left behind";
        }
        scope.Close();
        EXPECT_EQ(TestLiveD3DObjects(), 0);
    }

    void SetViewport(DWORD x, DWORD y, DWORD w, DWORD h) {
        D3DVIEWPORT9 vp = {x, y, w, h, 0.0f, 1.0f};
        ASSERT_EQ(dev->SetViewport(&vp), D3D_OK);
    }

    // Captures the back buffer for the probes below and checks that no GL error is pending.
    void Capture() {
        frame = TestReadBackBuffer();
        ASSERT_EQ(frame.size(), 1024u * 768u);
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    }
    uint32_t At(int x, int y) const { return frame[(size_t)y * 1024 + x]; }
    // Every pixel of the rectangle [x1, x2) x [y1, y2) is near the colour.
    ::testing::AssertionResult Region(int x1, int y1, int x2, int y2, Rgb want, int tol = 3) const {
        for (int y = y1; y < y2; y++)
            for (int x = x1; x < x2; x++)
                if (!Near(At(x, y), want, tol))
                    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << Hex(At(x, y));
        return ::testing::AssertionSuccess();
    }

    // A texture of one colour per quadrant, or solid when all four are equal.
    IDirect3DTexture9* MakeTexture(UINT w, UINT h, D3DFORMAT fmt, uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br) {
        IDirect3DTexture9* tex = nullptr;
        EXPECT_EQ(dev->CreateTexture(w, h, 1, 0, fmt, D3DPOOL_MANAGED, &tex, nullptr), D3D_OK);
        if (!tex) return nullptr;
        D3DLOCKED_RECT lr;
        EXPECT_EQ(tex->LockRect(0, &lr, nullptr, 0), D3D_OK);
        for (UINT y = 0; y < h; y++) {
            uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch);
            for (UINT x = 0; x < w; x++) row[x] = y < h / 2 ? (x < w / 2 ? tl : tr) : (x < w / 2 ? bl : br);
        }
        EXPECT_EQ(tex->UnlockRect(0), D3D_OK);
        return tex;
    }
};
