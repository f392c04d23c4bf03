// Skinned, animated character models.
#pragma once

#include "compat/d3d/d3d9.h"
#include "compat/d3dx/d3dx9anim.h"
#include "compat/d3dx/d3dx9math.h"
#include "compat/d3dx/d3dx9mesh.h"
#include "compat/d3dx/d3dx9tex.h"

// A frame of a model's hierarchy with its world matrix.
struct CD3DXFrame : public D3DXFRAME {
    D3DXMATRIXA16 CombinedMatrix;

    CD3DXFrame();
    ~CD3DXFrame();
    void SetName(LPCSTR Name);  // keeps a heap copy; null leaves the name as it was
};

// A mesh container of a model, rigid or skinned.
struct CD3DXMesh : public D3DXMESHCONTAINER {
    LPDIRECT3DTEXTURE9* lpText;         // one per material, null where none
    LPD3DXMESH lpOriginalMesh;          // skinned: the unskinned source mesh
    D3DXATTRIBUTERANGE* pAttribTable;   // skinned: attribute table of the drawn mesh
    DWORD AttribTableSize;
    LPD3DXBUFFER lpBoneBuffer;          // always null
    D3DXMATRIX** ppFrameMatrix;         // skinned: bone i -> CombinedMatrix of its frame
    D3DXMATRIX* pBoneOffset;            // skinned: bone offset matrices

    CD3DXMesh();
    ~CD3DXMesh();
    void SetName(LPCSTR Name);
};

class CD3DXObject;

// Builds and destroys the model's frames and mesh containers for the hierarchy loader.
class CAllocateHierarchy : public ID3DXAllocateHierarchy {
public:
    CD3DXObject* pObject;

    explicit CAllocateHierarchy(CD3DXObject* Chara1);
    HRESULT CreateFrame(LPCSTR Name, LPD3DXFRAME* ppNewFrame) override;
    HRESULT CreateMeshContainer(LPCSTR Name, const D3DXMESHDATA* pMeshData, const D3DXMATERIAL* pMaterials,
                                const D3DXEFFECTINSTANCE* pEffectInstances, DWORD NumMaterials,
                                const DWORD* pAdjacency, LPD3DXSKININFO pSkinInfo,
                                LPD3DXMESHCONTAINER* ppNewMeshContainer) override;
    HRESULT DestroyFrame(LPD3DXFRAME pFrameToFree) override;
    HRESULT DestroyMeshContainer(LPD3DXMESHCONTAINER pMeshContainerBase) override;
};

// One animated character model: hierarchy, its own animation controller, bone matrices.
class CD3DXObject {
public:
    DWORD BoneMatrixNum;
    D3DXMATRIXA16* pBoneMatrix;
    LPD3DXFRAME pFrameRoot;
    LPD3DXANIMATIONCONTROLLER lpAnimController;
    D3DXMATRIX Matrix;
    double OldTime;

    CD3DXObject();
    ~CD3DXObject();

    bool Load(LPCSTR pFileName);
    void Release();
    void Update(float Time);
    void UpdateFrameMatrices(LPD3DXFRAME pD3DXFrame, const D3DXMATRIX* pParentMatrix);
    void Render();
    void MySetMotion(CD3DXObject* TmpObject, DWORD MotionNo, DWORD MotionNum);
    bool SetTrackEnable(DWORD Track, BOOL Enable);
    bool SetTrackSpeed(DWORD Track, float Speed);
    bool SetTrackWeight(DWORD Track, float Weight);
    CD3DXFrame* SearchName(LPD3DXFRAME pFrameRoot, LPCSTR Name);
    void SearchFrameName(LPD3DXFRAME pFrame);
    D3DXMATRIX GetMatrix();

    HRESULT GenerateSkinnedMesh(CD3DXMesh* pCD3DXMesh);
    bool SetupBoneMatrixPointers(LPD3DXFRAME pD3DXFrame);
    bool SetupBoneMatrixPointersOnMesh(LPD3DXMESHCONTAINER pD3DXMeshContainer);

private:
    void RenderFrame(LPD3DXFRAME pFrame);
    void RenderMeshContainer(CD3DXMesh* pMesh, CD3DXFrame* pFrame);
};
