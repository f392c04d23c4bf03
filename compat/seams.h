// The switches and injected values that let tests, tools and benchmarks run the stand-in headless.
// Every backend reads them here; only compat/testing writes them. The program itself never sets one, so
// each starts at what the real platform does.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "compat/win/win32.h"

namespace compat {

// A device type (a D3DDEVTYPE value, with some vertex-processing flags, 0: any) that CreateDevice refuses.
// Held as plain numbers so the record stays below the Direct3D layer.
struct DeviceRefusal {
    DWORD type;
    DWORD vertexProcessing;
};

struct SeamRecord {
    SeamRecord() { injectedKeys.fill(-1); }
    SeamRecord(const SeamRecord&) = delete;
    SeamRecord& operator=(const SeamRecord&) = delete;

    // Test mode: message boxes are recorded and never shown, display pacing and the idle rest are off, and
    // sound advances only when mixed by hand. The audio thread reads it.
    std::atomic<bool> testMode{false};

    // Window layer.
    std::array<signed char, 256> injectedKeys;  // per virtual key: -1 the real keyboard, 0 up, 1 down
    bool clockInjected = false;                 // timeGetTime returns `clock` instead of the uptime
    DWORD clock = 0;
    void (*idleHook)() = nullptr;               // run on each idle turn of PeekMessageA
    bool programFolderSet = false;              // `programFolder` stands for the program's folder
    std::string programFolder;                  // ends in '/' unless empty

    // Direct3D.
    std::vector<DeviceRefusal> deviceRefusals;
    bool failDirect3DCreate = false;            // Direct3DCreate9 returns null

    // Sound; the audio thread reads both.
    std::atomic<int> soundRealTime{-1};         // buffers advance on their own: -1 unless in test mode, 0 no, 1 yes
    std::atomic<bool> soundNoOutput{false};     // DirectSoundCreate8 opens no audio output

    // Pads: SDL instance ids of joysticks that cannot be opened.
    std::mutex padMutex;
    std::set<int32_t> padOpenFails;
};

SeamRecord& Seams();

}  // namespace compat
