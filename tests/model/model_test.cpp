// The skinned model: loading through the allocator, animation tracks, poses, skinning, failures, drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "d3d/device_fixture.h"
#include "compat/d3dx/d3dx9anim.h"
#include "platform/mesh.h"
#include "platform/model.h"
#include "xfile/xfixture.h"

namespace {

// Two bones: Bone0 at the root, Bone1 one unit above it. Vertices 0 and 1 follow Bone0, vertex 2
// Bone1, vertex 3 half each. Set "Second" (last in the file, so set 0) slides Bone0 along +x by
// 4 units over 2 s; set "First" (set 1) turns Bone1 by 90 degrees about z over 1 s.
std::string SkinFile(const std::string& bone1Name = "Bone1", const std::string& extraWeights = "",
                     const std::string& animations = "") {
    return R"(xof 0303txt 0032
AnimTicksPerSecond { 100; }
Material Red { 1.0;0.0;0.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }
Frame Root {
 FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }
 Mesh Body {
  4; 0;0;0;, 1;0;0;, 0;2;0;, 1;1;0;;
  2; 3;0,2,1;, 3;1,2,3;;
  MeshNormals { 1; 0;0;-1;; 2; 3;0,0,0;, 3;0,0,0;; }
  MeshMaterialList { 1; 2; 0, 0;; { Red } }
  XSkinMeshHeader { 2; 4; 2; }
  SkinWeights { "Bone0"; 3; 0, 1, 3; 1.0, 1.0, 0.5;
   1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }
  SkinWeights { ")" + bone1Name + R"("; 2; 2, 3; 1.0, 0.5;
   1,0,0,0, 0,1,0,0, 0,0,1,0, 0,-1,0,1;; }
)" + extraWeights + R"(
 }
 Frame Bone0 {
  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }
  Frame Bone1 {
   FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,1,0,1;; }
  }
 }
}
AnimationSet First {
 Animation { { Bone1 }
  AnimationKey { 0; 2; 0; 4; 1.0,0.0,0.0,0.0;;, 100; 4; 0.7071068,0.0,0.0,0.7071068;;; }
  AnimationKey { 2; 2; 0; 3; 0.0,1.0,0.0;;, 100; 3; 0.0,1.0,0.0;;; }
 }
}
AnimationSet Second {
 Animation { { Bone0 }
  AnimationKey { 2; 2; 0; 3; 0.0,0.0,0.0;;, 200; 3; 4.0,0.0,0.0;;; }
 }
)" + animations + R"(
}
)";
}

class ModelTest : public DeviceTest {
protected:
    TempDir dir;
    CD3DXObject* model = nullptr;

    void TearDown() override {
        if (model) {
            model->Release();
            delete model;
            model = nullptr;
        }
        DeviceTest::TearDown();
    }
    bool LoadText(const std::string& text) {
        model = new CD3DXObject();
        std::string path = dir.Write("skin.x", text);
        return model->Load(path.c_str());
    }
    void Place() {
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        model->UpdateFrameMatrices(model->pFrameRoot, &identity);
    }
    D3DXVECTOR3 FramePos(const char* frame) {
        CD3DXFrame* f = model->SearchName(model->pFrameRoot, frame);
        EXPECT_NE(f, nullptr) << frame;
        if (!f) return D3DXVECTOR3(0, 0, 0);
        return D3DXVECTOR3(f->CombinedMatrix._41, f->CombinedMatrix._42, f->CombinedMatrix._43);
    }
    D3DXTRACK_DESC Desc(UINT track) {
        D3DXTRACK_DESC d{};
        EXPECT_EQ(model->lpAnimController->GetTrackDesc(track, &d), D3D_OK);
        return d;
    }
    CD3DXMesh* Body() { return static_cast<CD3DXMesh*>(model->pFrameRoot->pMeshContainer); }
};

TEST_F(ModelTest, LoadPutsEverySetOnATrackOfItsOwn) {
    ASSERT_TRUE(LoadText(SkinFile()));
    ASSERT_NE(model->pFrameRoot, nullptr);
    ASSERT_NE(model->lpAnimController, nullptr);
    ID3DXAnimationController* c = model->lpAnimController;
    ASSERT_EQ(c->GetNumAnimationSets(), 2u);
    EXPECT_EQ(c->GetMaxNumTracks(), 2u);
    // The last set of the file is set 0.
    LPD3DXANIMATIONSET set = nullptr;
    ASSERT_EQ(c->GetTrackAnimationSet(0, &set), D3D_OK);
    EXPECT_STREQ(set->GetName(), "Second");
    EXPECT_DOUBLE_EQ(set->GetPeriod(), 2.0);
    set->Release();
    ASSERT_EQ(c->GetTrackAnimationSet(1, &set), D3D_OK);
    EXPECT_STREQ(set->GetName(), "First");
    EXPECT_DOUBLE_EQ(set->GetPeriod(), 1.0);
    set->Release();
    EXPECT_TRUE(Desc(0).Enable);
    D3DXTRACK_DESC d1 = Desc(1);
    EXPECT_FALSE(d1.Enable);
    EXPECT_EQ(d1.Priority, D3DXPRIORITY_LOW);
    EXPECT_FLOAT_EQ(d1.Weight, 1.0f);
    EXPECT_FLOAT_EQ(d1.Speed, 1.0f);
    EXPECT_EQ(d1.Position, 0.0);
    // Tracks the controller does not have are refused; the model's wrapper says false.
    EXPECT_FALSE(model->SetTrackEnable(2, TRUE));
    EXPECT_TRUE(model->SetTrackSpeed(1, 1.0f));
    EXPECT_TRUE(model->SetTrackWeight(1, 1.0f));

    // Containers: the skinned body with its bone offsets, its source mesh and attribute table.
    CD3DXMesh* body = Body();
    ASSERT_NE(body, nullptr);
    EXPECT_STREQ(body->Name, "Body");
    ASSERT_NE(body->pSkinInfo, nullptr);
    EXPECT_EQ(body->pSkinInfo->GetNumBones(), 2u);
    EXPECT_FLOAT_EQ(body->pBoneOffset[1]._42, -1.0f);
    ASSERT_NE(body->lpOriginalMesh, nullptr);
    EXPECT_NE(body->lpOriginalMesh, body->MeshData.pMesh);
    EXPECT_EQ(body->AttribTableSize, 1u);
    EXPECT_EQ(body->NumMaterials, 1u);
    EXPECT_EQ(body->pMaterials[0].pTextureFilename, nullptr);
    EXPECT_FLOAT_EQ(body->pMaterials[0].MatD3D.Diffuse.r, 1.0f);
    EXPECT_FLOAT_EQ(body->pMaterials[0].MatD3D.Ambient.r, 0.0f);  // kept as the file gives it
    EXPECT_EQ(model->BoneMatrixNum, 2u);
    EXPECT_EQ(body->ppFrameMatrix[1], &model->SearchName(model->pFrameRoot, "Bone1")->CombinedMatrix);
}

TEST_F(ModelTest, PoseFollowsTheEnabledTrackAndLoops) {
    ASSERT_TRUE(LoadText(SkinFile()));
    model->Update(0.5f);  // the first call advances by the whole clock
    Place();
    D3DXVECTOR3 b0 = FramePos("Bone0"), b1 = FramePos("Bone1");
    EXPECT_NEAR(b0.x, 1.0f, 1e-5f);
    EXPECT_NEAR(b1.x, 1.0f, 1e-5f);
    EXPECT_NEAR(b1.y, 1.0f, 1e-5f);
    EXPECT_DOUBLE_EQ(Desc(0).Position, 0.5);
    // Past the period the pose wraps, the position does not.
    model->Update(2.5f);
    Place();
    EXPECT_NEAR(FramePos("Bone0").x, 1.0f, 1e-5f);
    EXPECT_DOUBLE_EQ(Desc(0).Position, 2.5);
    // A clock that stands still freezes the animation.
    model->Update(2.5f);
    EXPECT_DOUBLE_EQ(Desc(0).Position, 2.5);

    // Switching to motion 1: only its track plays; Bone0 keeps the matrix it last had.
    model->MySetMotion(model, 1, 10);
    EXPECT_FALSE(Desc(0).Enable);
    EXPECT_TRUE(Desc(1).Enable);
    model->Update(3.0f);
    Place();
    EXPECT_DOUBLE_EQ(Desc(0).Position, 2.5);
    EXPECT_DOUBLE_EQ(Desc(1).Position, 0.5);
    CD3DXFrame* bone1 = model->SearchName(model->pFrameRoot, "Bone1");
    // Half way through: 45 degrees about z, hand-computed as RotationZ(45) x Translation(0, 1, 0) x Bone0.
    D3DXMATRIX want, rot, move, parent;
    D3DXMatrixRotationZ(&rot, D3DX_PI / 4.0f);
    D3DXMatrixTranslation(&move, 0.0f, 1.0f, 0.0f);
    D3DXMatrixTranslation(&parent, 1.0f, 0.0f, 0.0f);
    want = rot * move * parent;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(bone1->CombinedMatrix.m[i][j], want.m[i][j], 1e-5f) << i << j;
}

TEST_F(ModelTest, AVertexWeightedBetweenTwoBonesLandsBetweenThem) {
    ASSERT_TRUE(LoadText(SkinFile()));
    model->MySetMotion(model, 1, 2);
    model->Update(0.5f);
    Place();
    CD3DXMesh* body = Body();
    D3DXMATRIX bones[2];
    for (int i = 0; i < 2; ++i) D3DXMatrixMultiply(&bones[i], &body->pBoneOffset[i], body->ppFrameMatrix[i]);
    void* src = nullptr;
    void* dst = nullptr;
    ASSERT_EQ(body->lpOriginalMesh->LockVertexBuffer(D3DLOCK_READONLY, &src), D3D_OK);
    ASSERT_EQ(body->MeshData.pMesh->LockVertexBuffer(0, &dst), D3D_OK);
    ASSERT_EQ(body->pSkinInfo->UpdateSkinnedMesh(bones, nullptr, src, dst), D3D_OK);
    struct V {
        float x, y, z, nx, ny, nz;
    };
    V out[4];
    std::memcpy(out, dst, sizeof out);
    body->MeshData.pMesh->UnlockVertexBuffer();
    body->lpOriginalMesh->UnlockVertexBuffer();
    const float c = std::cos(D3DX_PI / 4.0f), s = std::sin(D3DX_PI / 4.0f);
    // Vertex 2 turns about Bone1's origin (0, 1): (0, 1) above it goes to (-s, 1 + c).
    EXPECT_NEAR(out[2].x, -s, 1e-5f);
    EXPECT_NEAR(out[2].y, 1.0f + c, 1e-5f);
    // Vertex 3 (1, 1): half unmoved, half turned to (c, 1 + s).
    EXPECT_NEAR(out[3].x, (1.0f + c) / 2.0f, 1e-5f);
    EXPECT_NEAR(out[3].y, (1.0f + 1.0f + s) / 2.0f, 1e-5f);
    EXPECT_NEAR(out[0].x, 0.0f, 1e-6f);
    EXPECT_NEAR(out[0].nz, -1.0f, 1e-6f);
}

TEST_F(ModelTest, OneShotPositionCrossesItsThresholdsAndRestarts) {
    ASSERT_TRUE(LoadText(SkinFile()));
    model->MySetMotion(model, 1, 10);
    // The clock advances 0.02 a frame in single precision, as the match does.
    float clock = 0.0f;
    int at35 = 0, at90 = 0;
    float expectClock = 0.0f;
    int want35 = 0, want90 = 0;
    for (int frame = 1; frame <= 60; ++frame) {
        expectClock += 0.02f;
        if (!want35 && static_cast<double>(expectClock) > static_cast<double>(0.35f)) want35 = frame;
        if (!want90 && static_cast<double>(expectClock) > static_cast<double>(0.9f)) want90 = frame;
    }
    for (int frame = 1; frame <= 60 && !at90; ++frame) {
        clock += 0.02f;
        model->Update(clock);
        LPD3DXANIMATIONSET set = nullptr;
        ASSERT_EQ(model->lpAnimController->GetTrackAnimationSet(1, &set), D3D_OK);
        double ratio = Desc(1).Position / set->GetPeriod();
        set->Release();
        if (!at35 && ratio > 0.35f) at35 = frame;
        if (!at90 && ratio > 0.9f) at90 = frame;
    }
    EXPECT_EQ(at35, want35);
    EXPECT_EQ(at90, want90);
    EXPECT_EQ(at35, 18);
    EXPECT_GE(at90, 45);
    EXPECT_LE(at90, 46);
    // Restart the one-shot: it starts over from 0 and moves by the next frame's step.
    ASSERT_EQ(model->lpAnimController->SetTrackPosition(1, 0.0), D3D_OK);
    float before = clock;
    clock += 0.02f;
    model->Update(clock);
    EXPECT_DOUBLE_EQ(Desc(1).Position, static_cast<double>(clock) - static_cast<double>(before));
    // 0.5 then 0.52: the step is the difference of the two single-precision clocks.
    model->Update(0.5f);
    double p = Desc(1).Position;
    model->Update(0.52f);
    EXPECT_DOUBLE_EQ(Desc(1).Position - p, static_cast<double>(0.52f) - static_cast<double>(0.5f));
}

TEST_F(ModelTest, SearchNameFindsTheFirstInSiblingBeforeChildOrder) {
    const std::string text = R"(xof 0303txt 0032
Frame A { Frame Twin { Frame Deep { } } }
Frame B { }
Frame Twin { }
)";
    ASSERT_TRUE(LoadText(text));
    EXPECT_EQ(model->lpAnimController, nullptr);  // no animation in the file
    EXPECT_FALSE(model->SetTrackEnable(0, TRUE));
    CD3DXFrame* twin = model->SearchName(model->pFrameRoot, "Twin");
    ASSERT_NE(twin, nullptr);
    // The top-level Twin (a sibling of A) is met before A's child.
    EXPECT_EQ(twin->pFrameFirstChild, nullptr);
    EXPECT_EQ(model->SearchName(model->pFrameRoot, "Nobody"), nullptr);
    EXPECT_NE(model->SearchName(model->pFrameRoot, "Deep"), nullptr);
    model->Update(1.0f);  // without a controller only the frames are placed
    model->Render();
}

TEST_F(ModelTest, BadInputFailsCleanlyOrIsIgnored) {
    const std::string noAnimKeys = R"( Animation { { Bone0 } AnimationKey { 2; 0; } }
 Animation { { Nowhere } AnimationKey { 2; 1; 0; 3; 1.0,2.0,3.0;;; } }
 Animation { { Bone1 } AnimationKey { 2; 2; 100; 3; 0.0,1.0,0.0;;, 0; 3; 0.0,1.0,0.0;;; } }
 Animation { { Bone1 } AnimationKey { 0; 1; 0; 3; 1.0,0.0,0.0;;; } })";
    // A file that fails to load is named once on stderr as unread: it is damaged, a bone without its
    // frame included. One that loads names nothing.
    struct Case {
        const char* what;
        std::string text;
        bool loads;
    } cases[] = {
        {"a bone naming a missing frame", SkinFile("NoSuchBone"), false},
        {"a weight list longer than the vertices",
         SkinFile("Bone1", R"(SkinWeights { "Bone0"; 6; 0, 1, 2, 3, 4, 5; 1,1,1,1,1,1; 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; })"),
         true},
        {"empty, unknown-frame, out-of-order and malformed key lists", SkinFile("Bone1", "", noAnimKeys), true},
        {"a short skin weight list", SkinFile("Bone1", R"(SkinWeights { "Bone0"; 9; 0, 1; })"), false},
        {"a broken mesh after the first frame", SkinFile() + "Frame Late { Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,9;; } }",
         false},
        {"not a .x file", "hello", false},
        {"truncated", SkinFile().substr(0, 700), false},
    };
    for (const Case& c : cases) {
        model = new CD3DXObject();
        std::string path = dir.Write("bad.x", c.text);
        testing::internal::CaptureStderr();
        const bool loaded = model->Load(path.c_str());
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(loaded, c.loads) << c.what;
        EXPECT_EQ(err, c.loads ? "" : "Brickmoor: could not read " + path + "\n") << c.what;
        // Whatever was loaded can be animated, placed, drawn and released without harm.
        model->Update(0.3f);
        Place();
        model->Render();
        model->MySetMotion(model, 1, 10);
        model->Update(0.6f);
        model->Release();
        EXPECT_EQ(model->pFrameRoot, nullptr);
        EXPECT_EQ(model->lpAnimController, nullptr);
        EXPECT_EQ(model->pBoneMatrix, nullptr);
        EXPECT_EQ(model->BoneMatrixNum, 0u);
        delete model;
        model = nullptr;
    }
    // A key list out of time order still plays in time order.
    ASSERT_TRUE(LoadText(SkinFile("Bone1", "", noAnimKeys)));
    model->Update(0.5f);
    Place();
    EXPECT_NEAR(FramePos("Bone0").x, 1.0f, 1e-5f);
    EXPECT_NEAR(FramePos("Bone1").y, 1.0f, 1e-5f);
}

TEST_F(ModelTest, ContainerWithoutNormalsOrMaterialsGetsThem) {
    const std::string text = R"(xof 0303txt 0032
Frame F {
 Mesh Plain { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;; }
 Frame Bone { }
 Mesh Skinned { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;;
  SkinWeights { "Bone"; 3; 0,1,2; 1,1,1; 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; } }
}
)";
    ASSERT_TRUE(LoadText(text));
    CD3DXMesh* plain = static_cast<CD3DXMesh*>(model->pFrameRoot->pMeshContainer);
    ASSERT_NE(plain, nullptr);
    CD3DXMesh* skinned = static_cast<CD3DXMesh*>(plain->pNextMeshContainer);
    ASSERT_NE(skinned, nullptr);
    for (CD3DXMesh* m : {plain, skinned}) {
        EXPECT_TRUE(m->MeshData.pMesh->GetFVF() & D3DFVF_NORMAL);
        EXPECT_EQ(m->NumMaterials, 1u);
        EXPECT_FLOAT_EQ(m->pMaterials[0].MatD3D.Diffuse.g, 0.5f);
        EXPECT_FLOAT_EQ(m->pMaterials[0].MatD3D.Diffuse.a, 0.0f);
        EXPECT_FLOAT_EQ(m->pMaterials[0].MatD3D.Specular.b, 0.5f);
        EXPECT_EQ(m->lpText[0], nullptr);
    }
    EXPECT_EQ(plain->pSkinInfo, nullptr);
    EXPECT_EQ(plain->lpOriginalMesh, nullptr);
    EXPECT_EQ(plain->pAttribTable, nullptr);
    EXPECT_EQ(plain->pBoneOffset, nullptr);
    // The skinning pass reads the normal-bearing source in its own layout.
    EXPECT_EQ(skinned->pSkinInfo->GetFVF(), skinned->lpOriginalMesh->GetFVF());
    BYTE* vb = nullptr;
    plain->MeshData.pMesh->LockVertexBuffer(0, reinterpret_cast<void**>(&vb));
    float n[3];
    std::memcpy(n, vb + 12, 12);
    plain->MeshData.pMesh->UnlockVertexBuffer();
    EXPECT_NEAR(std::fabs(n[2]), 1.0f, 1e-6f);
    model->Update(0.0f);
    Place();
    model->Render();
}

// A picture the model's material names that cannot be read: the model loads and draws without it,
// as before, and the picture is named once on stderr as the file gives its name. A material naming no
// file names nothing.
TEST_F(ModelTest, AnUnreadPictureIsNamedAndTheModelLoadsWithoutIt) {
    struct Case {
        std::string picture;
        const char* line;  // "read", or null for no line
    } cases[] = {
        {"Data/Texture/no_such_picture.bmp", "read"},
        {dir.path(), "read"},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        std::string text = SkinFile();
        const std::string material = "0.0;0.0;0.0;; }";
        const size_t at = text.find(material);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, material.size(), "0.0;0.0;0.0;; TextureFilename { \"" + c.picture + "\"; } }");
        testing::internal::CaptureStderr();
        const bool loaded = LoadText(text);
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(loaded) << c.picture;
        ASSERT_NE(Body(), nullptr);
        EXPECT_EQ(Body()->lpText[0], nullptr) << c.picture;
        EXPECT_EQ(err, c.line ? "Brickmoor: could not " + std::string(c.line) + " " + c.picture + "\n" : "")
            << c.picture;
        model->Release();
        delete model;
        model = nullptr;
    }
}

// A picture read whole that the device refuses (a size beyond what it makes, or no device at all) is
// named as unusable; one that cannot be read as unread, whatever size is asked for.
TEST_F(ModelTest, APictureTheDeviceRefusesIsNamedAsUnusable) {
    const std::string picture = dir.Write("small.bmp", Bmp24(2, 2, std::vector<uint32_t>(4, 0xFF808080u)));
    const std::string missing = dir.path() + "/no_such_picture.bmp";
    struct Case {
        std::string path;
        int32_t size;  // asked of LoadText, 0 for the picture's own
        bool device;
        const char* line;  // "read", "use", or null for no line
    } cases[] = {
        {picture, 0, true, nullptr},
        {picture, 8192, true, "use"},
        {picture, 0, false, "use"},
        {missing, 8192, true, "read"},
    };
    for (const Case& c : cases) {
        IDirect3DDevice9* device = holder.lpD3DDevice;
        if (!c.device) holder.lpD3DDevice = nullptr;
        LPDIRECT3DTEXTURE9 tex = nullptr;
        testing::internal::CaptureStderr();
        ::LoadText(&tex, c.path.c_str(), c.size, c.size, 0);
        const std::string err = testing::internal::GetCapturedStderr();
        holder.lpD3DDevice = device;
        EXPECT_EQ(tex != nullptr, c.line == nullptr) << c.path << " " << c.size;
        if (tex) tex->Release();
        EXPECT_EQ(err, c.line ? "Brickmoor: could not " + std::string(c.line) + " " + c.path + "\n" : "")
            << c.path << " " << c.size;
    }
}

// A model file that cannot be read (missing, a folder) is named as unread; one read whole whose meshes
// the device cannot take (there is none) as unusable. Each failed load writes exactly one line.
TEST_F(ModelTest, AModelItCannotUseIsNamedOnce) {
    const std::string good = dir.Write("good.x", SkinFile());
    struct Case {
        std::string path;
        bool device;
        const char* line;
    } cases[] = {
        {dir.path() + "/no_such_model.x", true, "read"},
        {dir.path(), true, "read"},
        {good, false, "use"},
    };
    for (const Case& c : cases) {
        model = new CD3DXObject();
        IDirect3DDevice9* device = holder.lpD3DDevice;
        if (!c.device) holder.lpD3DDevice = nullptr;
        testing::internal::CaptureStderr();
        const bool loaded = model->Load(c.path.c_str());
        const std::string err = testing::internal::GetCapturedStderr();
        holder.lpD3DDevice = device;
        EXPECT_FALSE(loaded) << c.path;
        EXPECT_EQ(err, "Brickmoor: could not " + std::string(c.line) + " " + c.path + "\n") << c.path;
        model->Release();
        delete model;
        model = nullptr;
    }
    // The same file with the device there loads and names nothing.
    model = new CD3DXObject();
    testing::internal::CaptureStderr();
    const bool loaded = model->Load(good.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(loaded);
}

TEST_F(ModelTest, DrawsThePosedModelLit) {
    ASSERT_TRUE(LoadText(SkinFile()));
    D3DXVECTOR3 eye(0.5f, 1.0f, -5.0f), at(0.5f, 1.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
    D3DXMATRIX view, proj;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&proj, 1.0471976f, 4.0f / 3.0f, 1.0f, 1000.0f);
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = D3DCOLORVALUE{1, 1, 1, 0};
    light.Direction = D3DVECTOR{0, 0, 1};
    light.Range = 1000.0f;
    SetViewport(0, 0, 1024, 768);
    dev->SetLight(0, &light);
    dev->LightEnable(0, TRUE);
    dev->SetTransform(D3DTS_VIEW, &view);
    dev->SetTransform(D3DTS_PROJECTION, &proj);
    auto screen = [&](float x, float y) {
        D3DXVECTOR3 p(x, y, 0.0f), v, c;
        D3DXVec3TransformCoord(&v, &p, &view);
        D3DXVec3TransformCoord(&c, &v, &proj);
        return std::make_pair(static_cast<int>((c.x + 1.0f) * 512.0f), static_cast<int>((1.0f - c.y) * 384.0f));
    };
    // Motion 0 at 0.5 s has slid the whole body one unit along +x.
    model->Update(0.5f);
    Place();
    ASSERT_EQ(dev->BeginScene(), D3D_OK);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0, 0, 255), 1.0f, 0);
    model->Render();
    dev->EndScene();
    Capture();
    auto moved = screen(1.25f, 0.5f);
    auto left = screen(0.25f, 0.5f);
    EXPECT_TRUE(Near(At(moved.first, moved.second), Rgb{255, 0, 0}, 8)) << Hex(At(moved.first, moved.second));
    EXPECT_TRUE(Near(At(left.first, left.second), Rgb{0, 0, 255}, 8)) << Hex(At(left.first, left.second));
    DWORD lighting = 0;
    dev->GetRenderState(D3DRS_LIGHTING, &lighting);
    EXPECT_EQ(lighting, DWORD(TRUE));
}

TEST_F(ModelTest, TwoSkinnedContainersInOneFrameDrawEachWithItsOwnBones) {
    const std::string text = R"(xof 0303txt 0032
Frame Root {
 Mesh A { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;;
  MeshNormals { 1; 0;0;-1;; 1; 3;0,0,0;; }
  SkinWeights { "Left"; 3; 0,1,2; 1,1,1; 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; } }
 Mesh B { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;;
  MeshNormals { 1; 0;0;-1;; 1; 3;0,0,0;; }
  SkinWeights { "Right"; 3; 0,1,2; 1,1,1; 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; }
  SkinWeights { "Left"; 1; 0; 0.0; 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; } }
 Frame Left { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, -2,0,0,1;; } }
 Frame Right { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 2,0,0,1;; } }
}
)";
    ASSERT_TRUE(LoadText(text));
    CD3DXMesh* a = Body();
    ASSERT_NE(a, nullptr);
    CD3DXMesh* b = static_cast<CD3DXMesh*>(a->pNextMeshContainer);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(model->BoneMatrixNum, 2u);  // the largest bone count of the containers
    EXPECT_EQ(a->ppFrameMatrix[0], &model->SearchName(model->pFrameRoot, "Left")->CombinedMatrix);
    EXPECT_EQ(b->ppFrameMatrix[0], &model->SearchName(model->pFrameRoot, "Right")->CombinedMatrix);
    model->Update(0.0f);
    Place();
    TestResetDrawCallCount();
    ASSERT_EQ(dev->BeginScene(), D3D_OK);
    model->Render();
    dev->EndScene();
    EXPECT_EQ(TestDrawCallCount(), 2u);
    // Each container was skinned with its own bones: A moved left, B moved right.
    float pa[3], pb[3];
    void* v = nullptr;
    a->MeshData.pMesh->LockVertexBuffer(D3DLOCK_READONLY, &v);
    std::memcpy(pa, v, 12);
    a->MeshData.pMesh->UnlockVertexBuffer();
    b->MeshData.pMesh->LockVertexBuffer(D3DLOCK_READONLY, &v);
    std::memcpy(pb, v, 12);
    b->MeshData.pMesh->UnlockVertexBuffer();
    EXPECT_FLOAT_EQ(pa[0], -2.0f);
    EXPECT_FLOAT_EQ(pb[0], 2.0f);
}

TEST_F(ModelTest, TheGameCharactersLoadWithTenMotions) {
    for (const char* file : {".\\Data\\Xfile\\Chara0Skin0.003_070222.x", ".\\Data\\Xfile\\Chara1Skin0.003_070222.x"}) {
        model = new CD3DXObject();
        ASSERT_TRUE(model->Load(file)) << file;
        ID3DXAnimationController* c = model->lpAnimController;
        ASSERT_NE(c, nullptr);
        ASSERT_EQ(c->GetNumAnimationSets(), 10u);
        ASSERT_EQ(c->GetMaxNumTracks(), 10u);
        for (UINT i = 0; i < 10; ++i) {
            LPD3DXANIMATIONSET onTrack = nullptr, numbered = nullptr;
            ASSERT_EQ(c->GetTrackAnimationSet(i, &onTrack), D3D_OK);
            ASSERT_EQ(c->GetAnimationSet(i, &numbered), D3D_OK);
            EXPECT_EQ(onTrack, numbered) << i;
            EXPECT_GT(onTrack->GetPeriod(), 0.0) << i;
            onTrack->Release();
            numbered->Release();
            EXPECT_EQ(Desc(i).Enable != FALSE, i == 0) << i;
        }
        model->MySetMotion(model, 6, 10);
        for (UINT i = 0; i < 10; ++i) EXPECT_EQ(Desc(i).Enable != FALSE, i == 6) << i;
        model->Update(0.5f);
        Place();
        TestResetDrawCallCount();
        ASSERT_EQ(dev->BeginScene(), D3D_OK);
        model->Render();
        dev->EndScene();
        EXPECT_GT(TestDrawCallCount(), 0u);
        model->Release();
        delete model;
        model = nullptr;
    }
}

}  // namespace
