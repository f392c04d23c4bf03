// Frame capture and device hooks for tests.
#include "compat/testing/capture.h"

#include <algorithm>

// The library's own code is not ours to warn about.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include "compat/d3d/d3d_internal.h"
#include "compat/seams.h"

using namespace d3dcompat;

std::vector<uint32_t> TestReadBackBuffer() {
    std::vector<uint32_t> pixels;
    // A failed read gives an empty vector, which every function here takes as no device.
    if (!ReadBackBuffer(pixels)) pixels.clear();
    return pixels;
}

uint32_t TestReadPixel(int x, int y) {
    // Coordinates outside the back buffer give 0, the same value as when no device exists.
    if (x < 0 || y < 0 || x >= kBackBufferWidth || y >= kBackBufferHeight) return 0;
    // The whole back buffer is read for one pixel, so callers reading many pixels do better with
    // TestReadBackBuffer once.
    std::vector<uint32_t> pixels = TestReadBackBuffer();
    if (pixels.empty()) return 0;
    return pixels[(size_t)y * kBackBufferWidth + x];
}

bool TestSaveBackBufferPNG(const std::string& path) {
    std::vector<uint32_t> pixels = TestReadBackBuffer();
    if (pixels.empty()) return false;
    std::vector<unsigned char> rgb((size_t)kBackBufferWidth * kBackBufferHeight * 3);
    // The alpha byte is dropped and each 0xAARRGGBB pixel becomes three R, G, B bytes, rows top to
    // bottom, as stb_image_write takes them.
    for (size_t i = 0; i < pixels.size(); i++) {
        rgb[i * 3 + 0] = (unsigned char)(pixels[i] >> 16);
        rgb[i * 3 + 1] = (unsigned char)(pixels[i] >> 8);
        rgb[i * 3 + 2] = (unsigned char)pixels[i];
    }
    return stbi_write_png(path.c_str(), kBackBufferWidth, kBackBufferHeight, 3, rgb.data(), kBackBufferWidth * 3) != 0;
}

uint64_t TestDrawCallCount() { return DrawCallCount(); }
void TestResetDrawCallCount() { ResetDrawCallCount(); }

void TestRefuseDevice(D3DDEVTYPE type, DWORD vertexProcessing) {
    // Refusals accumulate until TestClearDeviceRefusals empties the list.
    compat::Seams().deviceRefusals.push_back({DWORD(type), vertexProcessing});
}
void TestClearDeviceRefusals() { compat::Seams().deviceRefusals.clear(); }
void TestFailDirect3DCreate(bool fail) { compat::Seams().failDirect3DCreate = fail; }
D3DDEVTYPE TestLastDeviceType() { return LastDeviceType(); }
DWORD TestLastDeviceFlags() { return LastDeviceFlags(); }
int TestLiveD3DObjects() { return g_liveObjects.load(); }
