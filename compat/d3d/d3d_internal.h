// Links between the device, its resources and the test hooks.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "compat/d3d/d3d9.h"
#include "compat/win/refcount.h"

namespace d3dcompat {

// Size of the back buffer every device renders into.
constexpr int kBackBufferWidth = 1024;
constexpr int kBackBufferHeight = 768;

// Largest side of a texture the device makes, and of a picture the texture loaders decode: what every
// Direct3D 9 card of the game's time accepts (and below what GL offers), twice the game's largest
// picture, and small enough that a picture declaring more is refused before any memory is spent on it.
constexpr UINT kMaxTextureSize = 4096;

// Counts every live Direct3D object (tests check that a release leaves none behind).
extern std::atomic<int> g_liveObjects;
struct LiveCounter {
    LiveCounter() { g_liveObjects++; }
    LiveCounter(const LiveCounter&) = delete;
    LiveCounter& operator=(const LiveCounter&) = delete;
    ~LiveCounter() { g_liveObjects--; }
};

// Reference counting for every Direct3D and D3DX object (the object deletes itself at zero),
// counted among the live objects.
template <class Interface>
class RefCounted : public wincompat::RefCounted<Interface> {
protected:
    ~RefCounted() override = default;

private:
    LiveCounter live_;
};

// What the device reports to the headless harness.
// Primitive draws issued so far (sprite batches count one per texture run), and starting again from 0.
uint64_t DrawCallCount();
void ResetDrawCallCount();
// Type and behaviour flags of the last device created.
D3DDEVTYPE LastDeviceType();
DWORD LastDeviceFlags();

// Reads the back buffer of the live device as 0xAARRGGBB, top row first; false without a device.
bool ReadBackBuffer(std::vector<uint32_t>& pixels);

}  // namespace d3dcompat
