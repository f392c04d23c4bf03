// What tests read from the Direct3D device: the back buffer, draw counts, forced device refusals.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "compat/d3d/d3d9.h"

// The 1024 x 768 back buffer as 0xAARRGGBB pixels, row 0 at the top. Empty when no device exists.
std::vector<uint32_t> TestReadBackBuffer();
// One back-buffer pixel (x right, y down) as 0xAARRGGBB; 0 when no device exists.
uint32_t TestReadPixel(int x, int y);
// Writes the back buffer as a PNG; false when no device exists or the file cannot be written.
bool TestSaveBackBufferPNG(const std::string& path);

// Primitive draws issued by the device (sprite batches count one per texture run).
uint64_t TestDrawCallCount();
void TestResetDrawCallCount();

// Makes CreateDevice refuse a device type with the given vertex-processing flags (0 refuses the type whatever
// the flags) until cleared.
void TestRefuseDevice(D3DDEVTYPE type, DWORD vertexProcessing);
void TestClearDeviceRefusals();
// Makes Direct3DCreate9 return null until cleared.
void TestFailDirect3DCreate(bool fail);
// Type and behaviour flags of the last device created.
D3DDEVTYPE TestLastDeviceType();
DWORD TestLastDeviceFlags();
// Direct3D and D3DX objects currently alive: devices, textures, surfaces, buffers, meshes,
// skin information, animation sets and controllers, sprites and fonts.
int TestLiveD3DObjects();
