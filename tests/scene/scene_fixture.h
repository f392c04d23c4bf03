// A window and the device holder for drawing tests of the match scene.
#pragma once

#include <gtest/gtest.h>

#include "compat/testing/capture.h"
#include "compat/testing/testing.h"
#include "platform/directx9.h"

class SceneDeviceTest : public ::testing::Test {
protected:
    HWND hWnd = nullptr;

    void SetUp() override {
        hWnd = TestCreateWindow();
        ASSERT_TRUE(CDirectX9::_CDirectX9_.InitD3DGraphics(hWnd));
    }
    void TearDown() override {
        CDirectX9::_CDirectX9_.Release();
        CDirectX9::_CDirectX9_ = CDirectX9();
        TestResetWindowLayer();
    }
    IDirect3DDevice9* Device() { return CDirectX9::_CDirectX9_.lpD3DDevice; }
    DWORD RenderState(D3DRENDERSTATETYPE state) {
        DWORD v = 0;
        Device()->GetRenderState(state, &v);
        return v;
    }
};
