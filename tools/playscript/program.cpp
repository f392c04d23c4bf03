#include "tools/playscript/program.h"

#include <cstdio>
#include <vector>

#include "app/winmain.h"
#include "compat/testing/capture.h"
#include "compat/testing/testing.h"
#include "frontend/frontend.h"
#include "match/match.h"
#include "scene/scene.h"

namespace {

struct ProgramRun {
    const PlayScript* script = nullptr;
    const std::function<void(const std::string&)>* print = nullptr;
    size_t next = 0;
    int32_t turn = 0;
    bool closeAfter = false;  // the window closes once this turn's step has run
    bool closing = false;
    bool stateDue = false;
    std::vector<std::string> captures;  // due after the current turn's step
};
ProgramRun* g_run = nullptr;

std::string StateLine(int32_t turn) {
    char buf[256];
    snprintf(buf, sizeof(buf), "turn %d scene %s mode %d win %d ai %d stage %d menu %d", turn,
             SceneStepName(pp).c_str(), GameMode, WinTeam, AIWork, (int)GroundNo, MenuFlag);
    return buf;
}

// What the previous turn asked for once its step has run: captures and its state line.
void FlushDue(ProgramRun& run) {
    for (const std::string& file : run.captures)
        if (!TestSaveBackBufferPNG(file)) (*run.print)("capture failed: " + file);
    run.captures.clear();
    if (run.stateDue) (*run.print)(StateLine(run.turn));
    run.stateDue = false;
}

void IdleTurn() {
    ProgramRun& run = *g_run;
    FlushDue(run);
    if (run.closing) return;
    if (run.closeAfter) {
        // Posted only now, so the last frame's captures and state are taken first; the loop reads
        // the close after the step that runs on this turn.
        run.closing = true;
        TestPostWindowClose();
        return;
    }
    run.turn++;
    TestAdvanceClock(16);
    const PlayScript& s = *run.script;
    run.stateDue = s.Every > 0 && run.turn % s.Every == 0;
    for (; run.next < s.Events.size() && s.Events[run.next].Frame <= run.turn; run.next++) {
        const ScriptEvent& e = s.Events[run.next];
        if (e.Frame < run.turn) continue;
        switch (e.What) {
        case ScriptEvent::Key: TestSetKey(e.VKey, e.Down); break;
        case ScriptEvent::State: run.stateDue = true; break;
        case ScriptEvent::Capture: run.captures.push_back(e.File); break;
        case ScriptEvent::Close: run.closeAfter = true; break;
        default: break;  // pads are not scripted in program runs
        }
    }
    if (run.turn >= s.Frames) {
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
    g_run = &run;
    TestResetWindowLayer();
    TestReleaseAllKeys();
    // The seed fixes both generators' seeds: the title seeds from the clock, every match from the seed.
    TestSetClock((DWORD)Script.Options.Seed);
    MatchSeedForTesting(Script.Options.Seed);
    TestSetIdleHook(IdleTurn);
    int code = WinMain(GetModuleHandleA(nullptr), nullptr, const_cast<char*>(""), SW_SHOWDEFAULT);
    TestSetIdleHook(nullptr);
    MatchSeedFromClock();
    FlushDue(run);
    g_run = nullptr;
    TestReleaseAllKeys();
    char buf[64];
    snprintf(buf, sizeof(buf), "exit %d turns %d", code, run.turn);
    Print(buf);
    return code;
}
