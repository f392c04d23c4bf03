// A window and the device holder for drawing tests of the match scene.
#pragma once

#include <gtest/gtest.h>

#include "compat/testing/capture.h"
#include "compat/testing/testing.h"
#include "platform/directx9.h"
#include "tools/playscript/holder_scope.h"

// Gives each drawing test an open device holder and its window: SetUp opens the holder, stops the
// test if that fails, and keeps the window, and TearDown closes the holder. Device reads the
// shared CDirectX9 device.
class SceneDeviceTest : public ::testing::Test {
protected:
    HolderScope holder;
    HWND hWnd = nullptr;

    void SetUp() override {
        ASSERT_TRUE(holder.Open());
        hWnd = holder.Window();
    }
    void TearDown() override { holder.Close(); }
    IDirect3DDevice9* Device() { return CDirectX9::_CDirectX9_.lpD3DDevice; }
    DWORD RenderState(D3DRENDERSTATETYPE state) {
        // Starts at 0, so a failed GetRenderState, whose result is ignored, reads as 0.
        DWORD v = 0;
        Device()->GetRenderState(state, &v);
        return v;
    }
};
