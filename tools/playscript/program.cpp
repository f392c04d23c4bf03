#include "tools/playscript/program.h"

#include <cstdio>
#include <vector>

#include "compat/testing/testing.h"
#include "frontend/frontend.h"
#include "match/match.h"
#include "scene/scene.h"
#include "tools/playscript/driver.h"

namespace {

struct ProgramRun {
    const PlayScript* script = nullptr;
    const std::function<void(const std::string&)>* print = nullptr;
    size_t next = 0;
    bool closeAfter = false;  // the window closes once this turn's step has run
    bool closing = false;
    bool stateDue = false;
};

std::string StateLine(int32_t turn) {
    char buf[256];
    snprintf(buf, sizeof(buf), "turn %d scene %s mode %d win %d ai %d stage %d menu %d", turn,
             SceneStepName(pp).c_str(), GameMode, WinTeam, AIWork, (int)GroundNo, MenuFlag);
    return buf;
}

// The previous turn's state line, once its step has run (the driver has written its captures).
void PrintDue(ProgramRun& run, int32_t turn) {
    if (run.stateDue) (*run.print)(StateLine(turn));
    run.stateDue = false;
}

bool TurnStarts(ProgramRun& run, WinMainDriver& d) {
    PrintDue(run, d.Turn);
    if (run.closing) return false;
    if (run.closeAfter) {
        // Posted only now, so the last frame's captures and state are taken first; the loop reads
        // the close after the step that runs on this turn.
        run.closing = true;
        d.Close();
        return false;
    }
    return true;
}

void BeforeStep(ProgramRun& run, WinMainDriver& d) {
    const PlayScript& s = *run.script;
    run.stateDue = s.Every > 0 && d.Turn % s.Every == 0;
    for (; run.next < s.Events.size() && s.Events[run.next].Frame <= d.Turn; run.next++) {
        const ScriptEvent& e = s.Events[run.next];
        if (e.Frame < d.Turn) continue;
        switch (e.What) {
        case ScriptEvent::Key: TestSetKey(e.VKey, e.Down); break;
        case ScriptEvent::State: run.stateDue = true; break;
        case ScriptEvent::Capture: d.CaptureAfterStep(e.File); break;
        case ScriptEvent::Close: run.closeAfter = true; break;
        default: break;  // pads are not scripted in program runs
        }
    }
    if (d.Turn >= s.Frames) {
        run.closeAfter = true;
        run.stateDue = true;
    }
}

}  // namespace

std::string SceneStepName(SCENE_STEP step) {
    struct Named {
        SCENE_STEP step;
        const char* name;
    } names[] = {{TitleInit, "TitleInit"},   {TitleMain, "TitleMain"},   {TitleEnd, "TitleEnd"},
                 {OptionInit, "OptionInit"}, {OptionMain, "OptionMain"}, {OptionEnd, "OptionEnd"},
                 {ConfigInit, "ConfigInit"}, {ConfigMain, "ConfigMain"}, {ConfigEnd, "ConfigEnd"},
                 {GameInit, "GameInit"},     {GameMain, "GameMain"},     {GameEnd, "GameEnd"}};
    for (const Named& n : names)
        if (n.step == step) return n.name;
    return step ? "unknown" : "none";
}

int RunProgramScript(const PlayScript& Script, const std::function<void(const std::string&)>& Print) {
    ProgramRun run;
    run.script = &Script;
    run.print = &Print;
    WinMainDriver driver;
    // The seed fixes both generators' seeds: the title seeds from the clock, every match from the seed.
    driver.StartClock = (DWORD)Script.Options.Seed;
    driver.TurnStarts = [&run](WinMainDriver& d) { return TurnStarts(run, d); };
    driver.BeforeStep = [&run](WinMainDriver& d) { BeforeStep(run, d); };
    driver.CaptureFailed = [&Print](const std::string& file) { Print("capture failed: " + file); };
    MatchSeedForTesting(Script.Options.Seed);
    int code = RunWinMain(driver);
    MatchSeedFromClock();
    PrintDue(run, driver.Turn);
    char buf[64];
    snprintf(buf, sizeof(buf), "exit %d turns %d", code, driver.Turn);
    Print(buf);
    return code;
}
