// Runs one front-end screen frame by frame inside the whole program: the program is brought to the
// screen, a script sets keys and pad before each of the screen's frames, and a recorder reads the
// state after each one. Sound advances 1/60 s per idle turn, as on a 60 Hz display, so one-shot
// voices finish and count again.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <vector>

#include "app/game.h"
#include "frontend/frontend.h"
#include "harness.h"

namespace front_test {

struct ScreenRun {
    SCENE_STEP screen = nullptr;             // the screen's Main step
    std::function<void(ProgramRun&)> reach;  // called each turn until the screen's first frame
    std::function<void(int frame)> before;   // keys for frame `frame` (1-based) of the screen
    // State after frame `frame`; `left` when that frame ended the screen. Returning true ends the run
    // (on the frame that left, the screen's End still runs, but not the step after it).
    std::function<bool(int frame, bool left)> after;
    int maxFrames = 400;  // the window is closed after this many frames

    // Results.
    int frames = 0;             // frames of the screen that ran
    SCENE_STEP next = nullptr;  // the step the screen handed over to (null when the program quit)
    int exitCode = -1;
};

// Runs the program until the screen has been left (then the window is closed on the next step) or
// has run maxFrames frames. Keys the script set are released afterwards.
void RunScreen(ScreenRun& run);

// What a row saw of a screen: one record per frame, and where the screen went.
template <class Frame>
struct Trace {
    std::vector<Frame> frames;  // frames[i] is frame i + 1
    SCENE_STEP next = nullptr;  // the step after the screen's End (null when the program quit)
    int exitCode = -1;
    const Frame& operator[](int frame) const { return frames.at(size_t(frame - 1)); }
    int count() const { return int(frames.size()); }
};

// Runs the screen and records `read()` (a Frame with a `left` field) after each of its frames;
// `enough` may end the run early.
template <class Frame>
Trace<Frame> RecordScreen(ScreenRun& run, const std::function<Frame()>& read,
                          const std::function<bool(const Trace<Frame>&)>& enough = nullptr) {
    Trace<Frame> t;
    run.after = [&](int, bool left) {
        t.frames.push_back(read());
        t.frames.back().left = left;
        return enough && enough(t);
    };
    RunScreen(run);
    t.next = run.next;
    t.exitCode = run.exitCode;
    return t;
}

// A frame number with the values a row expects there.
struct At {
    int frame, a, b = 0;
};
// Runs `expect(record, at)` for each listed frame, traced by its number.
template <class Frame, class F>
void AtFrames(const Trace<Frame>& t, std::initializer_list<At> list, F expect) {
    for (const At& at : list) {
        SCOPED_TRACE(::testing::Message() << "frame " << at.frame);
        ASSERT_LE(at.frame, t.count());
        expect(t[at.frame], at);
    }
}

// What the screens keep from visit to visit and from run to run, as at program start: the pad-button
// table, the title's cursor and spin, the screens' latches, the players' choice and stage, and the
// pad set-up counts.
void ResetFrontEndGlobals();

// Plays every row of a screen's table with `run` and checks what it saw; then leaves the globals the
// screens keep as at program start.
template <class Rule, size_t N, class Run>
void CheckEachRule(const Rule (&rules)[N], Run run) {
    for (const Rule& row : rules) {
        SCOPED_TRACE(row.rule);
        auto t = run(row);
        ASSERT_FALSE(t.frames.empty()) << "the screen was never reached";
        EXPECT_EQ(t.exitCode, 0);
        row.check(t);
    }
    ResetFrontEndGlobals();
}

// Holds a key, or buttons of a pad made by a test, down for frame `at` of a screen only.
void PressOn(int frame, int at, int vk);
void ButtonsOn(int pad, int frame, int at, std::initializer_list<int> buttons);

// Sounds that a pool of front-end voices has started so far.
int Plays(IDirectSoundBuffer8* const* pool);

// Pixels at fixed points of the back buffer (one read for all of them).
struct Point {
    int x, y;
};
std::vector<uint32_t> Probe(const std::vector<Point>& points);

// Pure red pixels (a highlighted picture) of the back buffer `frame` in a region.
int RedIn(const std::vector<uint32_t>& frame, int x0, int y0, int x1, int y1);

// Whether `pixel` is `over` (an RGB colour) blended with alpha a / 255 over `under`.
bool Blended(uint32_t pixel, uint32_t over, int a, uint32_t under, int tol = 4);

}  // namespace front_test
