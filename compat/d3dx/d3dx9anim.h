// D3DX frame hierarchies, skin information and animation.
#pragma once

#include "compat/d3d/d3d9.h"
#include "compat/d3dx/d3dx9math.h"
#include "compat/d3dx/d3dx9mesh.h"

// ---- Frames and mesh containers ----
struct D3DXMESHCONTAINER;

struct D3DXFRAME {
    LPSTR Name;
    D3DXMATRIX TransformationMatrix;
    D3DXMESHCONTAINER* pMeshContainer;
    D3DXFRAME* pFrameSibling;
    D3DXFRAME* pFrameFirstChild;
};
typedef D3DXFRAME* LPD3DXFRAME;

enum D3DXMESHDATATYPE {
    D3DXMESHTYPE_MESH = 0x001,
    D3DXMESHTYPE_PMESH = 0x002,
    D3DXMESHTYPE_PATCHMESH = 0x003,
    D3DXMESHTYPE_FORCE_DWORD = 0x7fffffff,
};

struct D3DXMESHDATA {
    D3DXMESHDATATYPE Type;
    ID3DXMesh* pMesh;  // only plain meshes exist here
};
typedef D3DXMESHDATA* LPD3DXMESHDATA;

// ---- Skin information: bones, their offsets and weights, software skinning ----
struct ID3DXSkinInfo : public IUnknown {
    virtual DWORD GetNumBones() = 0;
    virtual LPCSTR GetBoneName(DWORD Bone) = 0;
    virtual D3DXMATRIX* GetBoneOffsetMatrix(DWORD Bone) = 0;
    virtual DWORD GetNumBoneInfluences(DWORD Bone) = 0;
    virtual HRESULT GetBoneInfluence(DWORD Bone, DWORD* vertices, FLOAT* weights) = 0;
    virtual DWORD GetFVF() = 0;
    // The vertex layout UpdateSkinnedMesh reads and writes (a mesh cloned to add normals needs it).
    virtual HRESULT SetFVF(DWORD FVF) = 0;
    // For every vertex: position (and normal) = the weighted sum of the source transformed by each
    // influencing bone's matrix. Vertices no bone influences are copied unchanged. Both vertex
    // arrays are laid out by the skin information's FVF; other fields of the destination are left.
    virtual HRESULT UpdateSkinnedMesh(const D3DXMATRIX* pBoneTransforms, const D3DXMATRIX* pBoneInvTransposeTransforms,
                                      LPCVOID pVerticesSrc, LPVOID pVerticesDst) = 0;
};
typedef ID3DXSkinInfo* LPD3DXSKININFO;

struct D3DXMESHCONTAINER {
    LPSTR Name;
    D3DXMESHDATA MeshData;
    LPD3DXMATERIAL pMaterials;
    LPD3DXEFFECTINSTANCE pEffects;
    DWORD NumMaterials;
    DWORD* pAdjacency;
    LPD3DXSKININFO pSkinInfo;
    D3DXMESHCONTAINER* pNextMeshContainer;
};
typedef D3DXMESHCONTAINER* LPD3DXMESHCONTAINER;

// The program's factory for frames and mesh containers, called by the hierarchy loader.
struct ID3DXAllocateHierarchy {
    virtual HRESULT CreateFrame(LPCSTR Name, LPD3DXFRAME* ppNewFrame) = 0;
    virtual HRESULT CreateMeshContainer(LPCSTR Name, const D3DXMESHDATA* pMeshData, const D3DXMATERIAL* pMaterials,
                                        const D3DXEFFECTINSTANCE* pEffectInstances, DWORD NumMaterials,
                                        const DWORD* pAdjacency, LPD3DXSKININFO pSkinInfo,
                                        LPD3DXMESHCONTAINER* ppNewMeshContainer) = 0;
    virtual HRESULT DestroyFrame(LPD3DXFRAME pFrameToFree) = 0;
    virtual HRESULT DestroyMeshContainer(LPD3DXMESHCONTAINER pMeshContainerToFree) = 0;

protected:
    ~ID3DXAllocateHierarchy() = default;
};
typedef ID3DXAllocateHierarchy* LPD3DXALLOCATEHIERARCHY;

struct ID3DXLoadUserData;  // never used: callers pass null
typedef ID3DXLoadUserData* LPD3DXLOADUSERDATA;

// ---- Animation ----
enum D3DXPRIORITY_TYPE {
    D3DXPRIORITY_LOW = 0,
    D3DXPRIORITY_HIGH = 1,
    D3DXPRIORITY_FORCE_DWORD = 0x7fffffff,
};

struct D3DXTRACK_DESC {
    D3DXPRIORITY_TYPE Priority;
    FLOAT Weight;
    FLOAT Speed;
    DOUBLE Position;
    BOOL Enable;
};
typedef D3DXTRACK_DESC* LPD3DXTRACK_DESC;

// A named set of frame animations; it loops over its period.
struct ID3DXAnimationSet : public IUnknown {
    virtual LPCSTR GetName() = 0;
    virtual DOUBLE GetPeriod() = 0;  // seconds
    virtual DOUBLE GetPeriodicPosition(DOUBLE Position) = 0;
    virtual UINT GetNumAnimations() = 0;
    virtual HRESULT GetAnimationNameByIndex(UINT Index, LPCSTR* ppName) = 0;
    virtual HRESULT GetAnimationIndexByName(LPCSTR pName, UINT* pIndex) = 0;
    // Scale, rotation and translation of one animation at a position within the period.
    virtual HRESULT GetSRT(DOUBLE PeriodicPosition, UINT Animation, D3DXVECTOR3* pScale, D3DXQUATERNION* pRotation,
                           D3DXVECTOR3* pTranslation) = 0;
};
typedef ID3DXAnimationSet* LPD3DXANIMATIONSET;

// The key counts of an animation set read from a file.
struct ID3DXKeyframedAnimationSet : public ID3DXAnimationSet {
    virtual DOUBLE GetSourceTicksPerSecond() = 0;
    virtual UINT GetNumScaleKeys(UINT Animation) = 0;
    virtual UINT GetNumRotationKeys(UINT Animation) = 0;
    virtual UINT GetNumTranslationKeys(UINT Animation) = 0;
};
typedef ID3DXKeyframedAnimationSet* LPD3DXKEYFRAMEDANIMATIONSET;

struct ID3DXAnimationCallbackHandler;  // never used: callers pass null
typedef ID3DXAnimationCallbackHandler* LPD3DXANIMATIONCALLBACKHANDLER;

// Plays animation sets on tracks and writes the animated frames' TransformationMatrix.
// Only enabled tracks advance; the pose comes from the enabled tracks' sets at their positions
// (wrapped into each set's period), blended by weight.
struct ID3DXAnimationController : public IUnknown {
    virtual UINT GetMaxNumAnimationOutputs() = 0;
    virtual UINT GetMaxNumAnimationSets() = 0;
    virtual UINT GetMaxNumTracks() = 0;
    virtual UINT GetMaxNumEvents() = 0;
    virtual UINT GetNumAnimationSets() = 0;
    virtual HRESULT GetAnimationSet(UINT Index, LPD3DXANIMATIONSET* ppAnimationSet) = 0;
    virtual HRESULT AdvanceTime(DOUBLE TimeDelta, LPD3DXANIMATIONCALLBACKHANDLER pCallbackHandler) = 0;
    virtual HRESULT ResetTime() = 0;
    virtual DOUBLE GetTime() = 0;
    virtual HRESULT SetTrackAnimationSet(UINT Track, LPD3DXANIMATIONSET pAnimSet) = 0;
    virtual HRESULT GetTrackAnimationSet(UINT Track, LPD3DXANIMATIONSET* ppAnimSet) = 0;
    virtual HRESULT SetTrackPriority(UINT Track, D3DXPRIORITY_TYPE Priority) = 0;
    virtual HRESULT SetTrackSpeed(UINT Track, FLOAT Speed) = 0;
    virtual HRESULT SetTrackWeight(UINT Track, FLOAT Weight) = 0;
    virtual HRESULT SetTrackPosition(UINT Track, DOUBLE Position) = 0;
    virtual HRESULT SetTrackEnable(UINT Track, BOOL Enable) = 0;
    virtual HRESULT SetTrackDesc(UINT Track, LPD3DXTRACK_DESC pDesc) = 0;
    virtual HRESULT GetTrackDesc(UINT Track, LPD3DXTRACK_DESC pDesc) = 0;
    virtual HRESULT CloneAnimationController(UINT MaxNumAnimationOutputs, UINT MaxNumAnimationSets, UINT MaxNumTracks,
                                             UINT MaxNumEvents, ID3DXAnimationController** ppAnimController) = 0;
};
typedef ID3DXAnimationController* LPD3DXANIMATIONCONTROLLER;

// Loads the frames, meshes (in their own space, with skin information) and animation sets of a
// text .x file through the program's allocator. The last AnimationSet of the file is set 0.
// The controller is null when the file has no animation. On failure everything built is
// handed back to the allocator and *ppFrameHierarchy is null.
HRESULT D3DXLoadMeshHierarchyFromXA(LPCSTR Filename, DWORD MeshOptions, IDirect3DDevice9* pDevice,
                                    LPD3DXALLOCATEHIERARCHY pAlloc, LPD3DXLOADUSERDATA pUserDataLoader,
                                    LPD3DXFRAME* ppFrameHierarchy, LPD3DXANIMATIONCONTROLLER* ppAnimController);

// Hands every mesh container and frame of the hierarchy back to the allocator.
HRESULT D3DXFrameDestroy(LPD3DXFRAME pFrameRoot, LPD3DXALLOCATEHIERARCHY pAlloc);

// The frame of that name (byte-wise), or null.
LPD3DXFRAME D3DXFrameFind(const D3DXFRAME* pFrameRoot, LPCSTR Name);
