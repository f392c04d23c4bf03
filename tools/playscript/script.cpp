/*
 * Turns the script's text into a PlayScript and runs it as a bare match through the runner.
 * ParsePlayScript reads the text line by line: it strips comments, picks the command by its first
 * word, checks each argument's range and rejects any trailing word. Timed inputs become
 * ScriptEvents, which are stably sorted by frame at the end. RunPlayScript resets the keys and
 * pads and sets the match up. It then walks frames 1..Frames, applying the events due on each
 * frame before RunnerFrame and saving captures and printing state lines after it, and finally
 * tears the match down.
 */
#include "tools/playscript/script.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

#include "compat/testing/capture.h"
#include "compat/testing/testing.h"

namespace {

// Takes the name by value so it can be upper-cased in place, which makes names case-insensitive
// ("esc", "Esc" and "ESC" all match). Returns -1 for an unknown name.
int KeyCode(std::string name) {
    for (auto& ch : name) ch = (char)toupper((unsigned char)ch);
    // A single letter maps to its upper-case character code, which on Windows is also that
    // letter's virtual-key code: "q" gives 'Q', 81.
    if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') return name[0];
    static const struct { const char* n; int vk; } names[] = {
        {"TAB", VK_TAB},   {"ENTER", VK_RETURN}, {"ESC", VK_ESCAPE}, {"CTRL", VK_CONTROL},
        {"UP", VK_UP},     {"DOWN", VK_DOWN},    {"LEFT", VK_LEFT},  {"RIGHT", VK_RIGHT},
        {"SPACE", VK_SPACE},
    };
    for (const auto& k : names)
        if (name == k.n) return k.vk;
    // Anything else must be a whole decimal number from 1 to 255, taken as a raw virtual-key code:
    // "13" gives 13, while "0", "256" and "12x" give -1.
    char* end = nullptr;
    long v = strtol(name.c_str(), &end, 10);
    if (!name.empty() && end && *end == 0 && v > 0 && v < 256) return (int)v;
    return -1;
}

// Reads the next whitespace-separated word as an integer and narrows it to int32_t. Returns false
// at the end of the line or on a non-number, so a missing argument and a malformed one both fail.
bool ParseInt(std::istringstream& in, int32_t* v) {
    long long x;
    if (!(in >> x)) return false;
    *v = (int32_t)x;
    return true;
}

}  // namespace

// The script is built in a local copy and written to *Out only on success, so a failed parse
// leaves *Out as it was. lineNo counts blank and comment lines too, so "line N" in an error
// matches the file.
bool ParsePlayScript(const std::string& Text, PlayScript* Out, std::string* Error) {
    PlayScript script;
    std::istringstream lines(Text);
    std::string line;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        if (Error) *Error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    while (std::getline(lines, line)) {
        lineNo++;
        // Everything from the first '#' on is dropped before splitting, so a '#' also ends a
        // capture file name.
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream in(line);
        std::string cmd;
        // A line with no words (blank or only a comment) is skipped.
        if (!(in >> cmd)) continue;
        int32_t a = 0, b = 0;
        if (cmd == "seed") {
            if (!ParseInt(in, &a)) return fail("seed needs a number");
            // The signed value is reinterpreted as unsigned, so "seed -1" gives 4294967295.
            script.Options.Seed = (unsigned)a;
        } else if (cmd == "frames") {
            if (!ParseInt(in, &a) || a < 0) return fail("frames needs a count");
            script.Frames = a;
        } else if (cmd == "ai") {
            if (!ParseInt(in, &a) || (a != 0 && a != 1)) return fail("ai is 0 or 1");
            script.Options.AI = a;
        } else if (cmd == "pads") {
            if (!ParseInt(in, &a) || a < 0 || a > 2) return fail("pads is 0, 1 or 2");
            script.Pads = a;
        } else if (cmd == "sound") {
            if (!ParseInt(in, &a) || (a != 0 && a != 1)) return fail("sound is 0 or 1");
            script.Options.Sound = a == 1;
        } else if (cmd == "stop") {
            std::string what;
            if (!(in >> what) || what != "decided") return fail("stop takes 'decided'");
            script.StopDecided = true;
        } else if (cmd == "draw") {
            if (!ParseInt(in, &a) || (a != 0 && a != 1)) return fail("draw is 0 or 1");
            script.Options.Draw = a == 1;
        } else if (cmd == "capture") {
            ScriptEvent e;
            e.What = ScriptEvent::Capture;
            // Frames count from 1, so an event at frame 0 would never be applied and is refused.
            if (!ParseInt(in, &e.Frame) || e.Frame < 1 || !(in >> e.File)) return fail("capture needs a frame and a file");
            script.Events.push_back(e);
        } else if (cmd == "program") {
            script.Program = true;
        } else if (cmd == "close") {
            ScriptEvent e;
            e.What = ScriptEvent::Close;
            if (!ParseInt(in, &e.Frame) || e.Frame < 1) return fail("close needs a frame");
            script.Events.push_back(e);
        } else if (cmd == "every") {
            if (!ParseInt(in, &a) || a < 1) return fail("every needs a positive count");
            script.Every = a;
        } else if (cmd == "state") {
            if (!ParseInt(in, &a) || a < 1) return fail("state needs a frame");
            ScriptEvent e;
            e.What = ScriptEvent::State;
            e.Frame = a;
            script.Events.push_back(e);
        } else if (cmd == "key" || cmd == "tap") {
            std::string name, how;
            if (!ParseInt(in, &a) || a < 1 || !(in >> name)) return fail(cmd + " needs a frame and a key");
            int vk = KeyCode(name);
            if (vk < 0) return fail("unknown key " + name);
            ScriptEvent e;
            e.What = ScriptEvent::Key;
            e.Frame = a;
            e.VKey = vk;
            if (cmd == "key") {
                if (!(in >> how) || (how != "down" && how != "up")) return fail("key needs down or up");
                e.Down = how == "down";
                script.Events.push_back(e);
            } else {
                // The length defaults to 1. "tap 10 Enter 3" makes a down event at frame 10 and an
                // up event at frame 13, so the key is held during frames 10, 11 and 12.
                b = 1;
                std::string len;
                if (in >> len) {
                    char* end = nullptr;
                    b = (int32_t)strtol(len.c_str(), &end, 10);
                    // The optional length must be a whole positive number: "0", "-2" and "3x" are
                    // refused.
                    if (*end != 0 || b < 1) return fail("tap length must be positive");
                }
                e.Down = true;
                script.Events.push_back(e);
                e.Down = false;
                e.Frame = a + b;
                script.Events.push_back(e);
            }
        } else if (cmd == "pad") {
            ScriptEvent e;
            e.What = ScriptEvent::Pad;
            if (!ParseInt(in, &e.Frame) || e.Frame < 1 || !ParseInt(in, &e.PadNo) || e.PadNo < 0 || e.PadNo > 1)
                return fail("pad needs a frame and a pad 0 or 1");
            for (int i = 0; i < 4; i++) {
                int32_t v;
                if (!ParseInt(in, &v)) return fail("pad needs four axes");
                e.Axis[i] = v;
            }
            std::string buttons;
            // Buttons are optional. "-" or nothing means no button is held, and "1,4" holds
            // buttons 1 and 4.
            if (in >> buttons && buttons != "-") {
                std::istringstream bl(buttons);
                std::string item;
                while (std::getline(bl, item, ',')) {
                    char* end = nullptr;
                    long v = strtol(item.c_str(), &end, 10);
                    // Indices are limited to 0..127, the size of DIJOYSTATE2's button array, and
                    // an empty item such as the one in "1,,2" is refused.
                    if (item.empty() || *end != 0 || v < 0 || v > 127) return fail("bad button " + item);
                    e.Buttons.push_back((int)v);
                }
            }
            script.Events.push_back(e);
        } else if (cmd == "unplug" || cmd == "plug") {
            ScriptEvent e;
            e.What = cmd == "plug" ? ScriptEvent::Plug : ScriptEvent::Unplug;
            if (!ParseInt(in, &e.Frame) || e.Frame < 1 || !ParseInt(in, &e.PadNo) || e.PadNo < 0 || e.PadNo > 1)
                return fail(cmd + " needs a frame and a pad 0 or 1");
            script.Events.push_back(e);
        } else {
            return fail("unknown command " + cmd);
        }
        std::string extra;
        // Every command reads exactly its arguments, so any leftover word on the line is an error.
        if (in >> extra) return fail("unexpected " + extra);
    }
    // This check runs after all lines are read because "draw 1" or "program" may come after the
    // capture. Its error therefore carries no line number.
    for (const ScriptEvent& e : script.Events)
        if (e.What == ScriptEvent::Capture && !script.Options.Draw && !script.Program) {
            if (Error) *Error = "capture needs draw 1";
            return false;
        }
    // The stable sort keeps events on the same frame in written order. "key 5 A up" followed by
    // "key 5 A down" still ends with A held.
    std::stable_sort(script.Events.begin(), script.Events.end(),
                     [](const ScriptEvent& x, const ScriptEvent& y) { return x.Frame < y.Frame; });
    *Out = script;
    return true;
}

bool RunPlayScript(const PlayScript& Script, const std::function<void(const std::string&)>& Print,
                   const std::function<bool(int32_t Frame)>& PerFrame) {
    // Keys left held by an earlier run in the same process are released, so each run starts from
    // the same input.
    TestReleaseAllKeys();
    for (int s = 0; s < 2; s++) {
        RunnerPad(s).Clear();
        RunnerPad(s).Plugged = true;
        // Pads below Script.Pads are attached and the rest detached: "pads 1" attaches pad 0 only,
        // "pads 2" attaches both.
        RunnerAttachPad(s, s < Script.Pads);
    }
    if (!RunnerSetUp(Script.Options)) {
        // RunnerTearDown is called even on failure to release whatever was loaded before set-up
        // failed.
        RunnerTearDown();
        return false;
    }
    size_t next = 0;
    for (int32_t f = 1; f <= Script.Frames; f++) {
        bool stateHere = Script.Every > 0 && f % Script.Every == 0;
        std::vector<std::string> captures;
        // Events are sorted, so this loop consumes every event up to frame f and stops at the
        // first later one. Events past the run's last frame are never applied.
        for (; next < Script.Events.size() && Script.Events[next].Frame <= f; next++) {
            const ScriptEvent& e = Script.Events[next];
            if (e.Frame < f) continue;
            switch (e.What) {
            case ScriptEvent::Key: TestSetKey(e.VKey, e.Down); break;
            case ScriptEvent::Pad: {
                ScriptedPad& pad = RunnerPad(e.PadNo);
                // A pad event replaces the whole pad state, so buttons it does not list are
                // released. The state then holds on later frames until the next pad event.
                pad.Clear();
                pad.SetSticks(e.Axis[0], e.Axis[1], e.Axis[2], e.Axis[3]);
                for (int b : e.Buttons) pad.SetButton(b, true);
                break;
            }
            case ScriptEvent::Unplug: RunnerPad(e.PadNo).Plugged = false; break;
            case ScriptEvent::Plug: RunnerPad(e.PadNo).Plugged = true; break;
            case ScriptEvent::State: stateHere = true; break;
            case ScriptEvent::Capture: captures.push_back(e.File); break;
            case ScriptEvent::Close: break;  // program runs only
            }
        }
        RunnerFrame();
        // Captures are saved after RunnerFrame so the back buffer holds the frame drawn at f. A
        // failed save is reported and the run continues.
        for (const std::string& file : captures)
            if (!TestSaveBackBufferPNG(file)) Print("capture failed: " + file);
        bool go = PerFrame ? PerFrame(f) : true;
        // The run ends when PerFrame returns false, the frame count is reached, or "stop decided"
        // sees GameMode 2. That frame's state line is printed once, even when a state event or
        // "every" also asks for it.
        bool last = !go || f == Script.Frames || (Script.StopDecided && GameMode == 2);
        if (stateHere || last) Print(RunnerStateLine());
        if (last) break;
    }
    // With "frames 0" the loop never runs, so this prints the single state line of the freshly
    // set-up match, at frame 0.
    if (Script.Frames == 0) Print(RunnerStateLine());
    TestReleaseAllKeys();
    RunnerTearDown();
    return true;
}
