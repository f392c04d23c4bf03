// A whole match driven frame by frame through GameMain, with an injected clock so every call
// passes the 16 ms gate, and frames saved as PNG for looking at.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "compat/sound/dsound.h"
#include "match/match.h"
#include "platform/sound.h"
#include "assets/assets.h"
#include "scene/scene.h"
#include "scene_fixture.h"

class MatchSceneTest : public SceneDeviceTest {
protected:
    void SetUp() override {
        SceneDeviceTest::SetUp();
        if (HasFatalFailure()) return;
        if (!lpDSound && DirectSoundCreate8(nullptr, &lpDSound, nullptr) >= 0 && lpDSound)
            lpDSound->SetCooperativeLevel(hWnd, DSSCL_PRIORITY);
        TestReleaseAllKeys();
        TestSetClock(100000);
        PrevTime = 0;
    }
    void TearDown() override {
        TestReleaseAllKeys();
        if (!GameReleased) ReleaseThings();
        if (lpSBGM) {
            lpSBGM->Release();
            lpSBGM = nullptr;
        }
        if (lpDSound) {
            lpDSound->Release();
            lpDSound = nullptr;
        }
        pp = nullptr;
        MatchSeedFromClock();
        SceneDeviceTest::TearDown();
    }

    // Starts a match with a fixed seed: AIWork 1 plays against the computer in one view, 0 is split screen.
    void StartMatch(int32_t ai, unsigned seed = 1234) {
        AIWork = ai;
        MatchSeedForTesting(seed);
        GameInit();
        ASSERT_EQ(pp, GameMain);
        ASSERT_EQ(GameMode, 0);
    }
    // One match frame: the clock moves on by the gate's 16 ms, then the scene step runs.
    void Frame(int n = 1) {
        for (int i = 0; i < n; i++) {
            TestAdvanceClock(16);
            GameMain();
        }
    }
    // Runs the count-down out into play.
    void ToPlay() {
        for (int i = 0; i < 400 && GameMode == 0; i++) Frame();
        ASSERT_EQ(GameMode, 1);
    }
    // Decides the match for side 0 and counts the frames until the scene hands over.
    int ResultFrames() {
        GameMode = 2;
        WinTeam = 0;
        int frames = 0;
        while (pp == GameMain && frames < 5000) {
            Frame();
            frames++;
        }
        return frames;
    }
    void Save(const std::string& name) {
        mkdir("scene_frames", 0755);
        TestSaveBackBufferPNG("scene_frames/" + name + ".png");
    }
    static int R(uint32_t p) { return (p >> 16) & 255; }
    static int G(uint32_t p) { return (p >> 8) & 255; }
    static int B(uint32_t p) { return p & 255; }
};
