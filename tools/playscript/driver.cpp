/*
 * Runs WinMain headless with an idle hook through a file-level driver pointer. Each turn the hook
 * saves the previous step's captures, asks TurnStarts whether the turn counts, then moves the
 * injected clock 16 ms and calls BeforeStep.
 */
#include "tools/playscript/driver.h"

#include "app/winmain.h"
#include "compat/testing/capture.h"
#include "compat/testing/testing.h"

namespace {

// Set only while RunWinMain runs, and IdleTurn dereferences it, so the hook is cleared before this
// is reset.
WinMainDriver* Current = nullptr;

// The loop's idle hook: the previous step's captures, then this turn's clock and script.
void IdleTurn() {
    WinMainDriver& d = *Current;
    d.SaveCaptures();
    if (d.TurnStarts && !d.TurnStarts(d)) return;
    d.Turn++;
    TestAdvanceClock(16);
    if (d.BeforeStep) d.BeforeStep(d);
}

}  // namespace

void WinMainDriver::Close() { TestPostWindowClose(); }

void WinMainDriver::SaveCaptures() {
    for (const std::string& file : Captures)
        if (!TestSaveBackBufferPNG(file) && CaptureFailed) CaptureFailed(file);
    Captures.clear();
}

int RunWinMain(WinMainDriver& Driver) {
    TestResetWindowLayer();
    TestReleaseAllKeys();
    TestSetClock(Driver.StartClock);
    Current = &Driver;
    TestSetIdleHook(IdleTurn);
    Driver.ExitCode = WinMain(GetModuleHandleA(nullptr), nullptr, const_cast<char*>(""), SW_SHOWDEFAULT);
    TestSetIdleHook(nullptr);
    // Captures asked for on the last turn have no later idle turn to save them.
    Driver.SaveCaptures();
    Current = nullptr;
    TestReleaseAllKeys();
    return Driver.ExitCode;
}
