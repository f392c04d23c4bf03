// The device holder on a hidden window, for as long as a scope lives: what tests, tools and
// benchmarks draw through. Open makes a fresh window layer with one hidden 1024 x 768 window and
// initialises the game's one holder on it, as the game does; the end of the scope (or Close)
// releases every object the holder holds, leaves it empty and drops the window.
// Header only, so every program that links the game and the test library can use it.
#pragma once

#include "compat/testing/testing.h"
#include "platform/directx9.h"

class HolderScope {
public:
    HolderScope() = default;
    HolderScope(const HolderScope&) = delete;
    HolderScope& operator=(const HolderScope&) = delete;
    ~HolderScope() { Close(); }

    // False when no window can be made or the holder cannot be initialised (the holder has shown its
    // message box then, captured in test mode); the holder is left empty.
    bool Open() {
        Close();
        hWnd = TestCreateWindow();
        opened = true;
        if (!hWnd) return false;
        // Whatever an earlier user left in the holder goes first, so nothing is overwritten unreleased.
        Holder().Release();
        return Holder().InitD3DGraphics(hWnd);
    }

    // Releases the holder and drops the window; nothing when the scope holds nothing.
    void Close() {
        if (!opened) return;
        Holder().Release();
        Holder() = CDirectX9();
        TestResetWindowLayer();
        hWnd = nullptr;
        opened = false;
    }

    HWND Window() const { return hWnd; }
    static CDirectX9& Holder() { return CDirectX9::_CDirectX9_; }
    static IDirect3DDevice9* Device() { return CDirectX9::_CDirectX9_.lpD3DDevice; }

private:
    HWND hWnd = nullptr;
    bool opened = false;
};
