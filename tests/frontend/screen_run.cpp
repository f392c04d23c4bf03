/*
 * Drives one screen inside a full program run. RunScreen wraps a ProgramRun script that mixes 1/60
 * s of sound on every turn. It calls `reach` until the screen's Main step first runs, then
 * `before` ahead of each frame of that screen and `after` behind it. It closes the window once the
 * screen is left, `after` says enough, or maxFrames frames have run. The helpers beside it tap
 * keys or pad buttons for one frame, count sound starts in a voice pool, and read pixels from a
 * 1024 by 768 back buffer.
 */
#include "screen_run.h"

#include <cstdlib>

#include "compat/sound/dsound.h"

#include "compat/testing/capture.h"
#include "compat/testing/pad_testing.h"
#include "compat/testing/sound_testing.h"
#include "compat/testing/testing.h"
#include "platform/pad.h"

namespace front_test {

void RunScreen(ScreenRun& run) {
    ProgramRun program;
    bool onScreen = false, done = false;
    program.script = [&](ProgramRun& r) {
        // Mixing comes before the done check, so voices keep advancing on the turns after the
        // close has been posted.
        TestMixSound(44100 / 60);
        if (done) return;
        SCENE_STEP prev = r.steps.empty() ? nullptr : r.steps.back();
        if (onScreen && prev == run.screen) {
            // A frame of the screen ran on the previous turn.
            run.frames++;
            // The frame just counted handed over to another step, normally the screen's End.
            bool left = pp != run.screen;
            bool enough = run.after && run.after(run.frames, left);
            if (left) {
                // Its End runs next; then the program either goes on to `next` or quits here.
                if (enough) {
                    TestPostWindowClose();
                    done = true;
                }
                return;
            }
            // The counter is checked after `after`, so with maxFrames 400 the window closes right
            // behind frame 400.
            if (enough || run.frames >= run.maxFrames) {
                TestPostWindowClose();
                done = true;
                return;
            }
        }
        // Reached on the turn after End: prev is End and pp is the step End chose, which becomes
        // `next`.
        if (onScreen && pp != run.screen && prev != run.screen) {
            // The screen's End has run: note where it went and stop here.
            run.next = pp;
            TestPostWindowClose();
            done = true;
            return;
        }
        if (pp == run.screen) {
            onScreen = true;
            // `before` gets the number of the frame about to run, so the first frame is 1.
            if (run.before) run.before(run.frames + 1);
        } else if (!onScreen && run.reach) {
            run.reach(r);
        }
    };
    RunProgram(program);
    run.exitCode = program.exitCode;
    // Keys that `before` left held would otherwise still be down in the next run.
    TestReleaseAllKeys();
}

// Set before frame `at` and cleared before `at + 1`, so the key is seen on one frame only. For
// example, PressOn(f, 4, VK_DOWN) holds Down for frame 4 alone.
void PressOn(int frame, int at, int vk) {
    if (frame == at) TestSetKey(vk, true);
    if (frame == at + 1) TestSetKey(vk, false);
}

void ButtonsOn(int pad, int frame, int at, std::initializer_list<int> buttons) {
    for (int b : buttons) {
        if (frame == at) TestSetPadButton(pad, b, true);
        if (frame == at + 1) TestSetPadButton(pad, b, false);
    }
}

int Plays(IDirectSoundBuffer8* const* pool) {
    int n = 0;
    for (int i = 0; i < FRONT_SOUND_POOL; i++) n += TestSoundPlayStarts(pool[i]);
    return n;
}

std::vector<uint32_t> Probe(const std::vector<Point>& points) {
    std::vector<uint32_t> frame = TestReadBackBuffer();
    std::vector<uint32_t> out;
    // A buffer that is not exactly 1024 by 768 gives 0 for every point instead of indexing out of
    // range. Pixels are row-major: y * 1024 + x.
    for (const Point& p : points) out.push_back(frame.size() == 1024u * 768u ? frame[p.y * 1024 + p.x] : 0u);
    return out;
}

int RedIn(const std::vector<uint32_t>& frame, int x0, int y0, int x1, int y1) {
    // -1 marks an unreadable frame, as distinct from a count of 0. The region is half-open: x from
    // x0 to x1 - 1, y from y0 to y1 - 1.
    if (frame.size() != 1024u * 768u) return -1;
    int n = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
            uint32_t p = frame[size_t(y) * 1024 + size_t(x)];
            n += Red(p) > 180 && Green(p) < 60 && Blue(p) < 60;
        }
    return n;
}

bool Blended(uint32_t pixel, uint32_t over, int a, uint32_t under, int tol) {
    // Rounded integer blend per channel. For example, o 255, u 0 and a 10 give (2550 + 127) / 255
    // = 10.
    auto mix = [&](int o, int u) { return (o * a + u * (255 - a) + 127) / 255; };
    return std::abs(Red(pixel) - mix(Red(over), Red(under))) <= tol &&
           std::abs(Green(pixel) - mix(Green(over), Green(under))) <= tol &&
           std::abs(Blue(pixel) - mix(Blue(over), Blue(under))) <= tol;
}

void ResetFrontEndGlobals() {
    // Restores the pad-button table that BN holds at program start.
    static const int32_t kButtons[9] = {3, 2, 1, 0, 7, 4, 5, 6, 8};
    for (int i = 0; i < 9; i++) BN[i] = kButtons[i];
    JoyAct = _JOYACT{};
    ClientStartedNow = 1;
    MenuFlag = 0;
    // The cursor starts on Start: y -3 is row 0 of the title's -14 * row - 3.
    CursorPos = D3DXVECTOR3(-35.0f, -3.0f, 0.0f);
    for (float& spin : LogoRotPlus) spin = 0.0f;
    LogoRotWait = 0;
    DownPush = UpPush = 0;
    RightPush = LeftPush = o_DownPush = o_UpPush = 0;
    c_UpPush = c_DownPush = c_EnterPush = 0;
    AIWork = 0;
    GroundNo = 0;
    // Pad set-up counts from the start of the program.
    PadNo = UsedPadNo = NowPadNo = 0;
}

}  // namespace front_test
