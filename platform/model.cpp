// Skinned, animated character models: the hierarchy allocator, animation set-up, placing and drawing.
#include "platform/model.h"

#include <cstring>
#include <new>

#include "platform/directx9.h"
#include "platform/unread.h"

namespace {

// May be null before the holder's device is created or after it is released, so every drawing path
// here checks it before use.
LPDIRECT3DDEVICE9 Device() { return CDirectX9::_CDirectX9_.lpD3DDevice; }

// Returns a heap copy, terminator included, that the caller frees with delete[], or null when the
// memory is refused. Name must not be null, because lstrlenA reads it.
char* CopyName(LPCSTR Name) {
    int len = lstrlenA(Name);
    char* copy = new (std::nothrow) char[len + 1];
    if (copy) std::memcpy(copy, Name, len + 1);
    return copy;
}

// True when a skinned container names a bone that no frame of the hierarchy has: a damaged file.
bool ABoneHasNoFrame(LPD3DXFRAME pFrameRoot, LPD3DXFRAME pFrame) {
    for (; pFrame; pFrame = pFrame->pFrameSibling) {
        for (LPD3DXMESHCONTAINER c = pFrame->pMeshContainer; c; c = c->pNextMeshContainer) {
            if (!c->pSkinInfo) continue;
            // Each bone of a skinned container is looked up by name from the root, so a bone is
            // found wherever its frame sits in the hierarchy.
            for (DWORD i = 0; i < c->pSkinInfo->GetNumBones(); i++)
                if (!D3DXFrameFind(pFrameRoot, c->pSkinInfo->GetBoneName(i))) return true;
        }
        if (ABoneHasNoFrame(pFrameRoot, pFrame->pFrameFirstChild)) return true;
    }
    return false;
}

// A model that was read but could not be set up: named on stderr, and the load fails.
bool RefusedModel(LPCSTR pFileName) {
    // Returns false so a failing step of Load can return this call directly.
    NameUnusableFile(pFileName, FILE_REFUSED);
    return false;
}

}  // namespace

// ---------------------------------------------------------------- frames and containers

CD3DXFrame::CD3DXFrame() {
    // Both matrices start as identity, so a frame reads as unmoved until the first
    // UpdateFrameMatrices.
    Name = nullptr;
    D3DXMatrixIdentity(&TransformationMatrix);
    D3DXMatrixIdentity(&CombinedMatrix);
    pMeshContainer = nullptr;
    pFrameSibling = nullptr;
    pFrameFirstChild = nullptr;
}

// The name is owned by the frame and came from CopyName, which is why delete[] is used here.
CD3DXFrame::~CD3DXFrame() { delete[] Name; }

// The copy is made before the old name is freed. A null name or a refused copy leaves the current
// name as it was.
void CD3DXFrame::SetName(LPCSTR NewName) {
    if (!NewName) return;
    char* copy = CopyName(NewName);
    if (!copy) return;
    delete[] Name;
    Name = copy;
}

// Every pointer starts null and every count at zero, so the destructor can run on a container that
// failed halfway through CreateMeshContainer.
CD3DXMesh::CD3DXMesh() {
    Name = nullptr;
    MeshData.Type = D3DXMESHTYPE_MESH;
    MeshData.pMesh = nullptr;
    pMaterials = nullptr;
    pEffects = nullptr;
    NumMaterials = 0;
    pAdjacency = nullptr;
    pSkinInfo = nullptr;
    pNextMeshContainer = nullptr;
    lpText = nullptr;
    lpOriginalMesh = nullptr;
    pAttribTable = nullptr;
    AttribTableSize = 0;
    lpBoneBuffer = nullptr;
    ppFrameMatrix = nullptr;
    pBoneOffset = nullptr;
}

CD3DXMesh::~CD3DXMesh() {
    delete[] Name;
    Name = nullptr;
    if (MeshData.pMesh) {
        MeshData.pMesh->Release();
        MeshData.pMesh = nullptr;
    }
    delete[] pMaterials;
    pMaterials = nullptr;
    delete[] pEffects;
    pEffects = nullptr;
    delete[] pAdjacency;
    pAdjacency = nullptr;
    if (pSkinInfo) {
        pSkinInfo->Release();
        pSkinInfo = nullptr;
    }
    // lpText holds NumMaterials entries. Its slots were zeroed when it was allocated, so a slot
    // without a texture is skipped.
    if (lpText) {
        for (DWORD i = 0; i < NumMaterials; i++)
            if (lpText[i]) lpText[i]->Release();
        delete[] lpText;
        lpText = nullptr;
    }
    if (lpOriginalMesh) {
        lpOriginalMesh->Release();
        lpOriginalMesh = nullptr;
    }
    delete[] pAttribTable;
    pAttribTable = nullptr;
    if (lpBoneBuffer) {
        lpBoneBuffer->Release();
        lpBoneBuffer = nullptr;
    }
    delete[] ppFrameMatrix;
    ppFrameMatrix = nullptr;
    delete[] pBoneOffset;
    pBoneOffset = nullptr;
}

void CD3DXMesh::SetName(LPCSTR NewName) {
    if (!NewName) return;
    char* copy = CopyName(NewName);
    if (!copy) return;
    delete[] Name;
    Name = copy;
}

// ---------------------------------------------------------------- allocator

CAllocateHierarchy::CAllocateHierarchy(CD3DXObject* Chara1) : pObject(Chara1) {}

// The D3DX loader calls this once per frame of the file. If the name cannot be copied, the frame
// stays unnamed and the load goes on.
HRESULT CAllocateHierarchy::CreateFrame(LPCSTR Name, LPD3DXFRAME* ppNewFrame) {
    *ppNewFrame = nullptr;
    CD3DXFrame* frame = new (std::nothrow) CD3DXFrame();
    if (!frame) return E_OUTOFMEMORY;
    frame->SetName(Name);
    *ppNewFrame = frame;
    return S_OK;
}

HRESULT CAllocateHierarchy::CreateMeshContainer(LPCSTR Name, const D3DXMESHDATA* pMeshData,
                                                const D3DXMATERIAL* pMaterials, const D3DXEFFECTINSTANCE*,
                                                DWORD NumMaterials, const DWORD* pAdjacency, LPD3DXSKININFO pSkinInfo,
                                                LPD3DXMESHCONTAINER* ppNewMeshContainer) {
    *ppNewMeshContainer = nullptr;
    // Only plain meshes with a fixed vertex format are taken. Patch or progressive mesh data, or a
    // mesh without an FVF, makes the loader fail.
    if (!pMeshData || pMeshData->Type != D3DXMESHTYPE_MESH || !pMeshData->pMesh) return E_FAIL;
    LPD3DXMESH pMesh = pMeshData->pMesh;
    if (pMesh->GetFVF() == 0) return E_FAIL;
    DWORD NumFaces = pMesh->GetNumFaces();

    CD3DXMesh* container = new (std::nothrow) CD3DXMesh();
    if (!container) return E_OUTOFMEMORY;
    container->SetName(Name);
    container->MeshData.Type = D3DXMESHTYPE_MESH;

    LPDIRECT3DDEVICE9 device = nullptr;
    HRESULT hr = S_OK;
    // GetDevice adds a reference to the device. From here on every exit releases it, through fail
    // or at the end, except this first one, which has no device to release.
    if (FAILED(pMesh->GetDevice(&device))) {
        DestroyMeshContainer(container);
        return E_FAIL;
    }
    auto fail = [&](HRESULT code) {
        DestroyMeshContainer(container);
        device->Release();
        return code;
    };

    // Normals: a mesh without them gets a clone with computed normals.
    if (!(pMesh->GetFVF() & D3DFVF_NORMAL)) {
        hr = pMesh->CloneMeshFVF(pMesh->GetOptions(), pMesh->GetFVF() | D3DFVF_NORMAL, device,
                                 &container->MeshData.pMesh);
        if (FAILED(hr)) return fail(hr);
        D3DXComputeNormals(container->MeshData.pMesh, nullptr);
    } else {
        container->MeshData.pMesh = pMesh;
        pMesh->AddRef();
    }
    LPD3DXMESH mesh = container->MeshData.pMesh;

    // Materials, textures and adjacency.
    container->NumMaterials = NumMaterials > 0 ? NumMaterials : 1;
    container->pMaterials = new (std::nothrow) D3DXMATERIAL[container->NumMaterials];
    container->lpText = new (std::nothrow) LPDIRECT3DTEXTURE9[container->NumMaterials]();
    // The adjacency array holds three entries per face, plus one so a mesh with no faces still
    // gets an array. Without input adjacency, every entry becomes 0xFFFFFFFF, which D3DX reads as
    // no neighbour. For example, 2 faces give 6 such entries.
    container->pAdjacency = new (std::nothrow) DWORD[NumFaces * 3 + 1];
    if (!container->pMaterials || !container->lpText || !container->pAdjacency) return fail(E_OUTOFMEMORY);
    for (DWORD i = 0; i < NumFaces * 3; i++) container->pAdjacency[i] = pAdjacency ? pAdjacency[i] : 0xFFFFFFFFu;

    if (NumMaterials > 0) {
        std::memcpy(container->pMaterials, pMaterials, sizeof(D3DXMATERIAL) * NumMaterials);
        for (DWORD i = 0; i < NumMaterials; i++) {
            if (container->pMaterials[i].pTextureFilename) {
                LPCSTR picture = container->pMaterials[i].pTextureFilename;
                HRESULT hr = D3DXCreateTextureFromFileA(device, picture, &container->lpText[i]);
                if (FAILED(hr)) {
                    container->lpText[i] = nullptr;
                    // The model is drawn without it; only its line on stderr says which picture and why.
                    NameUnusableFile(picture, D3DXLoadFault(hr));
                }
            }
            // The name came in with the loader's materials. It is cleared so the container keeps
            // no pointer it does not own.
            container->pMaterials[i].pTextureFilename = nullptr;
        }
    } else {
        // The single default material is zeroed mid-grey, with specular equal to diffuse and no
        // texture.
        std::memset(&container->pMaterials[0], 0, sizeof(D3DXMATERIAL));
        container->pMaterials[0].MatD3D.Diffuse.r = 0.5f;
        container->pMaterials[0].MatD3D.Diffuse.g = 0.5f;
        container->pMaterials[0].MatD3D.Diffuse.b = 0.5f;
        container->pMaterials[0].MatD3D.Specular = container->pMaterials[0].MatD3D.Diffuse;
    }

    // Skin: keep the skin information and the unskinned source, copy the bone offsets.
    if (pSkinInfo) {
        // The mesh is referenced twice. lpOriginalMesh stays as the unskinned source, and
        // GenerateSkinnedMesh drops the MeshData reference and replaces it with a separate copy
        // that receives skinned vertices at each draw.
        container->pSkinInfo = pSkinInfo;
        pSkinInfo->AddRef();
        container->lpOriginalMesh = mesh;
        mesh->AddRef();
        // The skinning pass reads the source in its own layout, which gained a normal if cloned above.
        if (pSkinInfo->GetFVF() != mesh->GetFVF()) pSkinInfo->SetFVF(mesh->GetFVF());
        DWORD NumBones = pSkinInfo->GetNumBones();
        container->pBoneOffset = new (std::nothrow) D3DXMATRIX[NumBones ? NumBones : 1];
        if (!container->pBoneOffset) return fail(E_OUTOFMEMORY);
        // The offset matrices take each bone from mesh space into its frame's space.
        // RenderMeshContainer multiplies them by the frames' combined matrices.
        for (DWORD i = 0; i < NumBones; i++) container->pBoneOffset[i] = *pSkinInfo->GetBoneOffsetMatrix(i);
        // Besides making the output mesh, this grows the object's shared bone matrix array to this
        // container's bone count.
        hr = pObject->GenerateSkinnedMesh(container);
        if (FAILED(hr)) return fail(hr);
    }

    *ppNewMeshContainer = container;
    device->Release();
    return hr;
}

// The casts match because this allocator made every frame and container in the hierarchy.
HRESULT CAllocateHierarchy::DestroyFrame(LPD3DXFRAME pFrameToFree) {
    delete static_cast<CD3DXFrame*>(pFrameToFree);
    return S_OK;
}

HRESULT CAllocateHierarchy::DestroyMeshContainer(LPD3DXMESHCONTAINER pMeshContainerBase) {
    delete static_cast<CD3DXMesh*>(pMeshContainerBase);
    return S_OK;
}

// ---------------------------------------------------------------- model

CD3DXObject::CD3DXObject()
    : BoneMatrixNum(0), pBoneMatrix(nullptr), pFrameRoot(nullptr), lpAnimController(nullptr), OldTime(0.0) {
    D3DXMatrixIdentity(&Matrix);
}

CD3DXObject::~CD3DXObject() { Release(); }

// The allocator is bound to this object, so skinned containers size this object's bone matrix
// array while the file is read.
bool CD3DXObject::Load(LPCSTR pFileName) {
    // Every failed load names the file once on stderr: the character stays undrawn, the line says why.
    CAllocateHierarchy Alloc(this);
    LPD3DXANIMATIONCONTROLLER lpLoaderController = nullptr;
    HRESULT hr = D3DXLoadMeshHierarchyFromXA(pFileName, D3DXMESH_MANAGED, Device(), &Alloc, nullptr, &pFrameRoot,
                                             &lpLoaderController);
    if (FAILED(hr)) {
        NameUnusableFile(pFileName, D3DXLoadFault(hr));
        return false;
    }

    // The controller is cloned so it has at least as many tracks as it may hold animation sets.
    // For example, 2 tracks and room for 5 sets give 5 tracks. On every later failure the
    // hierarchy stays held until Release.
    if (lpLoaderController) {
        UINT NumTracks = lpLoaderController->GetMaxNumTracks();
        UINT NumSets = lpLoaderController->GetNumAnimationSets();
        if (lpLoaderController->GetMaxNumAnimationSets() > NumTracks)
            NumTracks = lpLoaderController->GetMaxNumAnimationSets();
        hr = lpLoaderController->CloneAnimationController(
            lpLoaderController->GetMaxNumAnimationOutputs(), lpLoaderController->GetMaxNumAnimationSets(), NumTracks,
            lpLoaderController->GetMaxNumEvents(), &lpAnimController);
        // The loader's controller goes on every path (the clone holds what it needs).
        lpLoaderController->Release();
        if (FAILED(hr)) {
            lpAnimController = nullptr;
            return RefusedModel(pFileName);
        }
        // Set i goes on track i, disabled, at weight 1 and speed 1, ready for MySetMotion. Track 0
        // is left as the clone has it.
        for (UINT i = 1; i < NumSets; i++) {
            LPD3DXANIMATIONSET pAnimSet = nullptr;
            if (FAILED(lpAnimController->GetAnimationSet(i, &pAnimSet))) return RefusedModel(pFileName);
            hr = lpAnimController->SetTrackAnimationSet(i, pAnimSet);
            pAnimSet->Release();
            if (FAILED(hr)) return RefusedModel(pFileName);
            D3DXTRACK_DESC TrackDesc;
            TrackDesc.Priority = D3DXPRIORITY_LOW;
            TrackDesc.Weight = 1.0f;
            TrackDesc.Speed = 1.0f;
            TrackDesc.Position = 0.0;
            TrackDesc.Enable = FALSE;
            if (FAILED(lpAnimController->SetTrackDesc(i, &TrackDesc))) return RefusedModel(pFileName);
        }
    }
    // Linking bones to frames is the last step. If it fails, the cause is judged afterwards by
    // searching for a bone with no frame.
    if (SetupBoneMatrixPointers(pFrameRoot)) return true;
    // A bone without its frame is a damaged file; otherwise the memory for the bone pointers was refused.
    NameUnusableFile(pFileName, ABoneHasNoFrame(pFrameRoot, pFrameRoot) ? FILE_UNREAD : FILE_REFUSED);
    return false;
}

// Every frame and container is destroyed through the allocator's Destroy methods. Each pointer is
// then cleared, so a second call does nothing.
void CD3DXObject::Release() {
    if (pFrameRoot) {
        CAllocateHierarchy Alloc(this);
        D3DXFrameDestroy(pFrameRoot, &Alloc);
        pFrameRoot = nullptr;
    }
    delete[] pBoneMatrix;
    pBoneMatrix = nullptr;
    BoneMatrixNum = 0;
    if (lpAnimController) {
        lpAnimController->Release();
        lpAnimController = nullptr;
    }
}

void CD3DXObject::Update(float Time) {
    if (!pFrameRoot) return;
    if (lpAnimController) {
        // Time is an absolute clock, and the controller advances by the gap since the previous
        // call. For example, OldTime 1.0 and Time 1.25 advance it by 0.25. The first call advances
        // by all of Time, since OldTime starts at 0.
        lpAnimController->AdvanceTime(static_cast<double>(Time) - OldTime, nullptr);
        OldTime = Time;
    }
    if (Device()) Device()->SetTransform(D3DTS_WORLD, &Matrix);
    // Matrix is the root's parent, so every combined matrix already includes the object's
    // placement. This must run before Render for bones and frames to show this frame's pose.
    UpdateFrameMatrices(pFrameRoot, &Matrix);
}

void CD3DXObject::UpdateFrameMatrices(LPD3DXFRAME pD3DXFrame, const D3DXMATRIX* pParentMatrix) {
    // Siblings share the parent: walked in a loop, children recursively.
    for (; pD3DXFrame; pD3DXFrame = pD3DXFrame->pFrameSibling) {
        CD3DXFrame* frame = static_cast<CD3DXFrame*>(pD3DXFrame);
        // Local times parent, in the D3DX row-vector order, so the parent's transform is applied
        // after the frame's own.
        if (pParentMatrix) D3DXMatrixMultiply(&frame->CombinedMatrix, &frame->TransformationMatrix, pParentMatrix);
        else frame->CombinedMatrix = frame->TransformationMatrix;
        UpdateFrameMatrices(frame->pFrameFirstChild, &frame->CombinedMatrix);
    }
}

// Draws with the combined matrices from the last Update and does not refresh them.
void CD3DXObject::Render() {
    if (!pFrameRoot || !Device()) return;
    Device()->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
    Device()->SetRenderState(D3DRS_LIGHTING, TRUE);
    RenderFrame(pFrameRoot);
}

void CD3DXObject::RenderFrame(LPD3DXFRAME pFrame) {
    for (; pFrame; pFrame = pFrame->pFrameSibling) {
        for (LPD3DXMESHCONTAINER c = pFrame->pMeshContainer; c; c = c->pNextMeshContainer)
            RenderMeshContainer(static_cast<CD3DXMesh*>(c), static_cast<CD3DXFrame*>(pFrame));
        RenderFrame(pFrame->pFrameFirstChild);
    }
}

void CD3DXObject::RenderMeshContainer(CD3DXMesh* pMesh, CD3DXFrame* pFrame) {
    LPDIRECT3DDEVICE9 device = Device();
    if (!pMesh->MeshData.pMesh) return;
    if (pMesh->pSkinInfo) {
        DWORD NumBones = pMesh->pSkinInfo->GetNumBones();
        // A model whose bones were not all connected (a failed load) is not drawn.
        if (!pMesh->ppFrameMatrix || !pMesh->lpOriginalMesh || NumBones > BoneMatrixNum) return;
        for (DWORD i = 0; i < NumBones; i++)
            if (!pMesh->ppFrameMatrix[i]) return;
        for (DWORD i = 0; i < NumBones; i++)
            D3DXMatrixMultiply(&pBoneMatrix[i], &pMesh->pBoneOffset[i], pMesh->ppFrameMatrix[i]);
        D3DXMATRIX Identity;
        D3DXMatrixIdentity(&Identity);
        // The bone matrices already include the object's placement, so the world transform is
        // identity to avoid applying it twice.
        device->SetTransform(D3DTS_WORLD, &Identity);
        void* pSrc = nullptr;
        void* pDst = nullptr;
        // Vertices are skinned on the CPU from the original into the output mesh at each draw. If
        // either lock fails, the mesh is drawn with its previous vertices.
        if (SUCCEEDED(pMesh->lpOriginalMesh->LockVertexBuffer(D3DLOCK_READONLY, &pSrc))) {
            if (SUCCEEDED(pMesh->MeshData.pMesh->LockVertexBuffer(0, &pDst))) {
                pMesh->pSkinInfo->UpdateSkinnedMesh(pBoneMatrix, nullptr, pSrc, pDst);
                pMesh->MeshData.pMesh->UnlockVertexBuffer();
            }
            pMesh->lpOriginalMesh->UnlockVertexBuffer();
        }
        for (DWORD i = 0; i < pMesh->AttribTableSize; i++) {
            DWORD id = pMesh->pAttribTable[i].AttribId;
            // An attribute range naming a material beyond NumMaterials is skipped.
            if (id >= pMesh->NumMaterials) continue;  // a face naming a material the mesh does not have
            device->SetMaterial(&pMesh->pMaterials[id].MatD3D);
            device->SetTexture(0, pMesh->lpText[id]);
            pMesh->MeshData.pMesh->DrawSubset(id);
        }
    } else {
        // An unskinned mesh is placed by its frame's combined matrix alone.
        device->SetTransform(D3DTS_WORLD, &pFrame->CombinedMatrix);
        for (DWORD i = 0; i < pMesh->NumMaterials; i++) {
            device->SetMaterial(&pMesh->pMaterials[i].MatD3D);
            device->SetTexture(0, pMesh->lpText[i]);
            pMesh->MeshData.pMesh->DrawSubset(i);
        }
    }
}

// This acts on TmpObject, not on this. For example, MotionNo 2 with MotionNum 4 enables track 2
// and disables tracks 0, 1 and 3.
void CD3DXObject::MySetMotion(CD3DXObject* TmpObject, DWORD MotionNo, DWORD MotionNum) {
    TmpObject->SetTrackEnable(MotionNo, TRUE);
    for (DWORD i = 0; i < MotionNum; i++)
        if (i != MotionNo) TmpObject->SetTrackEnable(i, FALSE);
}

// False when there is no controller or the controller refuses the track. The same holds for the
// speed and weight setters.
bool CD3DXObject::SetTrackEnable(DWORD Track, BOOL Enable) {
    if (!lpAnimController) return false;
    return SUCCEEDED(lpAnimController->SetTrackEnable(Track, Enable));
}

bool CD3DXObject::SetTrackSpeed(DWORD Track, float Speed) {
    if (!lpAnimController) return false;
    return SUCCEEDED(lpAnimController->SetTrackSpeed(Track, Speed));
}

bool CD3DXObject::SetTrackWeight(DWORD Track, float Weight) {
    if (!lpAnimController) return false;
    return SUCCEEDED(lpAnimController->SetTrackWeight(Track, Weight));
}

// The search is depth first with exact, case-sensitive names and returns the first match. Because
// siblings come first, a same-named frame in a later sibling's subtree wins over this frame's
// children.
CD3DXFrame* CD3DXObject::SearchName(LPD3DXFRAME pFrame, LPCSTR Name) {
    if (!pFrame || !Name) return nullptr;
    if (pFrame->Name && std::strcmp(pFrame->Name, Name) == 0) return static_cast<CD3DXFrame*>(pFrame);
    // The sibling's subtree comes before this frame's children.
    if (CD3DXFrame* found = SearchName(pFrame->pFrameSibling, Name)) return found;
    return SearchName(pFrame->pFrameFirstChild, Name);
}

void CD3DXObject::SearchFrameName(LPD3DXFRAME pFrame) {
    if (!pFrame) return;
    // One blocking message box per frame, in the same order SearchName visits them.
    MessageBoxA(nullptr, pFrame->Name ? pFrame->Name : "", "Frame", MB_OK);
    SearchFrameName(pFrame->pFrameSibling);
    SearchFrameName(pFrame->pFrameFirstChild);
}

// A copy: changing it does not move the model.
D3DXMATRIX CD3DXObject::GetMatrix() { return Matrix; }

HRESULT CD3DXObject::GenerateSkinnedMesh(CD3DXMesh* pCD3DXMesh) {
    if (!pCD3DXMesh->pSkinInfo) return S_OK;
    if (pCD3DXMesh->MeshData.pMesh) {
        pCD3DXMesh->MeshData.pMesh->Release();
        pCD3DXMesh->MeshData.pMesh = nullptr;
    }
    if (pCD3DXMesh->lpBoneBuffer) {
        pCD3DXMesh->lpBoneBuffer->Release();
        pCD3DXMesh->lpBoneBuffer = nullptr;
    }
    // The output mesh is a managed copy of the source in the same vertex layout, so
    // UpdateSkinnedMesh can write into it vertex for vertex.
    HRESULT hr = pCD3DXMesh->lpOriginalMesh->CloneMeshFVF(D3DXMESH_MANAGED, pCD3DXMesh->lpOriginalMesh->GetFVF(),
                                                          Device(), &pCD3DXMesh->MeshData.pMesh);
    if (FAILED(hr)) return hr;
    // The first call only asks for the range count. The +1 gives a mesh with no ranges a non-empty
    // array, and the second call fills the array.
    hr = pCD3DXMesh->MeshData.pMesh->GetAttributeTable(nullptr, &pCD3DXMesh->AttribTableSize);
    if (FAILED(hr)) return hr;
    delete[] pCD3DXMesh->pAttribTable;
    pCD3DXMesh->pAttribTable = new (std::nothrow) D3DXATTRIBUTERANGE[pCD3DXMesh->AttribTableSize + 1];
    if (!pCD3DXMesh->pAttribTable) return E_OUTOFMEMORY;
    hr = pCD3DXMesh->MeshData.pMesh->GetAttributeTable(pCD3DXMesh->pAttribTable, &pCD3DXMesh->AttribTableSize);
    if (FAILED(hr)) return hr;
    DWORD NumBones = pCD3DXMesh->pSkinInfo->GetNumBones();
    // The array is shared by every skinned container of the object and only ever grows, so it ends
    // sized for the container with the most bones.
    if (NumBones > BoneMatrixNum) {
        // The new array first, so the count never exceeds the array.
        D3DXMATRIXA16* bones = new (std::nothrow) D3DXMATRIXA16[NumBones];
        if (!bones) return E_OUTOFMEMORY;
        delete[] pBoneMatrix;
        pBoneMatrix = bones;
        BoneMatrixNum = NumBones;
    }
    return S_OK;
}

bool CD3DXObject::SetupBoneMatrixPointers(LPD3DXFRAME pD3DXFrame) {
    // The walk stops at the first failure, leaving later containers unlinked, which
    // RenderMeshContainer then declines to draw.
    for (; pD3DXFrame; pD3DXFrame = pD3DXFrame->pFrameSibling) {
        for (LPD3DXMESHCONTAINER c = pD3DXFrame->pMeshContainer; c; c = c->pNextMeshContainer)
            if (!SetupBoneMatrixPointersOnMesh(c)) return false;
        if (!SetupBoneMatrixPointers(pD3DXFrame->pFrameFirstChild)) return false;
    }
    return true;
}

bool CD3DXObject::SetupBoneMatrixPointersOnMesh(LPD3DXMESHCONTAINER pD3DXMeshContainer) {
    CD3DXMesh* pMesh = static_cast<CD3DXMesh*>(pD3DXMeshContainer);
    if (!pMesh->pSkinInfo) return true;
    DWORD NumBones = pMesh->pSkinInfo->GetNumBones();
    delete[] pMesh->ppFrameMatrix;
    // Zeroed, so a bone left unconnected by a failure is seen as such when drawing.
    pMesh->ppFrameMatrix = new (std::nothrow) D3DXMATRIX*[NumBones ? NumBones : 1]();
    if (!pMesh->ppFrameMatrix) return false;
    for (DWORD i = 0; i < NumBones; i++) {
        CD3DXFrame* frame = static_cast<CD3DXFrame*>(D3DXFrameFind(pFrameRoot, pMesh->pSkinInfo->GetBoneName(i)));
        if (!frame) return false;
        // Each slot points at the frame's own CombinedMatrix, so each Update refreshes every bone
        // without relinking. The pointers stay valid while the hierarchy is held.
        pMesh->ppFrameMatrix[i] = &frame->CombinedMatrix;
    }
    return true;
}
