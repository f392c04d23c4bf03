// Until the start-up and shutdown of the whole program are built, WinMain opens the window and runs
// the scene loop with no scene, so that the program starts and closes cleanly.
#include "app/winmain.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    HMODULE module = GetModuleHandleA(nullptr);
    WNDCLASSEXA wc = {sizeof(WNDCLASSEXA), CS_CLASSDC, MsgProc, 0, 0, module, nullptr, nullptr, nullptr, nullptr,
                      "Brickmoor", nullptr};
    RegisterClassExA(&wc);
    HWND hWnd = CreateWindowExA(0, "Brickmoor", "Brickmoor", WS_OVERLAPPEDWINDOW, 150, 10, 1024, 768,
                                GetDesktopWindow(), nullptr, module, nullptr);
    ShowWindow(hWnd, SW_SHOWDEFAULT);
    UpdateWindow(hWnd);
    timeBeginPeriod(1);
    RunSceneLoop();
    timeEndPeriod(1);
    UnregisterClassA("Brickmoor", module);
    return 0;
}
