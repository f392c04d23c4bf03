// Contact sheet renders: each static mesh and each character motion drawn lit, framed by its bounding sphere,
// through the game's own device, mesh loader and model code; one PNG per render and an index of them.
#include "tools/contactsheet/contactsheet.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "compat/testing/capture.h"
#include "compat/testing/testing.h"
#include "platform/directx9.h"
#include "platform/mesh.h"
#include "tools/playscript/holder_scope.h"

namespace {

// The static meshes the game loads, as it names them.
const char* const kMeshFiles[] = {
    ".\\Data\\Xfile\\chara1.x",          ".\\Data\\Xfile\\chara2.x",
    ".\\Data\\Xfile\\chara3.x",          ".\\Data\\Xfile\\Base1p.x",
    ".\\Data\\Xfile\\Base2p.x",          ".\\Data\\Xfile\\Win.x",
    ".\\Data\\Xfile\\Lose.x",            ".\\Data\\Xfile\\doom.x",
    ".\\Data\\Xfile\\GroundAround.x",    ".\\Data\\Xfile\\Ahiru.x",
    ".\\Data\\Xfile\\Field2.x",          ".\\Data\\Xfile\\Field3.x",
    ".\\Data\\Xfile\\Ground2.x",         ".\\Data\\Xfile\\Field5.x",
    ".\\Data\\Xfile\\BOX_YELLOEW_BIG.x", ".\\Data\\Xfile\\SIKAKUSUI_GREEN_BIG.x",
    ".\\Data\\Xfile\\SANKAKUCHU_BLUE_BIG.x", ".\\Data\\Xfile\\BOX_RED.x",
    ".\\Data\\Xfile\\SIKAKUSUI_RED.x",   ".\\Data\\Xfile\\SANKAKUCHU_RED.x",
    ".\\Data\\Xfile\\BOX_YELLOW_FRAME_BIG.x", ".\\Data\\Xfile\\SIKAKUSUI_GREEN_FRAME_BIG.x",
    ".\\Data\\Xfile\\SANKAKUCHU_FRAME_BLUE_BIG.x",
};
const char* const kSkinFiles[2] = {".\\Data\\Xfile\\Chara0Skin0.003_070222.x",
                                   ".\\Data\\Xfile\\Chara1Skin0.003_070222.x"};
// The characters have ten motions.
const DWORD kMotionNum = 10;
// A neutral grey-blue, so dark and light surfaces both stand out.
const D3DCOLOR kBackground = 0xFF506070;

LPDIRECT3DDEVICE9 Device() { return CDirectX9::_CDirectX9_.lpD3DDevice; }

// Appends the vertex positions of a mesh (position first in every vertex), moved by World when given.
void AddPositions(LPD3DXMESH Mesh, const D3DXMATRIX* World, std::vector<D3DXVECTOR3>* Out) {
    void* data = nullptr;
    if (!Mesh || FAILED(Mesh->LockVertexBuffer(D3DLOCK_READONLY, &data))) return;
    DWORD stride = Mesh->GetNumBytesPerVertex();
    for (DWORD i = 0; i < Mesh->GetNumVertices(); i++) {
        D3DXVECTOR3 p = *reinterpret_cast<const D3DXVECTOR3*>(static_cast<const char*>(data) + (size_t)i * stride);
        if (World) D3DXVec3TransformCoord(&p, &p, World);
        Out->push_back(p);
    }
    Mesh->UnlockVertexBuffer();
}

// Every position of a posed model: skinned meshes hold world positions after a draw, rigid ones move with
// their frame.
void AddFramePositions(LPD3DXFRAME Frame, std::vector<D3DXVECTOR3>* Out) {
    for (; Frame; Frame = Frame->pFrameSibling) {
        for (LPD3DXMESHCONTAINER c = Frame->pMeshContainer; c; c = c->pNextMeshContainer)
            AddPositions(c->MeshData.pMesh, c->pSkinInfo ? nullptr : &static_cast<CD3DXFrame*>(Frame)->CombinedMatrix,
                         Out);
        AddFramePositions(Frame->pFrameFirstChild, Out);
    }
}

// Sets view, projection and light so the bounding sphere fills the 60-degree view. Static meshes are seen from
// -z like the match camera sees them, characters from +z where they face; either way from a little right and
// above, with a white light from over the viewer's shoulder as in a match.
bool Frame(const std::vector<D3DXVECTOR3>& Points, bool FromFace, ContactShot* Shot) {
    if (Points.empty() ||
        FAILED(D3DXComputeBoundingSphere(Points.data(), (DWORD)Points.size(), sizeof(D3DXVECTOR3), &Shot->Centre,
                                         &Shot->Radius)))
        return false;
    float r = Shot->Radius > 0.001f ? Shot->Radius : 0.001f;
    const float fov = 1.0471976f;
    float distance = r / sinf(fov * 0.5f) * 1.05f;
    D3DXVECTOR3 dir = FromFace ? D3DXVECTOR3(-0.45f, 0.4f, 1.0f) : D3DXVECTOR3(0.45f, 0.4f, -1.0f);
    D3DXVec3Normalize(&dir, &dir);
    D3DXVECTOR3 eye = Shot->Centre + dir * distance;
    D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXMATRIX view, projection;
    D3DXMatrixLookAtLH(&view, &eye, &Shot->Centre, &up);
    float zn = distance - r * 1.1f;
    if (zn < r * 0.01f) zn = r * 0.01f;
    D3DXMatrixPerspectiveFovLH(&projection, fov, 1024.0f / 768.0f, zn, distance + r * 1.1f);
    Device()->SetTransform(D3DTS_VIEW, &view);
    Device()->SetTransform(D3DTS_PROJECTION, &projection);

    D3DLIGHT9 light = {};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse.r = light.Diffuse.g = light.Diffuse.b = 1.0f;
    D3DXVECTOR3 shine = -dir + D3DXVECTOR3(0.0f, -0.6f, 0.0f);
    D3DXVec3Normalize(&shine, &shine);
    light.Direction = shine;
    light.Range = 1000.0f;
    Device()->SetLight(0, &light);
    Device()->LightEnable(0, TRUE);
    return true;
}

void BeginFrame() {
    D3DVIEWPORT9 vp = {0, 0, 1024, 768, 0.0f, 1.0f};
    Device()->SetViewport(&vp);
    Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0);
}

bool Save(const std::string& png, ContactShot* Shot) {
    Shot->png = png;
    if (TestSaveBackBufferPNG(png)) return true;
    std::fprintf(stderr, "contactsheet: cannot write %s\n", png.c_str());
    return false;
}

}  // namespace

bool RenderMeshShot(LPCSTR FName, const std::string& png, ContactShot* Shot) {
    if (!Device()) return false;
    XFILE mesh;
    LoadMesh(&mesh, FName);
    std::vector<D3DXVECTOR3> points;
    AddPositions(mesh.lpMesh, nullptr, &points);
    bool ok = false;
    if (Device()->BeginScene() == D3D_OK) {
        BeginFrame();
        if (Frame(points, false, Shot)) {
            D3DXMATRIX world;
            D3DXMatrixIdentity(&world);
            Device()->SetTransform(D3DTS_WORLD, &world);
            DrawMesh(&mesh);
            ok = true;
        }
        Device()->EndScene();
    }
    ReleaseMesh(&mesh);
    if (!ok) {
        std::fprintf(stderr, "contactsheet: nothing to draw in %s\n", FName);
        return false;
    }
    return Save(png, Shot);
}

bool RenderPoseShot(CD3DXObject* Object, DWORD MotionNo, DWORD MotionNum, const std::string& png, ContactShot* Shot) {
    if (!Device() || !Object->pFrameRoot || !Object->lpAnimController) return false;
    LPD3DXANIMATIONCONTROLLER anim = Object->lpAnimController;
    LPD3DXANIMATIONSET set = nullptr;
    if (MotionNo >= anim->GetNumAnimationSets() || FAILED(anim->GetAnimationSet(MotionNo, &set))) {
        std::fprintf(stderr, "contactsheet: no motion %u\n", (unsigned)MotionNo);
        return false;
    }
    double period = set->GetPeriod();
    set->Release();
    // From the start of the motion to its middle, the way the game advances a character.
    for (DWORD i = 0; i < MotionNum; i++) anim->SetTrackPosition(i, 0.0);
    anim->ResetTime();
    Object->OldTime = 0.0;
    Object->MySetMotion(Object, MotionNo, MotionNum);
    Object->Update((float)(period * 0.5));

    bool ok = false;
    if (Device()->BeginScene() == D3D_OK) {
        // The first draw skins the meshes into their posed positions, which the framing then reads.
        Object->Render();
        std::vector<D3DXVECTOR3> points;
        AddFramePositions(Object->pFrameRoot, &points);
        BeginFrame();
        if (Frame(points, true, Shot)) {
            Object->Render();
            ok = true;
        }
        Device()->EndScene();
    }
    if (!ok) {
        std::fprintf(stderr, "contactsheet: nothing to draw for motion %u\n", (unsigned)MotionNo);
        return false;
    }
    return Save(png, Shot);
}

namespace {

// The file name without folders and extension.
std::string Stem(const char* FName) {
    std::string s = FName;
    size_t slash = s.find_last_of("\\/");
    if (slash != std::string::npos) s = s.substr(slash + 1);
    size_t dot = s.rfind('.');
    return dot == std::string::npos ? s : s.substr(0, dot);
}

void IndexLine(FILE* Index, const ContactShot& Shot, const std::string& What) {
    std::fprintf(Index, "%s\t%s\t%.3f %.3f %.3f\t%.3f\n", std::filesystem::path(Shot.png).filename().c_str(),
                 What.c_str(), Shot.Centre.x, Shot.Centre.y, Shot.Centre.z, Shot.Radius);
}

}  // namespace

int RunContactSheet(const std::string& OutDir) {
    std::error_code ec;
    std::filesystem::create_directories(OutDir, ec);
    FILE* index = std::fopen((OutDir + "/index.txt").c_str(), "w");
    if (!index) {
        std::fprintf(stderr, "contactsheet: cannot write %s/index.txt\n", OutDir.c_str());
        return 1;
    }
    std::fprintf(index, "# picture\tsubject\tbounding sphere centre\tradius\n");

    // The window and device as the game makes them.
    HolderScope holder;
    if (!holder.Open()) {
        std::fprintf(stderr, "contactsheet: no window or device\n");
        std::fclose(index);
        return 1;
    }

    int failures = 0;
    for (const char* file : kMeshFiles) {
        ContactShot shot;
        std::string stem = Stem(file);
        if (RenderMeshShot(file, OutDir + "/mesh_" + stem + ".png", &shot)) IndexLine(index, shot, stem + ".x");
        else failures++;
    }
    for (int s = 0; s < 2; s++) {
        CD3DXObject chara;
        if (!chara.Load(kSkinFiles[s])) {
            std::fprintf(stderr, "contactsheet: cannot load %s\n", kSkinFiles[s]);
            failures += (int)kMotionNum;
            continue;
        }
        for (DWORD m = 0; m < kMotionNum; m++) {
            ContactShot shot;
            char name[64];
            std::snprintf(name, sizeof name, "chara%d_motion%02u.png", s, (unsigned)m);
            std::string what = Stem(kSkinFiles[s]) + ".x motion " + std::to_string(m);
            LPD3DXANIMATIONSET set = nullptr;
            if (chara.lpAnimController && SUCCEEDED(chara.lpAnimController->GetAnimationSet(m, &set))) {
                if (set->GetName()) what += std::string(" \"") + set->GetName() + "\"";
                set->Release();
            }
            if (RenderPoseShot(&chara, m, kMotionNum, OutDir + "/" + name, &shot)) IndexLine(index, shot, what);
            else failures++;
        }
    }

    holder.Close();
    std::fclose(index);
    std::printf("contactsheet: %d renders in %s, %d failed\n",
                (int)(sizeof kMeshFiles / sizeof kMeshFiles[0]) + 2 * (int)kMotionNum - failures, OutDir.c_str(),
                failures);
    return failures;
}
