// Test and benchmark harness for the match world: small fixture meshes and blueprint files,
// live voice pools, a watchdog, and one world step of the match step (bases, characters,
// stamina, parts, skill sinking, fitting and the decision), without controllers.
#pragma once

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/game.h"
#include "compat/d3dx/d3dx9mesh.h"
#include "control/control.h"
#include "match/match.h"
#include "platform/mesh.h"
#include "platform/sound.h"
#include "assets/assets.h"
#include "tests/common/scratch_folder.h"

namespace harness {

// Aborts the test program when a scenario does not finish in time (a step that never ends).
class Watchdog {
public:
    explicit Watchdog(int seconds) {
        thread_ = std::thread([this, seconds] {
            std::unique_lock<std::mutex> lock(mutex_);
            if (!cv_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) {
                fprintf(stderr, "watchdog: the match world did not finish its steps in %d s\n", seconds);
                std::abort();
            }
        });
    }
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }

private:
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool done_ = false;
};

// A mesh from a triangle list (positions only), loaded from a small text .x file written into a
// scratch folder that is removed again once the mesh is loaded.
inline ID3DXMesh* MakeMesh(const float* xyz, int vertexCount, const unsigned* indices, int faceCount) {
    std::string text = "xof 0303txt 0032\n\nMesh fixture {\n " + std::to_string(vertexCount) + ";\n";
    char line[160];
    for (int i = 0; i < vertexCount; i++) {
        snprintf(line, sizeof(line), " %f;%f;%f;%s\n", xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2],
                 i + 1 < vertexCount ? "," : ";");
        text += line;
    }
    text += " " + std::to_string(faceCount) + ";\n";
    for (int i = 0; i < faceCount; i++) {
        snprintf(line, sizeof(line), " 3;%u,%u,%u;%s\n", indices[3 * i], indices[3 * i + 1], indices[3 * i + 2],
                 i + 1 < faceCount ? "," : ";");
        text += line;
    }
    text += "}\n";
    ScratchFolder folder("mesh");
    const std::string path = folder.Write("fixture.x", text);
    if (path.empty()) return nullptr;
    ID3DXMesh* mesh = nullptr;
    DWORD materials = 0;
    ID3DXBuffer* materialBuffer = nullptr;
    if (FAILED(D3DXLoadMeshFromXA(path.c_str(), D3DXMESH_MANAGED, nullptr, nullptr, &materialBuffer, nullptr,
                                  &materials, &mesh)))
        mesh = nullptr;
    if (materialBuffer != nullptr) materialBuffer->Release();
    return mesh;
}

// An axis-aligned box between lo and hi, faces wound clockwise seen from outside.
inline ID3DXMesh* MakeBox(D3DXVECTOR3 lo, D3DXVECTOR3 hi) {
    const float v[24] = {lo.x, lo.y, lo.z, hi.x, lo.y, lo.z, hi.x, hi.y, lo.z, lo.x, hi.y, lo.z,
                         lo.x, lo.y, hi.z, hi.x, lo.y, hi.z, hi.x, hi.y, hi.z, lo.x, hi.y, hi.z};
    static const unsigned idx[36] = {0, 3, 2, 0, 2, 1, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                     3, 7, 6, 3, 6, 2, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5};
    return MakeMesh(v, 8, idx, 12);
}

// A flat square at height y spanning -half..half in x and z.
inline ID3DXMesh* MakeFloor(float y, float half) {
    const float v[12] = {-half, y, -half, -half, y, half, half, y, half, half, y, -half};
    static const unsigned idx[6] = {0, 1, 2, 0, 2, 3};
    return MakeMesh(v, 4, idx, 2);
}

inline void Put(XFILE* x, ID3DXMesh* mesh) {
    ReleaseMesh(x);
    x->lpMesh = mesh;
}

// Parts of every kind are 2 x 2 x 2 boxes about their centre; the stage is flat at y 0;
// a base is a 12 x 12 slab whose top lies 1 below its origin (a part glides with its centre
// 1 above the top, so slots at local height 0 are reachable).
inline void InstallWorld() {
    for (int k = 0; k < 3; k++) Put(&parts_x[k], MakeBox(D3DXVECTOR3(-1, -1, -1), D3DXVECTOR3(1, 1, 1)));
    for (int g = 0; g < 5; g++) Put(&ground_x[g], MakeFloor(0.0f, 60.0f));
    for (int s = 0; s < 2; s++) Put(&base_x[s], MakeBox(D3DXVECTOR3(-6, -1.5f, -6), D3DXVECTOR3(6, -1.0f, 6)));
    for (int m = 0; m < 3; m++) Put(&chara_x[m], MakeBox(D3DXVECTOR3(-0.8f, 0, -0.8f), D3DXVECTOR3(0.8f, 3.0f, 0.8f)));
}

inline void PartMatrix(_PARTS* p, D3DXVECTOR3 at) {
    D3DXMATRIX rot, trans;
    D3DXMatrixRotationYawPitchRoll(&rot, p->Degree_Y * 0.017453292f, p->Degree_X * 0.017453292f,
                                   p->Degree_Z * 0.017453292f);
    D3DXMatrixTranslation(&trans, at.x, at.y, at.z);
    D3DXMatrixMultiply(&p->Matrix, &rot, &trans);
}

inline void RemoveWorld() {
    XFILE* all[] = {&parts_x[0], &parts_x[1], &parts_x[2], &ground_x[0], &ground_x[1], &ground_x[2], &ground_x[3],
                    &ground_x[4], &base_x[0], &base_x[1], &chara_x[0], &chara_x[1], &chara_x[2]};
    for (XFILE* x : all) Put(x, nullptr);
}

// Clears the match records: parts far apart and resting off to the side, characters standing,
// no bases, no skills, no hit stars.
inline void ResetRecords() {
    memset(static_cast<void*>(Parts), 0, sizeof(Parts));
    memset(static_cast<void*>(Chara), 0, sizeof(Chara));
    memset(static_cast<void*>(Object), 0, sizeof(Object));
    memset(static_cast<void*>(Skill), 0, sizeof(Skill));
    memset(static_cast<void*>(Damage), 0, sizeof(Damage));
    TurnCnt[0] = TurnCnt[1] = 0;
    GroundNo = 0;
    D3DXMatrixIdentity(&GroundMatrix);
    for (int i = 0; i < PARTS_MAX; i++) {
        _PARTS* p = &Parts[i];
        p->MyNo = i;
        p->CharaNo = -999;
        p->State = 2;
        p->Pos = D3DXVECTOR3(-45.0f + 1.4f * i, -50.0f, -45.0f);
        p->Sphere.Pos = p->Pos;
        p->Sphere.Radius = sqrtf(3.0f);
        p->Throw.Power = 3.0f;
        p->Throw.Degree = 60.0f;
        D3DXMatrixIdentity(&p->RotMatrix);
        D3DXMatrixIdentity(&p->Throw.RotMatrix);
        PartMatrix(p, p->Pos);
    }
    for (int s = 0; s < 2; s++)
        for (int m = 0; m < 3; m++) {
            _CHARA* c = &Chara[s][m];
            c->HavePartsNo = -999;
            c->TouchPartsNo = -999;
            c->StaminaGaze = c->StaminaMax = 120.0f;
            c->StaminaPlus = (float)(m + 1);
            c->StaminaMinus = 0.3f;
            c->Pos = D3DXVECTOR3(-40.0f + 8 * m, 0, 40.0f - 8 * s);
            c->Sphere.Pos = c->Pos;
            c->Sphere.Radius = 1.0f;
            D3DXMatrixIdentity(&c->RotMatrix);
            D3DXMatrixIdentity(&c->Matrix);
        }
    for (int s = 0; s < 2; s++) {
        Object[s].BasePos = Skill[s].Object.BasePos = D3DXVECTOR3(-999, -999, -999);
        D3DXMatrixIdentity(&Object[s].BaseMatrix);
    }
}

// Places part i at pos with the given state (its sphere and matrix follow).
inline void Place(int i, D3DXVECTOR3 pos, int state) {
    Parts[i].Pos = Parts[i].Sphere.Pos = pos;
    Parts[i].State = state;
    PartMatrix(&Parts[i], pos);
}

// Docks part up on part down (links both ways).
inline void Dock(int down, int up) {
    Parts[down].UpParts = &Parts[up];
    Parts[up].DownParts = &Parts[down];
}

// Live voice pools for the match's effects, so tests can count the voices an action started.
// Under test mode buffers do not advance by themselves: a started voice stays playing.
class SoundPools {
public:
    SoundPools() {
        if (FAILED(DirectSoundCreate8(nullptr, &ds_, nullptr))) ds_ = nullptr;
        // A tenth of a second of 16-bit mono at 44100 Hz, written into a scratch folder that is
        // removed once the pools hold their copies.
        const unsigned frames = 4410, bytes = frames * 2;
        std::string wave;
        auto u32 = [&wave](unsigned v) { wave.append(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&wave](unsigned short v) { wave.append(reinterpret_cast<const char*>(&v), 2); };
        wave += "RIFF";
        u32(36 + bytes);
        wave += "WAVEfmt ";
        u32(16);
        u16(1);
        u16(1);
        u32(44100);
        u32(88200);
        u16(2);
        u16(16);
        wave += "data";
        u32(bytes);
        for (unsigned i = 0; i < frames; i++) u16((unsigned short)(i * 7));
        ScratchFolder folder("voice");
        const std::string path = folder.Write("voice.wav", wave);
        for (IDirectSoundBuffer8** pool : Pools()) {
            if (!path.empty()) LoadWAVE(pool[0], path.c_str(), ds_);
            Make3DSoundArray(pool, ds_, SOUND_POOL);
        }
    }
    ~SoundPools() {
        for (IDirectSoundBuffer8** pool : Pools())
            for (int i = 0; i < SOUND_POOL; i++)
                if (pool[i] != nullptr) {
                    pool[i]->Release();
                    pool[i] = nullptr;
                }
        if (ds_ != nullptr) ds_->Release();
    }
    // Number of voices of the pool that are playing.
    static int Playing(IDirectSoundBuffer8** pool) {
        int n = 0;
        for (int i = 0; i < SOUND_POOL; i++) {
            DWORD status = 0;
            if (pool[i] != nullptr && SUCCEEDED(pool[i]->GetStatus(&status)) && (status & DSBSTATUS_PLAYING)) n++;
        }
        return n;
    }

private:
    static std::vector<IDirectSoundBuffer8**> Pools() { return {lpCorrect, lpPutUp, lpPutDown, lpDockingParts}; }
    IDirectSound8* ds_ = nullptr;
};

// Writes a blueprint file; slots are (kind, x, y, z) with zero angles.
struct Slot {
    int Type;
    float x, y, z;
};
inline void WriteBlueprint(const std::string& path, const Slot* slots, int count) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return;
    fprintf(f, "PartsNum=%d\ncomment\n", count);
    for (int i = 0; i < count; i++)
        fprintf(f, "Parts_No=%d\n%d\n0\n0\n0\n%g\n%g\n%g\n--------\n", i, slots[i].Type, slots[i].x, slots[i].y,
                slots[i].z);
    fclose(f);
}

// One world step of the match step (with the dizziness count of a play step when play is true),
// run by the game's own stages without the motion choice and the controllers.
// Returns the decision of this step: -1 none, else the winning side or 2 for a draw.
inline int WorldStep(bool play = true) {
    if (play)
        for (int s = 0; s < 2; s++)
            for (int m = 0; m < 3; m++) JudgeCharaStatus(&Chara[s][m]);
    WorldProc();
    bool a = JudgeObject(&Object[0]);
    bool b = JudgeObject(&Object[1]);
    if (a && b) return 2;
    if (a) return 0;
    if (b) return 1;
    return -1;
}

}  // namespace harness
