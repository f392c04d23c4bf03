// A character model whose animation controller is a plain record: ten tracks, one set per track
// with a chosen period; only enabled tracks advance.
#pragma once

#include "platform/model.h"

// A single animation set whose only state is Period, 1.0 until changed. GetPeriodicPosition hands
// back its input unchanged, so a position past the period is not wrapped. The set reports no
// animations, and every lookup and GetSRT fails.
class FakeAnimSet : public ID3DXAnimationSet {
public:
    double Period = 1.0;
    HRESULT QueryInterface(REFIID, void**) override { return E_FAIL; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    LPCSTR GetName() override { return "set"; }
    DOUBLE GetPeriod() override { return Period; }
    DOUBLE GetPeriodicPosition(DOUBLE p) override { return p; }
    UINT GetNumAnimations() override { return 0; }
    HRESULT GetAnimationNameByIndex(UINT, LPCSTR*) override { return E_FAIL; }
    HRESULT GetAnimationIndexByName(LPCSTR, UINT*) override { return E_FAIL; }
    HRESULT GetSRT(DOUBLE, UINT, D3DXVECTOR3*, D3DXQUATERNION*, D3DXVECTOR3*) override { return E_FAIL; }
};

class FakeAnimController : public ID3DXAnimationController {
public:
    // There is one set per track, and GetTrackAnimationSet(t) always returns Sets[t];
    // SetTrackAnimationSet, SetTrackSpeed and SetTrackWeight record nothing. Every track starts
    // disabled at position 0.
    FakeAnimSet Sets[10];
    double Position[10] = {};
    BOOL Enabled[10] = {};

    // Gives all ten sets the same period.
    void SetPeriod(double p) {
        for (auto& s : Sets) s.Period = p;
    }
    HRESULT QueryInterface(REFIID, void**) override { return E_FAIL; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    UINT GetMaxNumAnimationOutputs() override { return 0; }
    UINT GetMaxNumAnimationSets() override { return 10; }
    UINT GetMaxNumTracks() override { return 10; }
    UINT GetMaxNumEvents() override { return 0; }
    UINT GetNumAnimationSets() override { return 10; }
    HRESULT GetAnimationSet(UINT i, LPD3DXANIMATIONSET* pp) override {
        // An index of 10 or more fails and leaves *pp untouched.
        if (i >= 10) return E_FAIL;
        *pp = &Sets[i];
        return S_OK;
    }
    // Adds dt to the position of each enabled track only. For example, with track 2 enabled at
    // 0.5, a dt of 0.02 gives 0.52, while disabled tracks keep their value. GetTime stays 0 and
    // ResetTime changes nothing.
    HRESULT AdvanceTime(DOUBLE dt, LPD3DXANIMATIONCALLBACKHANDLER) override {
        for (int t = 0; t < 10; t++)
            if (Enabled[t]) Position[t] += dt;
        return S_OK;
    }
    HRESULT ResetTime() override { return S_OK; }
    DOUBLE GetTime() override { return 0.0; }
    HRESULT SetTrackAnimationSet(UINT, LPD3DXANIMATIONSET) override { return S_OK; }
    HRESULT GetTrackAnimationSet(UINT t, LPD3DXANIMATIONSET* pp) override { return GetAnimationSet(t, pp); }
    HRESULT SetTrackPriority(UINT, D3DXPRIORITY_TYPE) override { return S_OK; }
    HRESULT SetTrackSpeed(UINT, FLOAT) override { return S_OK; }
    HRESULT SetTrackWeight(UINT, FLOAT) override { return S_OK; }
    HRESULT SetTrackPosition(UINT t, DOUBLE p) override {
        if (t >= 10) return E_FAIL;
        Position[t] = p;
        return S_OK;
    }
    HRESULT SetTrackEnable(UINT t, BOOL e) override {
        if (t >= 10) return E_FAIL;
        Enabled[t] = e;
        return S_OK;
    }
    HRESULT SetTrackDesc(UINT, LPD3DXTRACK_DESC) override { return S_OK; }
    // Only Position and Enable reflect recorded state; priority is always low and weight and speed
    // are always 1.
    HRESULT GetTrackDesc(UINT t, LPD3DXTRACK_DESC d) override {
        if (t >= 10) return E_FAIL;
        d->Priority = D3DXPRIORITY_LOW;
        d->Weight = 1.0f;
        d->Speed = 1.0f;
        d->Position = Position[t];
        d->Enable = Enabled[t];
        return S_OK;
    }
    HRESULT CloneAnimationController(UINT, UINT, UINT, UINT, ID3DXAnimationController**) override { return E_FAIL; }
};

// A model without frames whose controller is a FakeAnimController.
struct FakeModel {
    CD3DXObject Object;
    FakeAnimController Controller;
    // Object's controller points at this instance's own Controller, so copying and assigning are
    // deleted. The destructor body runs before the members are destroyed, so the pointer is
    // cleared while Controller still exists.
    FakeModel() { Object.lpAnimController = &Controller; }
    ~FakeModel() { Object.lpAnimController = nullptr; }
    FakeModel(const FakeModel&) = delete;
    FakeModel& operator=(const FakeModel&) = delete;
};
