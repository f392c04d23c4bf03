// xinfo FILE.x: loads a .x file as the game does and prints what it holds: the meshes collapsed into
// one (vertices, faces, subsets, materials, texture names, bounding sphere), the frame tree with its
// mesh containers, and the animation sets. Exits with 1 when the file cannot be loaded.
#include <cstdio>
#include <cstring>
#include <string>

#include "compat/d3dx/d3dx9anim.h"
#include "compat/d3dx/d3dx9mesh.h"

namespace {

// Keeps plain frames and containers (names, the mesh, the materials' texture names) to print them.
class PrintAllocator : public ID3DXAllocateHierarchy {
public:
    // The frame owns a copy of its name, freed with delete[] in DestroyFrame.
    HRESULT CreateFrame(LPCSTR Name, LPD3DXFRAME* ppNewFrame) override {
        D3DXFRAME* f = new D3DXFRAME();
        f->Name = Copy(Name);
        *ppNewFrame = f;
        return S_OK;
    }
    HRESULT CreateMeshContainer(LPCSTR Name, const D3DXMESHDATA* pMeshData, const D3DXMATERIAL* pMaterials,
                                const D3DXEFFECTINSTANCE*, DWORD NumMaterials, const DWORD*,
                                LPD3DXSKININFO pSkinInfo, LPD3DXMESHCONTAINER* ppNewMeshContainer) override {
        D3DXMESHCONTAINER* c = new D3DXMESHCONTAINER();
        c->Name = Copy(Name);
        // The container keeps the loader's mesh pointer and takes its own reference, which
        // DestroyMeshContainer releases.
        c->MeshData = *pMeshData;
        c->MeshData.pMesh->AddRef();
        c->NumMaterials = NumMaterials;
        // The material array and each texture name are copied so they stay valid for printing
        // after loading. With no materials the array is null and the loops do nothing.
        c->pMaterials = NumMaterials ? new D3DXMATERIAL[NumMaterials] : nullptr;
        for (DWORD i = 0; i < NumMaterials; ++i) {
            c->pMaterials[i] = pMaterials[i];
            c->pMaterials[i].pTextureFilename = Copy(pMaterials[i].pTextureFilename);
        }
        c->pSkinInfo = pSkinInfo;
        // The skin info is optional. Its reference is taken only when present, matching the null
        // check in DestroyMeshContainer.
        if (pSkinInfo) pSkinInfo->AddRef();
        *ppNewMeshContainer = c;
        return S_OK;
    }
    HRESULT DestroyFrame(LPD3DXFRAME f) override {
        delete[] f->Name;
        delete f;
        return S_OK;
    }
    HRESULT DestroyMeshContainer(LPD3DXMESHCONTAINER c) override {
        // Copy allocates with new[], so names are freed with delete[]. Names that were null stay
        // null, and deleting them does nothing.
        delete[] c->Name;
        for (DWORD i = 0; i < c->NumMaterials; ++i) delete[] c->pMaterials[i].pTextureFilename;
        delete[] c->pMaterials;
        if (c->MeshData.pMesh) c->MeshData.pMesh->Release();
        if (c->pSkinInfo) c->pSkinInfo->Release();
        delete c;
        return S_OK;
    }

private:
    // Returns null for a null name, so unnamed frames, containers and textures keep a null pointer
    // that the printers show as "(unnamed)" or "(none)".
    static char* Copy(const char* s) {
        if (!s) return nullptr;
        char* d = new char[std::strlen(s) + 1];
        std::strcpy(d, s);
        return d;
    }
};

void PrintMaterials(const D3DXMATERIAL* m, DWORD n, const char* indent) {
    for (DWORD i = 0; i < n; ++i) {
        const D3DCOLORVALUE& d = m[i].MatD3D.Diffuse;
        std::printf("%smaterial %u: diffuse %.3f %.3f %.3f %.3f, texture %s\n", indent, i, d.r, d.g, d.b, d.a,
                    m[i].pTextureFilename ? m[i].pTextureFilename : "(none)");
    }
}

// Siblings are walked by the loop and children by recursion one level deeper, with two spaces of
// indent per level.
void PrintFrames(const D3DXFRAME* f, int depth) {
    for (; f; f = f->pFrameSibling) {
        // The frame's position is read from the matrix's fourth row (_41, _42, _43), where a
        // Direct3D row-vector transform keeps its translation.
        const D3DXMATRIX& m = f->TransformationMatrix;
        std::printf("%*sframe %s  (at %.3f %.3f %.3f)\n", depth * 2, "", f->Name ? f->Name : "(unnamed)", m._41,
                    m._42, m._43);
        for (const D3DXMESHCONTAINER* c = f->pMeshContainer; c; c = c->pNextMeshContainer) {
            ID3DXMesh* mesh = c->MeshData.pMesh;
            std::printf("%*s  mesh %s: %u vertices, %u faces, %u materials, %u bones\n", depth * 2, "",
                        c->Name ? c->Name : "(unnamed)", mesh->GetNumVertices(), mesh->GetNumFaces(),
                        c->NumMaterials, c->pSkinInfo ? c->pSkinInfo->GetNumBones() : 0);
            // Materials are indented four spaces past their frame, two past the mesh line.
            std::string indent(depth * 2 + 4, ' ');
            PrintMaterials(c->pMaterials, c->NumMaterials, indent.c_str());
        }
        PrintFrames(f->pFrameFirstChild, depth + 1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: xinfo FILE.x\n");
        return 2;
    }
    const char* file = argv[1];

    ID3DXMesh* mesh = nullptr;
    ID3DXBuffer* mats = nullptr;
    DWORD numMats = 0;
    // The first load merges every mesh in the file into one, giving the "all meshes" totals and
    // the bounding sphere.
    if (FAILED(D3DXLoadMeshFromXA(file, D3DXMESH_MANAGED, nullptr, nullptr, &mats, nullptr, &numMats, &mesh))) {
        std::fprintf(stderr, "xinfo: %s cannot be loaded\n", file);
        return 1;
    }
    std::printf("%s\n", file);
    std::printf("all meshes: %u vertices, %u faces, FVF 0x%X\n", mesh->GetNumVertices(), mesh->GetNumFaces(),
                mesh->GetFVF());
    DWORD subsets = 0;
    // The first call, with a null table, only reports the subset count. The table gets one extra
    // entry so the allocation is never zero-sized.
    mesh->GetAttributeTable(nullptr, &subsets);
    D3DXATTRIBUTERANGE* table = new D3DXATTRIBUTERANGE[subsets + 1];
    mesh->GetAttributeTable(table, &subsets);
    for (DWORD i = 0; i < subsets; ++i)
        std::printf("  subset %u: %u faces\n", table[i].AttribId, table[i].FaceCount);
    delete[] table;
    std::printf("  %u materials\n", numMats);
    if (mats) PrintMaterials(static_cast<D3DXMATERIAL*>(mats->GetBufferPointer()), numMats, "  ");
    void* vb = nullptr;
    D3DXVECTOR3 centre(0, 0, 0);
    float radius = 0;
    // Vertices are read in place, stepped by the FVF's vertex size, with the position taken as the
    // first field of each vertex. If the lock fails, the printed sphere stays at centre 0 0 0 and
    // radius 0.
    if (SUCCEEDED(mesh->LockVertexBuffer(D3DLOCK_READONLY, &vb))) {
        D3DXComputeBoundingSphere(static_cast<D3DXVECTOR3*>(vb), mesh->GetNumVertices(),
                                  D3DXGetFVFVertexSize(mesh->GetFVF()), &centre, &radius);
        mesh->UnlockVertexBuffer();
    }
    std::printf("  bounding sphere: centre %.4f %.4f %.4f, radius %.4f\n", centre.x, centre.y, centre.z, radius);
    // The merged mesh and its material buffer are released here, before the file is loaded a
    // second time as a frame hierarchy through PrintAllocator.
    if (mats) mats->Release();
    mesh->Release();

    PrintAllocator alloc;
    LPD3DXFRAME root = nullptr;
    LPD3DXANIMATIONCONTROLLER ctrl = nullptr;
    if (FAILED(D3DXLoadMeshHierarchyFromXA(file, D3DXMESH_MANAGED, nullptr, &alloc, nullptr, &root, &ctrl))) {
        std::fprintf(stderr, "xinfo: the frame hierarchy of %s cannot be loaded\n", file);
        return 1;
    }
    std::printf("frames:\n");
    PrintFrames(root, 1);
    // A file without animation leaves the controller null.
    if (!ctrl) {
        std::printf("no animation\n");
    } else {
        std::printf("%u animation sets:\n", ctrl->GetNumAnimationSets());
        for (UINT i = 0; i < ctrl->GetNumAnimationSets(); ++i) {
            LPD3DXANIMATIONSET set = nullptr;
            ctrl->GetAnimationSet(i, &set);
            UINT keys = 0;
            auto* kf = static_cast<ID3DXKeyframedAnimationSet*>(set);
            // The key count adds scale, rotation and translation keys over every animation in the
            // set.
            for (UINT a = 0; a < kf->GetNumAnimations(); ++a)
                keys += kf->GetNumScaleKeys(a) + kf->GetNumRotationKeys(a) + kf->GetNumTranslationKeys(a);
            std::printf("  set %u %s: period %.4f s, %u animations, %u keys\n", i, set->GetName(), set->GetPeriod(),
                        kf->GetNumAnimations(), keys);
            // GetAnimationSet hands back a referenced set, which is released after printing.
            set->Release();
        }
        ctrl->Release();
    }
    // D3DXFrameDestroy frees the tree through alloc's DestroyFrame and DestroyMeshContainer,
    // undoing the copies and references taken when it was built.
    D3DXFrameDestroy(root, &alloc);
    return 0;
}
