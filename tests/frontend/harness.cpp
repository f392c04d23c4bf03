/*
 * Runs the whole program through a WinMainDriver, handing the run's script each idle turn, and
 * gives scripts key taps that press on one turn and release on the next. TitleChoice and
 * OptionStart read the title and option globals to choose their key, and each checks its Tap's
 * Busy before pressing again. The rest counts steps, saves frames and compares pixels.
 */
#include "harness.h"

#include <sys/stat.h>

#include <cstdlib>

#include "compat/testing/capture.h"
#include "compat/testing/testing.h"
#include "frontend/frontend.h"
#include "scene/scene.h"
#include "tools/playscript/driver.h"

namespace front_test {

void RunProgram(ProgramRun& run) {
    WinMainDriver driver;
    driver.Turn = run.turn;
    // Runs before each loop step. The script sees the new turn first. timedOut latches, so Close
    // is asked for only once past maxTurns.
    driver.BeforeStep = [&run](WinMainDriver& d) {
        run.turn = d.Turn;
        if (run.script) run.script(run);
        if (run.turn > run.maxTurns && !run.timedOut) {
            run.timedOut = true;
            d.Close();
        }
        // Only a change of step is appended, so a scene that repeats for many turns adds one
        // entry.
        if (run.steps.empty() || run.steps.back() != pp) run.steps.push_back(pp);
    };
    run.exitCode = RunWinMain(driver);
}

void Tap::Press(ProgramRun& run, int key) {
    vk = key;
    TestSetKey(vk, true);
    releaseTurn = run.turn + 1;
}

bool Tap::Busy(ProgramRun& run) {
    if (releaseTurn < 0) return false;
    if (run.turn >= releaseTurn) {
        TestSetKey(vk, false);
        releaseTurn = -1;
    }
    return true;
}

bool TitleChoice::Step(ProgramRun& run) {
    // Off the title this returns false at once. While a tap is pending, nothing new is pressed.
    if (pp != TitleMain || tap.Busy(run)) return pp == TitleMain;
    if (TitleFlag < 4)
        tap.Press(run, VK_SPACE);
    else if (!DecidedMenu)
        tap.Press(run, MenuFlag != row ? VK_DOWN : VK_RETURN);
    return true;
}

void OptionStart::Step(ProgramRun& run) {
    if (pp != OptionMain || OptionFlag != 2 || tap.Busy(run)) return;
    // Row 2 is the Start row, so Down is pressed until the cursor stands there, then Enter.
    tap.Press(run, o_CursorPos.y == 2.0f ? VK_RETURN : VK_DOWN);
}

int CountStep(const std::vector<SCENE_STEP>& steps, SCENE_STEP step) {
    int n = 0;
    for (SCENE_STEP s : steps) n += (s == step);
    return n;
}

void SaveFrame(const std::string& name) {
    mkdir("frontend_frames", 0755);
    TestSaveBackBufferPNG("frontend_frames/" + name + ".png");
}

bool Near(uint32_t pixel, int r, int g, int b, int tol) {
    return std::abs(Red(pixel) - r) <= tol && std::abs(Green(pixel) - g) <= tol && std::abs(Blue(pixel) - b) <= tol;
}

}  // namespace front_test
