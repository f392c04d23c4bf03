// Every generated file loads through the game's own loaders, and the loaded data have the sizes
// the rules rely on: part and character sphere radii, the base top, one ground surface under the
// whole field, pictures of the exact size with their colour keys, sound buffers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "compat/testing/testing.h"
#include "match/match.h"
#include "platform/directx9.h"
#include "platform/mesh.h"
#include "platform/model.h"
#include "platform/sound.h"
#include "tools/playscript/holder_scope.h"

namespace {

// These are the mesh files that the first test loads from the Xfile folder; several of them are
// also loaded by name in the tests further down.
const char* const kMeshes[] = {
    "chara1.x", "chara2.x", "chara3.x", "Base1p.x", "Base2p.x", "Win.x", "Lose.x", "doom.x",
    "GroundAround.x", "Ahiru.x", "Field2.x", "Field3.x", "Ground2.x", "Field5.x", "BOX_YELLOEW_BIG.x",
    "SIKAKUSUI_GREEN_BIG.x", "SANKAKUCHU_BLUE_BIG.x", "BOX_RED.x", "SANKAKUCHU_RED.x", "SIKAKUSUI_RED.x",
    "BOX_YELLOW_FRAME_BIG.x", "SIKAKUSUI_GREEN_FRAME_BIG.x", "SANKAKUCHU_FRAME_BLUE_BIG.x",
};

// Each picture is square. Its size is passed as both width and height to LoadText, and its key is
// passed as the colour key.
struct Picture {
    const char* name;
    int size;
    DWORD key;
};
// Sizes and colour keys as the game loads them.
const Picture kPictures[] = {
    {"ステータス.bmp", 512, 0xFF000000},
    {"ステータスウィンドウ2.bmp", 256, 0xFF000000},
    {"Jet.bmp", 128, 0},
    {"name.bmp", 512, 0xFFFF00FF},
    {"Sprite2.bmp", 128, 0xFFFFFFFF},
    {"キャラ_レーダー.bmp", 16, 0xFF000000},
    {"煙.bmp", 256, 0xFF000000},
    {"キャラ_レーダーウィンドウ.bmp", 1, 0},
    {"star.bmp", 64, 0},
    {"カウントダウン2.bmp", 2048, 0xFF000000},
    {"Pose.bmp", 512, 0xFF000000},
    {"びりびり.bmp", 512, 0xFF000000},
    {"Base.bmp", 16, 0xFF000000},
    {"WindowDevideLine.bmp", 64, 0xFF000000},
    {"Arrow.bmp", 128, 0xFF000000},
    {"Option2.bmp", 512, 0xFF000000},
    {"Config.bmp", 512, 0},
};

// These are the WAV files that the sound test loads from the Sound folder.
const char* const kSounds[] = {
    "puni.wav", "poi2.wav", "poi2re.wav", "bupyo2.wav", "seikai.wav", "bui.wav", "b_009.wav", "ok1a.wav",
    "r01.wav", "notennki2.wav", "loop_12.wav", "loop_18.wav", "synth-sweep2.wav", "b_002.wav", "b_003.wav",
    "b_008.wav",
};

// A relative path with backslashes is handed to LoadMesh as it stands; reading the file directly
// needs ResolveGamePath.
std::string MeshPath(const std::string& name) { return ".\\Data\\Xfile\\" + name; }

// The search resumes one character after each match, so overlapping matches count: "aaa" holds
// "aa" twice. An empty pattern matches at every position, giving the text's length plus one.
int CountOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) n++;
    return n;
}

// Message boxes are cleared before each test so that a test can require its loads to raise none.
// The holder must open, or the test stops in SetUp.
class GeneratedData : public ::testing::Test {
protected:
    HolderScope holder;

    void SetUp() override {
        TestClearMessageBoxes();
        ASSERT_TRUE(holder.Open());
    }
    void TearDown() override { holder.Close(); }

    // Positions of a loaded mesh's vertices.
    static std::vector<D3DXVECTOR3> Positions(ID3DXMesh* mesh) {
        std::vector<D3DXVECTOR3> out;
        BYTE* p = nullptr;
        // If the lock fails, the result is an empty vector. Otherwise the first three floats of
        // each vertex are taken as its position, stepping by the mesh's own stride past any other
        // vertex data, and memcpy avoids reading floats at unaligned addresses.
        if (FAILED(mesh->LockVertexBuffer(D3DLOCK_READONLY, reinterpret_cast<LPVOID*>(&p)))) return out;
        DWORD stride = mesh->GetNumBytesPerVertex();
        for (DWORD i = 0; i < mesh->GetNumVertices(); i++) {
            D3DXVECTOR3 v;
            std::memcpy(&v, p + i * stride, sizeof v);
            out.push_back(v);
        }
        mesh->UnlockVertexBuffer();
        return out;
    }
    static float Radius(ID3DXMesh* mesh) {
        std::vector<D3DXVECTOR3> v = Positions(mesh);
        D3DXVECTOR3 c;
        float r = -1.0f;
        // Only the radius is used; the computed centre is discarded.
        D3DXComputeBoundingSphere(v.data(), (DWORD)v.size(), sizeof(D3DXVECTOR3), &c, &r);
        return r;
    }
    // Distance to the nearest hit, or -1 for a miss.
    static float Ray(ID3DXMesh* mesh, D3DXVECTOR3 from, D3DXVECTOR3 dir) {
        BOOL hit = FALSE;
        float dist = 0.0f;
        // Every ray in these tests has a unit direction, so the reported distance is in model
        // units.
        D3DXIntersect(mesh, &from, &dir, &hit, nullptr, nullptr, nullptr, &dist, nullptr, nullptr);
        return hit ? dist : -1.0f;
    }
};

// Each mesh must load with no message box, at least one material and one face, and as many
// textures as the file's text names with "TextureFilename". A failed load stops the test, and
// SCOPED_TRACE names the file in each failure.
TEST_F(GeneratedData, EveryMeshLoadsWithAllItsTextures) {
    for (const char* name : kMeshes) {
        SCOPED_TRACE(name);
        XFILE x;
        LoadMesh(&x, MeshPath(name).c_str());
        ASSERT_NE(x.lpMesh, nullptr);
        EXPECT_TRUE(TestMessageBoxes().empty());
        EXPECT_GT(x.MaterialNum, 0u);
        EXPECT_GT(x.lpMesh->GetNumFaces(), 0u);
        // The file is read as raw text only to count the texture names.
        std::ifstream in(ResolveGamePath(MeshPath(name).c_str()), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        int textures = 0;
        for (DWORD i = 0; i < x.MaterialNum; i++) textures += x.lpText[i] != nullptr;
        EXPECT_EQ(textures, CountOf(text, "TextureFilename"));
        ReleaseMesh(&x);
    }
}

TEST_F(GeneratedData, PartAndCharacterSpheresHaveTheSizesTheRulesNeed) {
    struct {
        const char* name;
        float radius;
    } cases[] = {{"BOX_YELLOEW_BIG.x", 1.7320508f}, {"SIKAKUSUI_GREEN_BIG.x", 1.5f},
                 {"SANKAKUCHU_BLUE_BIG.x", 1.6666666f}, {"chara1.x", 1.8165902f},
                 {"chara2.x", 1.8165902f}, {"chara3.x", 1.8165902f}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        XFILE x;
        LoadMesh(&x, MeshPath(c.name).c_str());
        ASSERT_NE(x.lpMesh, nullptr);
        // The radius is measured from the mesh's vertex positions rather than from the file.
        float r = Radius(x.lpMesh);
        EXPECT_NEAR(r, c.radius, 1e-4f);
        // A skill slot has radius 0: the part alone must reach the fitting distance of 1.5.
        EXPECT_GE(r, 1.5f - 1e-5f);
        ReleaseMesh(&x);
    }
}

TEST_F(GeneratedData, PartsRestFlushAndThePyramidPointsUp) {
    const char* parts[] = {"BOX_YELLOEW_BIG.x", "SIKAKUSUI_GREEN_BIG.x", "SANKAKUCHU_BLUE_BIG.x"};
    for (const char* name : parts) {
        SCOPED_TRACE(name);
        XFILE x;
        LoadMesh(&x, MeshPath(name).c_str());
        ASSERT_NE(x.lpMesh, nullptr);
        // a ray up from below meets the bottom face 1.0 under the centre
        EXPECT_NEAR(Ray(x.lpMesh, D3DXVECTOR3(0.3f, -5.0f, 0.2f), D3DXVECTOR3(0, 1, 0)), 4.0f, 1e-5f);
        ReleaseMesh(&x);
    }
    XFILE pyramid;
    LoadMesh(&pyramid, MeshPath("SIKAKUSUI_GREEN_BIG.x").c_str());
    ASSERT_NE(pyramid.lpMesh, nullptr);
    // straight down onto the apex: the top is at +1
    EXPECT_NEAR(Ray(pyramid.lpMesh, D3DXVECTOR3(0, 5, 0), D3DXVECTOR3(0, -1, 0)), 4.0f, 1e-4f);
    // off the apex the slope is lower
    EXPECT_NEAR(Ray(pyramid.lpMesh, D3DXVECTOR3(0.5f, 5, 0), D3DXVECTOR3(0, -1, 0)), 5.0f, 1e-4f);
    ReleaseMesh(&pyramid);
}

TEST_F(GeneratedData, BaseTopIsAtMinusOneAcrossTheBlueprintArea) {
    for (const char* name : {"Base1p.x", "Base2p.x"}) {
        SCOPED_TRACE(name);
        XFILE x;
        LoadMesh(&x, MeshPath(name).c_str());
        ASSERT_NE(x.lpMesh, nullptr);
        // A 5 x 5 grid: -5, -2.5, 0, 2.5 and 5 are exact in float, so the loop reaches 5. A hit
        // from y 2 after 3.0 means the top is at -1.
        for (float px = -5.0f; px <= 5.0f; px += 2.5f)
            for (float pz = -5.0f; pz <= 5.0f; pz += 2.5f)
                EXPECT_NEAR(Ray(x.lpMesh, D3DXVECTOR3(px, 2.0f, pz), D3DXVECTOR3(0, -1, 0)), 3.0f, 1e-5f);
        ReleaseMesh(&x);
    }
}

TEST_F(GeneratedData, EveryStageHasOneGroundFromBelowAndAbove) {
    for (const char* name : {"Field2.x", "Field3.x", "Ground2.x", "Field5.x"}) {
        SCOPED_TRACE(name);
        XFILE x;
        LoadMesh(&x, MeshPath(name).c_str());
        ASSERT_NE(x.lpMesh, nullptr);
        // The grid has 15 points per axis, since -49 + 14 * 7 = 49.
        for (float px = -49.0f; px <= 49.0f; px += 7.0f)
            for (float pz = -49.0f; pz <= 49.0f; pz += 7.0f) {
                // the game's ground height: a ray up from y -10
                float up = Ray(x.lpMesh, D3DXVECTOR3(px, -10.0f, pz), D3DXVECTOR3(0, 1, 0));
                // A miss returns -1, so the two ASSERTs stop the test at the first point with no
                // ground.
                float down = Ray(x.lpMesh, D3DXVECTOR3(px, 50.0f, pz), D3DXVECTOR3(0, -1, 0));
                ASSERT_GE(up, 0.0f) << px << " " << pz;
                ASSERT_GE(down, 0.0f) << px << " " << pz;
                float h = up - 10.0f;
                // The upward height h = up - 10 and the downward height 50 - down must agree, so
                // the first surface met from below is the same one met from above: a single ground
                // layer. Example: up 10 and down 50 both give h = 0.
                EXPECT_NEAR(h, 50.0f - down, 1e-3f) << px << " " << pz;
                EXPECT_GE(h, -2.5f);
                EXPECT_LE(h, 4.5f);
                // the computer sets its base near the centre: flat ground there
                if (px * px + pz * pz < 100.0f) {
                    EXPECT_NEAR(h, 0.0f, 1e-5f);
                }
            }
        ReleaseMesh(&x);
    }
}

TEST_F(GeneratedData, EveryPictureLoadsAtItsSizeWithItsKey) {
    for (const Picture& p : kPictures) {
        SCOPED_TRACE(p.name);
        LPDIRECT3DTEXTURE9 tex = nullptr;
        // The path is built as Texture folder plus name, with the size and key taken from the
        // table.
        LoadText(&tex, (std::string(".\\Data\\Texture\\") + p.name).c_str(), p.size, p.size, p.key);
        ASSERT_NE(tex, nullptr);
        D3DSURFACE_DESC d;
        ASSERT_EQ(tex->GetLevelDesc(0, &d), D3D_OK);
        EXPECT_EQ((int)d.Width, p.size);
        EXPECT_EQ((int)d.Height, p.size);
        D3DLOCKED_RECT lr;
        ASSERT_EQ(tex->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
        int transparent = 0, opaque = 0;
        for (int y = 0; y < p.size; y++) {
            // Rows are addressed by Pitch, since a locked row can be longer than size * 4 bytes.
            // Each texel is read as a 32-bit value whose top byte is its alpha.
            const DWORD* row = reinterpret_cast<const DWORD*>(static_cast<const BYTE*>(lr.pBits) + y * lr.Pitch);
            // The conditional picks which counter to increment: alpha 0 counts as transparent.
            for (int x = 0; x < p.size; x++) ((row[x] >> 24) == 0 ? transparent : opaque)++;
        }
        tex->UnlockRect(0);
        // Something always shows; keyed pictures have see-through parts, the white-keyed glow has none.
        EXPECT_GT(opaque, 0);
        // Keys of 0 and 0xFFFFFFFF must leave every texel opaque; every other key must clear at
        // least one.
        if (p.key == 0 || p.key == 0xFFFFFFFF)
            EXPECT_EQ(transparent, 0);
        else
            EXPECT_GT(transparent, 0);
        tex->Release();
    }
}

TEST_F(GeneratedData, EverySoundLoadsIntoABuffer) {
    IDirectSound8* ds = nullptr;
    ASSERT_EQ(DirectSoundCreate8(nullptr, &ds, nullptr), DS_OK);
    for (const char* name : kSounds) {
        SCOPED_TRACE(name);
        IDirectSoundBuffer8* b = nullptr;
        // LoadWAVE fills b through its first parameter, so a null b afterwards means the load
        // failed.
        LoadWAVE(b, (std::string(".\\Data\\Sound\\") + name).c_str(), ds);
        ASSERT_NE(b, nullptr);
        void *p1 = nullptr, *p2 = nullptr;
        DWORD n1 = 0, n2 = 0;
        // DSBLOCK_ENTIREBUFFER ignores the offset and size and returns the whole buffer through p1
        // and n1.
        ASSERT_EQ(b->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER), DS_OK);
        EXPECT_GT(n1, 1000u);
        int loud = 0;
        // The data are read as signed 16-bit samples. Stopping at i + 1 < n1 skips an odd trailing
        // byte, and a peak above 3000 rules out a silent or near-silent file.
        for (DWORD i = 0; i + 1 < n1; i += 2) {
            int16_t v;
            std::memcpy(&v, static_cast<BYTE*>(p1) + i, 2);
            loud = std::max(loud, std::abs((int)v));
        }
        EXPECT_GT(loud, 3000);
        b->Unlock(p1, n1, p2, n2);
        b->Release();
    }
    ds->Release();
}

TEST(GeneratedBlueprints, EveryBlueprintReadsWithTheCountTheGameExpects) {
    struct {
        const char* name;
        int32_t count;
    } files[] = {{"TEST_OBJECT04.txt", 9}, {"TEST_OBJECT02.txt", 9}, {"TEST_OBJECT01.txt", 4},
                 {"Brickmoor4.txt", 185},   {"Start.txt", 66},        {"Config.txt", 85},
                 {"Exit.txt", 48}};
    // The object is reset to a value-initialised _OBJECT before each file, so no parts carry over
    // from the previous one.
    static _OBJECT obj;
    for (auto& f : files) {
        SCOPED_TRACE(f.name);
        obj = _OBJECT();
        // OpenObject returns 1 on success.
        ASSERT_EQ(OpenObject((std::string(".\\Data\\Object\\") + f.name).c_str(), &obj), 1);
        EXPECT_EQ(obj.PartsNum, f.count);
        // Starting at 1e9, the first part sets the lowest y. A file with no parts would leave 1e9
        // and fail the check for the TEST_OBJECT files.
        float lowest = 1e9f;
        for (int32_t i = 0; i < obj.PartsNum; i++) {
            EXPECT_GE(obj.Parts[i].Type, 0);
            EXPECT_LE(obj.Parts[i].Type, 2);
            lowest = std::min(lowest, obj.Parts[i].Pos.y);
        }
        // the side and skill buildings stand on local y 0 (the base top is at -1)
        if (std::string(f.name).rfind("TEST_OBJECT", 0) == 0) {
            EXPECT_EQ(lowest, 0.0f);
        }
    }
}

// Motion of each animation set (track) number; side 1's file swaps the two carry sets.
const char* const kMotions[2][10] = {
    {"Walk", "Throw", "Dash", "PickUp", "CarryStand", "CarryWalk", "Stand", "Down", "Blow", "Attack"},
    {"Walk", "Throw", "Dash", "PickUp", "CarryWalk", "CarryStand", "Stand", "Down", "Blow", "Attack"},
};
// Side 1's periods are found by motion name in kMotions[0]: its track 4, CarryWalk, takes
// kPeriods[5] = 1.0.
const double kPeriods[10] = {1.0, 0.8, 0.7, 1.0, 2.0, 1.0, 2.0, 1.0, 0.6, 0.8};  // as in kMotions[0]
// Index 0 is the right hand and index 1 the left, as the standing-pose test checks with right on
// +x.
const char* const kHands[2][2] = {{"Hand_R_A", "Hand_L_A"}, {"Hand_R_B", "Hand_L_B"}};
const char* const kModels[2] = {".\\Data\\Xfile\\Chara0Skin0.003_070222.x", ".\\Data\\Xfile\\Chara1Skin0.003_070222.x"};

// After UpdateFrameMatrices, the translation row of the combined matrix is the frame's origin.
D3DXVECTOR3 At(const CD3DXFrame* f) { return D3DXVECTOR3(f->CombinedMatrix._41, f->CombinedMatrix._42, f->CombinedMatrix._43); }

float Dist(D3DXVECTOR3 a, D3DXVECTOR3 b) {
    D3DXVECTOR3 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// Plays one motion from its start to `seconds` and places the model at the origin.
void Pose(CD3DXObject& m, DWORD track, double seconds) {
    // The track position is reset to 0 before Update, so the motion is sampled the given number of
    // seconds after its start. The identity root then gives positions in model space.
    m.MySetMotion(&m, track, 10);
    m.lpAnimController->SetTrackPosition(track, 0.0);
    m.Update(static_cast<float>(m.OldTime + seconds));
    D3DXMATRIX id;
    D3DXMatrixIdentity(&id);
    m.UpdateFrameMatrices(m.pFrameRoot, &id);
}

TEST_F(GeneratedData, CharactersHaveTheirMotionsInOrderAndTheirHandFrames) {
    for (int side = 0; side < 2; side++) {
        SCOPED_TRACE(side);
        CD3DXObject m;
        ASSERT_TRUE(m.Load(kModels[side]));
        ASSERT_NE(m.lpAnimController, nullptr);
        ASSERT_EQ(m.lpAnimController->GetNumAnimationSets(), 10u);
        for (DWORD t = 0; t < 10; t++) {
            LPD3DXANIMATIONSET set = nullptr;
            ASSERT_EQ(m.lpAnimController->GetTrackAnimationSet(t, &set), D3D_OK);
            ASSERT_NE(set, nullptr);
            // The names follow the pattern Motion<track>_<motion>, e.g. "Motion4_CarryWalk" for
            // side 1.
            EXPECT_EQ(std::string(set->GetName()), "Motion" + std::to_string(t) + "_" + kMotions[side][t]);
            int k = 0;
            while (std::string(kMotions[0][k]) != kMotions[side][t]) k++;
            EXPECT_NEAR(set->GetPeriod(), kPeriods[k], 1e-9);
            // GetTrackAnimationSet returns a referenced set, which this releases.
            set->Release();
        }
        EXPECT_NE(m.SearchName(m.pFrameRoot, kHands[side][0]), nullptr);
        EXPECT_NE(m.SearchName(m.pFrameRoot, kHands[side][1]), nullptr);
        // the other side's names are not in this file
        EXPECT_EQ(m.SearchName(m.pFrameRoot, kHands[1 - side][0]), nullptr);
        m.Release();
    }
}

TEST_F(GeneratedData, StandingMotionStartsFromTheFramesOwnPose) {
    // The frames' matrices hold the first standing pose: playing the standing motion from its
    // start must give the same hand positions, which also pins down how rotation keys are read.
    for (int side = 0; side < 2; side++) {
        SCOPED_TRACE(side);
        CD3DXObject m;
        ASSERT_TRUE(m.Load(kModels[side]));
        D3DXMATRIX id;
        D3DXMatrixIdentity(&id);
        // The frame matrices are combined without playing any motion, so bind holds the file's own
        // pose.
        m.UpdateFrameMatrices(m.pFrameRoot, &id);
        D3DXVECTOR3 bind[2] = {At(m.SearchName(m.pFrameRoot, kHands[side][0])),
                               At(m.SearchName(m.pFrameRoot, kHands[side][1]))};
        // Track 6 is Stand on both sides.
        Pose(m, 6, 0.0);
        for (int h = 0; h < 2; h++) EXPECT_LT(Dist(At(m.SearchName(m.pFrameRoot, kHands[side][h])), bind[h]), 1e-3f);
        // the hands hang at the sides, right hand on +x
        EXPECT_GT(bind[0].x, 0.5f);
        EXPECT_LT(bind[1].x, -0.5f);
        EXPECT_LT(bind[0].y, 2.0f);
        m.Release();
    }
}

TEST_F(GeneratedData, CarryPosesHoldAPartBetweenTheHandsAboveTheHead) {
    for (int side = 0; side < 2; side++) {
        SCOPED_TRACE(side);
        CD3DXObject m;
        ASSERT_TRUE(m.Load(kModels[side]));
        struct {
            DWORD track;
            double at;
        } poses[] = {{4, 0.0}, {4, 0.5}, {5, 0.0}, {5, 0.25}, {3, 0.9}};
        for (auto& p : poses) {
            SCOPED_TRACE(p.track);
            Pose(m, p.track, p.at);
            D3DXVECTOR3 a = At(m.SearchName(m.pFrameRoot, kHands[side][0]));
            D3DXVECTOR3 b = At(m.SearchName(m.pFrameRoot, kHands[side][1]));
            // The hands stay 2 apart within 0.12, with their midpoint 4 to 4.6 high and centred on
            // x within 0.05.
            EXPECT_NEAR(Dist(a, b), 2.0f, 0.12f);
            EXPECT_GT((a.y + b.y) * 0.5f, 4.0f);  // part bottom clear of the head
            EXPECT_LT((a.y + b.y) * 0.5f, 4.6f);
            EXPECT_NEAR((a.x + b.x) * 0.5f, 0.0f, 0.05f);
        }
        // walking moves the hands: the motion plays
        Pose(m, 0, 0.0);
        D3DXVECTOR3 w0 = At(m.SearchName(m.pFrameRoot, kHands[side][0]));
        Pose(m, 0, 0.25);
        // The right hand must move more than 0.2 between 0 and 0.25 s of Walk.
        EXPECT_GT(Dist(w0, At(m.SearchName(m.pFrameRoot, kHands[side][0]))), 0.2f);
        m.Release();
    }
}

TEST_F(GeneratedData, ThrowStartsWithThePartRaisedAndReleasesItForward) {
    for (int side = 0; side < 2; side++) {
        SCOPED_TRACE(side);
        CD3DXObject m;
        ASSERT_TRUE(m.Load(kModels[side]));
        Pose(m, 1, 0.0);
        D3DXVECTOR3 a = At(m.SearchName(m.pFrameRoot, kHands[side][0]));
        D3DXVECTOR3 b = At(m.SearchName(m.pFrameRoot, kHands[side][1]));
        // side 0 holds the raised part on its first hand, side 1 between both hands
        D3DXVECTOR3 held = side == 0 ? a : (a + b) * 0.5f;
        // The held point starts above 4 and behind the body, at negative z.
        EXPECT_GT(held.y, 4.0f);
        EXPECT_LT(held.z, 0.0f);
        if (side == 1) {
            EXPECT_NEAR(Dist(a, b), 2.0f, 0.12f);
        }
        // at the release (0.35 of the period) the throwing hand is far forward
        Pose(m, 1, 0.28);
        D3DXVECTOR3 r = At(m.SearchName(m.pFrameRoot, kHands[side][0]));
        EXPECT_GT(r.z, 1.0f);
        m.Release();
    }
}

}  // namespace
