// The hierarchy loader's side of the allocator protocol, set numbering, key types, without a device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "compat/d3dx/d3dx9anim.h"
#include "compat/testing/capture.h"
#include "xfile/xfixture.h"

namespace {

// Counts what it builds and destroys; can be told to refuse the n-th container.
class CountingAllocator : public ID3DXAllocateHierarchy {
public:
    int frames = 0, containers = 0, framesFreed = 0, containersFreed = 0;
    int refuseContainer = -1;  // 0-based index of the container to refuse
    std::string lastSkinBone;

    HRESULT CreateFrame(LPCSTR Name, LPD3DXFRAME* pp) override {
        D3DXFRAME* f = new D3DXFRAME();
        f->Name = Name ? strdup(Name) : nullptr;
        std::memset(&f->TransformationMatrix, 0x7f, sizeof f->TransformationMatrix);  // the loader must set it
        f->pFrameSibling = reinterpret_cast<D3DXFRAME*>(1);                               // and the links
        ++frames;
        *pp = f;
        return S_OK;
    }
    HRESULT CreateMeshContainer(LPCSTR Name, const D3DXMESHDATA* data, const D3DXMATERIAL*, const D3DXEFFECTINSTANCE*,
                                DWORD, const DWORD* adjacency, LPD3DXSKININFO skin, LPD3DXMESHCONTAINER* pp) override {
        *pp = nullptr;
        if (containers == refuseContainer) return E_OUTOFMEMORY;
        EXPECT_NE(adjacency, nullptr);
        D3DXMESHCONTAINER* c = new D3DXMESHCONTAINER();
        c->Name = Name ? strdup(Name) : nullptr;
        c->MeshData = *data;
        data->pMesh->AddRef();
        c->pSkinInfo = skin;
        if (skin) {
            skin->AddRef();
            if (skin->GetNumBones()) lastSkinBone = skin->GetBoneName(skin->GetNumBones() - 1);
        }
        ++containers;
        *pp = c;
        return S_OK;
    }
    HRESULT DestroyFrame(LPD3DXFRAME f) override {
        free(f->Name);
        delete f;
        ++framesFreed;
        return S_OK;
    }
    HRESULT DestroyMeshContainer(LPD3DXMESHCONTAINER c) override {
        free(c->Name);
        c->MeshData.pMesh->Release();
        if (c->pSkinInfo) c->pSkinInfo->Release();
        delete c;
        ++containersFreed;
        return S_OK;
    }
};

const char* kThreeSets = R"(xof 0303txt 0032
Frame Top {
 Frame Arm {
  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,3,0,1;; }
  Mesh Stick { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;;
   XSkinMeshHeader { 1; 1; 1; }
   VertexDuplicationIndices { 3; 3; 0, 1, 2; }
   SkinWeights { "Arm"; 3; 0,1,2; 1,1,1; 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,-3,0,1;; } }
 }
 Mesh Second { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;; }
}
Mesh Loose { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;; }
AnimationSet A { Animation { { Arm } AnimationOptions { 1; 0; }
 AnimationKey { 4; 2;
  0; 16; 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;;,
  4800; 16; 2,0,0,0, 0,2,0,0, 0,0,2,0, 10,0,0,1;;; } } }
AnimationSet B { }
AnimationSet C { Animation { { Arm } AnimationKey { 1; 1; 9600; 3; 3,3,3;;; } } }
)";

TEST(Hierarchy, BuildsFramesContainersAndNumbersSetsFromTheLast) {
    TempDir dir;
    std::string path = dir.Write("h.x", kThreeSets);
    CountingAllocator alloc;
    LPD3DXFRAME root = nullptr;
    LPD3DXANIMATIONCONTROLLER c = nullptr;
    ASSERT_EQ(D3DXLoadMeshHierarchyFromXA(path.c_str(), D3DXMESH_MANAGED, nullptr, &alloc, nullptr, &root, &c), D3D_OK);
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->Name, "Top");
    EXPECT_EQ(root->TransformationMatrix._11, 1.0f);  // identity without a FrameTransformMatrix
    // The top-level mesh sits in a nameless frame beside the root.
    ASSERT_NE(root->pFrameSibling, nullptr);
    EXPECT_EQ(root->pFrameSibling->Name, nullptr);
    ASSERT_NE(root->pFrameSibling->pMeshContainer, nullptr);
    EXPECT_STREQ(root->pFrameSibling->pMeshContainer->Name, "Loose");
    EXPECT_EQ(root->pFrameSibling->pFrameSibling, nullptr);
    EXPECT_STREQ(root->pMeshContainer->Name, "Second");
    LPD3DXFRAME arm = D3DXFrameFind(root, "Arm");
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(arm, root->pFrameFirstChild);
    EXPECT_EQ(arm->pFrameSibling, nullptr);
    EXPECT_FLOAT_EQ(arm->TransformationMatrix._42, 3.0f);
    EXPECT_EQ(D3DXFrameFind(root, "Nobody"), nullptr);
    ASSERT_NE(arm->pMeshContainer, nullptr);
    ASSERT_NE(arm->pMeshContainer->pSkinInfo, nullptr);
    EXPECT_EQ(alloc.lastSkinBone, "Arm");
    EXPECT_FLOAT_EQ(arm->pMeshContainer->pSkinInfo->GetBoneOffsetMatrix(0)->_42, -3.0f);
    DWORD table = 0;
    arm->pMeshContainer->MeshData.pMesh->GetAttributeTable(nullptr, &table);
    EXPECT_EQ(table, 1u);

    // Sets: C (last) is 0, B is 1, A is 2; no AnimTicksPerSecond means 4800 ticks a second.
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->GetNumAnimationSets(), 3u);
    const char* names[3] = {"C", "B", "A"};
    double periods[3] = {2.0, 0.0, 1.0};
    for (UINT i = 0; i < 3; ++i) {
        LPD3DXANIMATIONSET s = nullptr;
        ASSERT_EQ(c->GetAnimationSet(i, &s), D3D_OK);
        EXPECT_STREQ(s->GetName(), names[i]);
        EXPECT_DOUBLE_EQ(s->GetPeriod(), periods[i]);
        s->Release();
    }
    LPD3DXANIMATIONSET none = reinterpret_cast<LPD3DXANIMATIONSET>(1);
    EXPECT_NE(c->GetAnimationSet(3, &none), D3D_OK);
    EXPECT_EQ(none, nullptr);
    EXPECT_NE(c->GetTrackAnimationSet(1, &none), D3D_OK);  // the loader's second track is empty
    EXPECT_EQ(none, nullptr);

    // Matrix keys blend as scale, rotation and translation: half way, scale 1.5 and x 5.
    LPD3DXANIMATIONSET a = nullptr;
    c->GetAnimationSet(2, &a);
    c->SetTrackAnimationSet(0, a);
    a->Release();
    c->AdvanceTime(0.5, nullptr);
    EXPECT_NEAR(arm->TransformationMatrix._11, 1.5f, 1e-5f);
    EXPECT_NEAR(arm->TransformationMatrix._33, 1.5f, 1e-5f);
    EXPECT_NEAR(arm->TransformationMatrix._41, 5.0f, 1e-5f);
    // Set C has only a scale key: the frame keeps its translation, takes the scale.
    LPD3DXANIMATIONSET cs = nullptr;
    c->GetAnimationSet(0, &cs);
    c->SetTrackAnimationSet(0, cs);
    cs->Release();
    c->AdvanceTime(0.0, nullptr);
    EXPECT_NEAR(arm->TransformationMatrix._22, 3.0f, 1e-5f);
    EXPECT_NEAR(arm->TransformationMatrix._41, 5.0f, 1e-5f);
    // A disabled track neither advances nor poses.
    c->SetTrackEnable(0, FALSE);
    D3DXTRACK_DESC before{};
    c->GetTrackDesc(0, &before);
    c->AdvanceTime(1.0, nullptr);
    D3DXTRACK_DESC after{};
    c->GetTrackDesc(0, &after);
    EXPECT_EQ(after.Position, before.Position);
    c->Release();

    ASSERT_EQ(D3DXFrameDestroy(root, &alloc), D3D_OK);
    EXPECT_EQ(alloc.framesFreed, alloc.frames);
    EXPECT_EQ(alloc.containersFreed, alloc.containers);
    EXPECT_EQ(alloc.frames, 3);
    EXPECT_EQ(alloc.containers, 3);
}

// Meshes, skin information, animation sets and controllers count among the live objects until their
// last reference goes, so a reference the game forgets shows in the count.
TEST(Hierarchy, LoadedObjectsCountAsLiveUntilTheirLastRelease) {
    TempDir dir;
    std::string path = dir.Write("h.x", kThreeSets);
    const int before = TestLiveD3DObjects();
    CountingAllocator alloc;
    LPD3DXFRAME root = nullptr;
    LPD3DXANIMATIONCONTROLLER c = nullptr;
    ASSERT_EQ(D3DXLoadMeshHierarchyFromXA(path.c_str(), D3DXMESH_MANAGED, nullptr, &alloc, nullptr, &root, &c), D3D_OK);
    const int loaded = TestLiveD3DObjects();
    // At least three meshes, one skin, three sets and the controller.
    EXPECT_GE(loaded - before, 8);

    // A set kept past its controller stays alive; the controller and the other sets go with it.
    LPD3DXANIMATIONSET kept = nullptr;
    ASSERT_EQ(c->GetAnimationSet(0, &kept), D3D_OK);
    EXPECT_EQ(TestLiveD3DObjects(), loaded);  // a new reference, not a new object
    EXPECT_EQ(c->Release(), 0u);
    const int withoutController = TestLiveD3DObjects();
    EXPECT_LT(withoutController, loaded - 2);  // the controller and sets B and A
    EXPECT_STREQ(kept->GetName(), "C");
    EXPECT_EQ(kept->Release(), 0u);
    EXPECT_EQ(TestLiveD3DObjects(), withoutController - 1);

    // A mesh held past the hierarchy's destruction is one object still alive.
    LPD3DXMESH mesh = root->pMeshContainer->MeshData.pMesh;
    mesh->AddRef();
    ASSERT_EQ(D3DXFrameDestroy(root, &alloc), D3D_OK);
    EXPECT_EQ(TestLiveD3DObjects(), before + 1);
    EXPECT_EQ(mesh->Release(), 0u);
    EXPECT_EQ(TestLiveD3DObjects(), before);
}

TEST(Hierarchy, AFailureHalfWayHandsBackEverythingBuilt) {
    TempDir dir;
    std::string path = dir.Write("h.x", kThreeSets);
    const int before = TestLiveD3DObjects();
    for (int refuse = 0; refuse < 3; ++refuse) {
        CountingAllocator alloc;
        alloc.refuseContainer = refuse;
        LPD3DXFRAME root = reinterpret_cast<LPD3DXFRAME>(1);
        LPD3DXANIMATIONCONTROLLER c = reinterpret_cast<LPD3DXANIMATIONCONTROLLER>(1);
        EXPECT_EQ(D3DXLoadMeshHierarchyFromXA(path.c_str(), 0, nullptr, &alloc, nullptr, &root, &c), E_OUTOFMEMORY);
        EXPECT_EQ(root, nullptr);
        EXPECT_EQ(c, nullptr);
        EXPECT_EQ(alloc.framesFreed, alloc.frames) << refuse;
        EXPECT_EQ(alloc.containersFreed, alloc.containers) << refuse;
        EXPECT_EQ(TestLiveD3DObjects(), before) << refuse;  // no mesh, skin or set left behind
    }
    // A file without frames or meshes, and one that does not parse.
    CountingAllocator alloc;
    LPD3DXFRAME root = nullptr;
    EXPECT_NE(D3DXLoadMeshHierarchyFromXA(dir.Write("e.x", "xof 0303txt 0032\nHeader { 1; 0; 1; }\n").c_str(), 0,
                                          nullptr, &alloc, nullptr, &root, nullptr),
              D3D_OK);
    EXPECT_NE(D3DXLoadMeshHierarchyFromXA(dir.Write("f.x", "xof 0303txt 0032\nFrame { Frame {").c_str(), 0, nullptr,
                                          &alloc, nullptr, &root, nullptr),
              D3D_OK);
    EXPECT_EQ(alloc.frames, 0);
    EXPECT_EQ(D3DXFrameDestroy(nullptr, &alloc), D3D_OK);
}

}  // namespace
