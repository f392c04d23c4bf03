// The window layer's test hooks: they set the seam record or call the layer's internal links.
#include "compat/testing/testing.h"

#include "compat/seams.h"

using compat::Seams;

void CompatTestingEnable() { Seams().testMode = true; }
bool CompatTestingEnabled() { return Seams().testMode; }

void TestSetKey(int vKey, bool down) {
    // Virtual keys outside 0..255 are ignored, so the 256-entry table is never indexed out of
    // range.
    if (vKey >= 0 && vKey < 256) Seams().injectedKeys[size_t(vKey)] = down ? 1 : 0;
}
void TestReleaseAllKeys() { Seams().injectedKeys.fill(0); }

void TestSetClock(DWORD ms) {
    // The injected flag makes timeGetTime return this value from now on.
    Seams().clockInjected = true;
    Seams().clock = ms;
}
void TestAdvanceClock(DWORD ms) {
    Seams().clockInjected = true;
    // Adds to the held injected value even if the real clock was in use; DWORD addition wraps,
    // e.g. 0xFFFFFFF0 + 0x20 gives 0x10.
    Seams().clock += ms;
}
void TestUseRealClock() { Seams().clockInjected = false; }

void TestSetIdleHook(void (*hook)()) { Seams().idleHook = hook; }

void TestPostWindowClose() { CompatPostWindowClose(); }

const std::vector<CapturedMessageBox>& TestMessageBoxes() { return CompatMessageBoxes(); }
void TestClearMessageBoxes() { CompatMessageBoxes().clear(); }

HWND TestCreateWindow() {
    // Resetting first drops an earlier test's class, quit flag and queued messages before the
    // class is registered again.
    TestResetWindowLayer();
    WNDCLASSEXA wc = {sizeof(WNDCLASSEXA), CS_CLASSDC, DefWindowProcA, 0, 0, GetModuleHandleA(nullptr), nullptr,
                      nullptr, nullptr, nullptr, "BrickmoorTest", nullptr};
    RegisterClassExA(&wc);
    return CreateWindowExA(0, "BrickmoorTest", "BrickmoorTest", WS_OVERLAPPEDWINDOW, 0, 0, 1024, 768, nullptr,
                           nullptr, wc.hInstance, nullptr);
}

void TestResetWindowLayer() { CompatResetWindowLayer(); }

void TestSetProgramFolder(const char* folder) {
    Seams().programFolderSet = folder != nullptr;
    Seams().programFolder = folder ? folder : "";
    // A trailing slash is added so the folder can be joined with a file name, e.g. "/tmp/x"
    // becomes "/tmp/x/"; an empty folder stays empty.
    if (!Seams().programFolder.empty() && Seams().programFolder.back() != '/') Seams().programFolder += '/';
}
