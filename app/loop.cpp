#include "app/game.h"

LRESULT CALLBACK MsgProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_CLOSE:
        // Not passed on: the window stays; the loop ends on the quit message.
        PostQuitMessage(0);
        return 0;
    case WM_KEYDOWN:
        return 0;  // keys are polled by the scenes
    default:
        return DefWindowProcA(hWnd, msg, wParam, lParam);
    }
}

void RunSceneLoop() {
    MSG msg;
    for (;;) {
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) break;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        } else if (pp) {
            pp();
        }
    }
}
