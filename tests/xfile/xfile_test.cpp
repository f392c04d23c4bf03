// The text .x reader, the static mesh loader, ray intersection, bounding spheres and normals.
// These run without a device: meshes made without one work for everything except drawing.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <random>

#include "compat/d3dx/d3dx9mesh.h"
#include "compat/d3dx/xfile.h"
#include "compat/testing/capture.h"
#include "xfixture.h"

namespace {

// Every template the reader interprets, with comments of both kinds, a template declaration,
// an unknown object, a reference to a top-level material and commas and semicolons as exporters
// write them.
const char* kFullFile = R"(xof 0303txt 0032
// a comment
# another comment
template Unused {
 <11111111-2222-3333-4444-555555555555>
 DWORD value;
 [...]
}
Header { 1; 0; 1; }
Material SharedRed {
 1.000000;0.000000;0.000000;1.000000;;
 5.0;
 0.1;0.2;0.3;;
 0.0;0.0;0.5;;
}
SomethingUnknown { 1; 2; "three"; Nested { 4; } }
Frame Root {
 FrameTransformMatrix {
  1,0,0,0, 0,1,0,0, 0,0,1,0, 10,0,0,1;;
 }
 Frame Child {
  FrameTransformMatrix {
   1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,5.0,0.0,1.0;;
  }
  Mesh Quad {
   4;
   0.0;0.0;0.0;,
   0.0;1.0;0.0;,
   1.0;1.0;0.0;,
   1.0;0.0;0.0;;
   1;
   4;0,1,2,3;;
   MeshTextureCoords { 4; 0.0;1.0;, 0.0;0.0;, 1.0;0.0;, 1.0;1.0;; }
   MeshNormals { 1; 0.0;0.0;-1.0;; 1; 4;0,0,0,0;; }
   MeshVertexColors { 4; 0;1.0;1.0;1.0;1.0;;, 1;1.0;0.0;0.0;1.0;;, 2;0.0;1.0;0.0;1.0;;, 3;0.0;0.0;1.0;0.5;;; }
   MeshMaterialList {
    2; 1; 1;;
    { SharedRed }
    Material Green {
     0.0;1.0;0.0;0.5;; 1.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;;
     TextureFilename { "Data\\Texture\\green.bmp"; }
    }
   }
  }
 }
}
)";

// Holds every out-parameter of one D3DXLoadMeshFromXA call. hr starts at E_FAIL, so a case that
// never reaches the load reads as a failure. The destructor releases whichever interfaces were
// set, including when an ASSERT returns from the test early, which the live-object counts further
// down depend on.
struct Loaded {
    ID3DXMesh* mesh = nullptr;
    ID3DXBuffer* mats = nullptr;
    ID3DXBuffer* adj = nullptr;
    DWORD numMats = 0;
    HRESULT hr = E_FAIL;
    ~Loaded() {
        if (mesh) mesh->Release();
        if (mats) mats->Release();
        if (adj) adj->Release();
    }
};

// Writes the text to m.x in a fresh temporary directory and loads it with no device, asking for
// adjacency, materials and the material count but no effect instances. Any earlier contents of
// *out that the load overwrites are not released here, so each Loaded should be loaded once.
void LoadText(const std::string& text, Loaded* out) {
    TempDir dir;
    std::string path = dir.Write("m.x", text);
    out->hr = D3DXLoadMeshFromXA(path.c_str(), D3DXMESH_MANAGED, nullptr, &out->adj, &out->mats, nullptr,
                                 &out->numMats, &out->mesh);
}

struct Vtx {
    float x, y, z;
};

// Copies the first 12 bytes of every vertex, using the mesh's own stride. Every layout in these
// tests starts with an XYZ position. A failed lock returns an empty vector, and callers index it
// without checking its size.
std::vector<Vtx> Positions(ID3DXMesh* m) {
    std::vector<Vtx> out;
    void* p = nullptr;
    if (FAILED(m->LockVertexBuffer(D3DLOCK_READONLY, &p))) return out;
    DWORD stride = m->GetNumBytesPerVertex();
    for (DWORD i = 0; i < m->GetNumVertices(); ++i) {
        Vtx v;
        // Only the position is copied, so Vtx stays the same whatever else the vertex holds.
        std::memcpy(&v, static_cast<BYTE*>(p) + i * stride, 12);
        out.push_back(v);
    }
    m->UnlockVertexBuffer();
    return out;
}

// Wraps a mesh body in a text header and an unnamed Mesh object. `before` goes between the header
// and the mesh, for top-level objects the body may refer to; empty by default.
std::string MeshFile(const std::string& meshBody, const std::string& before = "") {
    return "xof 0303txt 0032\n" + before + "Mesh {\n" + meshBody + "\n}\n";
}

TEST(XReader, ReadsNestedObjectsReferencesAndValues) {
    xfile::Document doc;
    std::string err;
    ASSERT_TRUE(xfile::Parse(kFullFile, std::strlen(kFullFile), &doc, &err)) << err;
    ASSERT_EQ(doc.top.size(), 4u);  // Header, SharedRed, SomethingUnknown, Root (template skipped)
    EXPECT_EQ(doc.top[1]->type, "Material");
    EXPECT_EQ(doc.top[1]->name, "SharedRed");
    // A material is 4 diffuse + 1 power + 3 specular + 3 emissive numbers: 4 + 1 + 3 + 3 = 11,
    // with the doubled semicolons adding none.
    EXPECT_EQ(doc.top[1]->nums.size(), 11u);
    // SomethingUnknown is kept rather than dropped; its one quoted value lands in strs.
    EXPECT_EQ(doc.top[2]->strs.size(), 1u);
    const xfile::Object* quad = doc.FindNamed("Quad");
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->type, "Mesh");
    const xfile::Object* list = nullptr;
    // A member is either a child object or a by-name reference; only child objects are searched
    // here.
    for (const auto& m : quad->members)
        if (m.object && m.object->type == "MeshMaterialList") list = m.object.get();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->members.size(), 2u);
    // "{ SharedRed }" becomes a reference member holding the name, not a copy of the material.
    EXPECT_EQ(list->members[0].ref, "SharedRed");
    EXPECT_EQ(list->members[1].object->name, "Green");
    // The reader does not unescape strings: each doubled backslash in the file stays doubled.
    EXPECT_EQ(list->members[1].object->members[0].object->strs[0], "Data\\\\Texture\\\\green.bmp");
}

TEST(XReader, AcceptsTextHeadersAndRefusesOthers) {
    struct Case {
        const char* header;
        bool ok;
    } cases[] = {
        {"xof 0303txt 0032", true},  {"xof 0302txt 0032", true},  {"xof 0303txt 0064", true},
        {"xof 0303bin 0032", false}, {"xof 0303tzip0032", false}, {"xof 0303bzip0032", false},
        {"xof 0201txt 0032", false}, {"xyz 0303txt 0032", false}, {"xof 0303txt 0016", false},
        {"xof 03", false},
    };
    for (const Case& c : cases) {
        // Every header gets the same small valid body, so only the header decides the outcome.
        std::string text = std::string(c.header) + "\nHeader { 1; 0; 1; }\n";
        xfile::Document doc;
        std::string err;
        EXPECT_EQ(xfile::Parse(text.data(), text.size(), &doc, &err), c.ok) << c.header;
    }
}

TEST(XReader, NumbersIgnoreTheLocale) {
    // A locale with a decimal comma must not change how "0.5" reads.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // The name is copied into a std::string because the pointer setlocale returns may be
    // overwritten by the next setlocale call.
    std::string saved = old ? old : "C";
    // `switched` only records whether the locale exists; without it the same checks still run in
    // the C locale.
    bool switched = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    std::string text = "xof 0303txt 0064\nThing { 0.5; -1.25e2, +3; }\n";
    xfile::Document doc;
    std::string err;
    bool ok = xfile::Parse(text.data(), text.size(), &doc, &err);
    // The locale is restored before any ASSERT can return, so a failure does not leak the
    // decimal-comma locale into later tests.
    std::setlocale(LC_NUMERIC, saved.c_str());
    ASSERT_TRUE(ok) << err;
    ASSERT_EQ(doc.top[0]->nums.size(), 3u);
    EXPECT_EQ(doc.top[0]->nums[0], 0.5);
    // "-1.25e2" reads as -125 and "+3" as 3 with a leading plus; commas and semicolons both
    // separate values.
    EXPECT_EQ(doc.top[0]->nums[1], -125.0);
    EXPECT_EQ(doc.top[0]->nums[2], 3.0);
    if (!switched) GTEST_LOG_(INFO) << "no decimal-comma locale installed; read in the C locale only";
}

TEST(StaticMesh, FlattensFramesAndKeepsEveryComponent) {
    Loaded l;
    LoadText(kFullFile, &l);
    ASSERT_EQ(l.hr, D3D_OK);
    ASSERT_NE(l.mesh, nullptr);
    // Each optional block in the file adds its component: MeshNormals the normal, MeshVertexColors
    // the diffuse colour, MeshTextureCoords one texture set.
    EXPECT_EQ(l.mesh->GetFVF(), DWORD(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1));
    // 12 position + 12 normal + 4 colour + 8 texture bytes = 36.
    EXPECT_EQ(l.mesh->GetNumBytesPerVertex(), 36u);
    EXPECT_EQ(D3DXGetFVFVertexSize(l.mesh->GetFVF()), 36u);
    EXPECT_EQ(l.mesh->GetNumVertices(), 4u);
    EXPECT_EQ(l.mesh->GetNumFaces(), 2u);  // the quad is a fan of two triangles
    // Child's (0,5,0) then Root's (10,0,0).
    std::vector<Vtx> p = Positions(l.mesh);
    EXPECT_FLOAT_EQ(p[0].x, 10.0f);
    EXPECT_FLOAT_EQ(p[0].y, 5.0f);
    EXPECT_FLOAT_EQ(p[2].x, 11.0f);
    EXPECT_FLOAT_EQ(p[2].y, 6.0f);
    // Vertex layout: position, normal, colour, texture coordinates.
    BYTE* vb = nullptr;
    ASSERT_EQ(l.mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&vb)), D3D_OK);
    float n[3], uv[2];
    DWORD colour;
    // Offset 36 starts vertex 1, whose normal sits at +12, colour at +24 and texture coordinates
    // at +28.
    std::memcpy(n, vb + 36 + 12, 12);
    std::memcpy(&colour, vb + 36 + 24, 4);
    std::memcpy(uv, vb + 36 + 28, 8);
    l.mesh->UnlockVertexBuffer();
    EXPECT_FLOAT_EQ(n[2], -1.0f);
    // Vertex 1's colour (1,0,0,1) packs as ARGB: alpha 0xFF, red 0xFF, green and blue 0, giving
    // 0xFFFF0000. The single file normal (0,0,-1) serves every corner.
    EXPECT_EQ(colour, 0xFFFF0000u);
    EXPECT_FLOAT_EQ(uv[0], 0.0f);
    EXPECT_FLOAT_EQ(uv[1], 0.0f);
    // Fan order: (0, 1, 2), (0, 2, 3).
    WORD* ib = nullptr;
    ASSERT_EQ(l.mesh->LockIndexBuffer(0, reinterpret_cast<void**>(&ib)), D3D_OK);
    std::vector<WORD> idx(ib, ib + 6);
    l.mesh->UnlockIndexBuffer();
    // A polygon of n corners becomes n-2 triangles that all share its first corner.
    EXPECT_EQ(idx, (std::vector<WORD>{0, 1, 2, 0, 2, 3}));

    // Materials come out in list order: the referenced SharedRed first, then the inline Green.
    ASSERT_EQ(l.numMats, 2u);
    D3DXMATERIAL* m = static_cast<D3DXMATERIAL*>(l.mats->GetBufferPointer());
    EXPECT_FLOAT_EQ(m[0].MatD3D.Diffuse.r, 1.0f);
    EXPECT_FLOAT_EQ(m[0].MatD3D.Power, 5.0f);
    EXPECT_FLOAT_EQ(m[0].MatD3D.Specular.b, 0.3f);
    EXPECT_FLOAT_EQ(m[0].MatD3D.Emissive.b, 0.5f);
    // A material with no TextureFilename child gets a null name rather than an empty string.
    EXPECT_EQ(m[0].pTextureFilename, nullptr);
    EXPECT_FLOAT_EQ(m[1].MatD3D.Diffuse.a, 0.5f);
    ASSERT_NE(m[1].pTextureFilename, nullptr);
    EXPECT_STREQ(m[1].pTextureFilename, "Data\\\\Texture\\\\green.bmp");
    // The one listed face number is repeated for the rest: both triangles use material 1.
    DWORD count = 0;
    // Called with a null table, GetAttributeTable only reports the number of ranges; the second
    // call fills one.
    l.mesh->GetAttributeTable(nullptr, &count);
    ASSERT_EQ(count, 1u);
    D3DXATTRIBUTERANGE r;
    l.mesh->GetAttributeTable(&r, &count);
    // Attribute 1 is Green, the second material in the list.
    EXPECT_EQ(r.AttribId, 1u);
    EXPECT_EQ(r.FaceCount, 2u);
    // Two triangles sharing the diagonal are each other's neighbour.
    ASSERT_NE(l.adj, nullptr);
    // Three neighbours per face, in edge order: face 0's edges (0,1), (1,2), (2,0) are a[0..2],
    // and face 1's edges (0,2), (2,3), (3,0) are a[3..5].
    const DWORD* a = static_cast<const DWORD*>(l.adj->GetBufferPointer());
    EXPECT_EQ(a[2], 1u);  // edge (2, 0) of face 0
    EXPECT_EQ(a[3], 0u);  // edge (0, 2) of face 1
}

TEST(StaticMesh, SplitsAVertexOnlyWhereItHasSeveralNormals) {
    // A pyramid with one normal per face: the apex meets four normals, each base corner three.
    const std::string pyramid = MeshFile(R"(5;
 -1;0;-1;, 1;0;-1;, 1;0;1;, -1;0;1;, 0;2;0;;
 5;
 4;0,3,2,1;, 3;0,4,1;, 3;1,4,2;, 3;2,4,3;, 3;3,4,0;;
 MeshNormals { 5; 0;-1;0;, 0;0.5;-1;, 1;0.5;0;, 0;0.5;1;, -1;0.5;0;;
  5; 4;0,0,0,0;, 3;1,1,1;, 3;2,2,2;, 3;3,3,3;, 3;4,4,4;; }
)");
    Loaded split;
    LoadText(pyramid, &split);
    ASSERT_EQ(split.hr, D3D_OK);
    // The apex's four normals need 3 extra copies and each base corner's three need 2 more each: 5
    // + 3 + 4 × 2 = 16.
    ASSERT_EQ(split.mesh->GetNumVertices(), 16u);  // 4 base + 12 side corners
    std::vector<Vtx> p = Positions(split.mesh);
    // The file's five vertices come first, in file order.
    EXPECT_FLOAT_EQ(p[4].y, 2.0f);
    // Without a MeshMaterialList the count stays 0 even though the faces still carry attribute 0.
    EXPECT_EQ(split.numMats, 0u);  // no material list, no materials

    // The same pyramid with one normal per vertex is not split.
    const std::string smooth = MeshFile(R"(5;
 -1;0;-1;, 1;0;-1;, 1;0;1;, -1;0;1;, 0;2;0;;
 5;
 4;0,3,2,1;, 3;0,4,1;, 3;1,4,2;, 3;2,4,3;, 3;3,4,0;;
 MeshNormals { 5; -1;0;-1;, 1;0;-1;, 1;0;1;, -1;0;1;, 0;1;0;;
  5; 4;0,3,2,1;, 3;0,4,1;, 3;1,4,2;, 3;2,4,3;, 3;3,4,0;; }
)");
    Loaded one;
    LoadText(smooth, &one);
    ASSERT_EQ(one.hr, D3D_OK);
    EXPECT_EQ(one.mesh->GetNumVertices(), 5u);

    // Bounding spheres: the mean of every vertex in the buffer, duplicates included.
    D3DXVECTOR3 c;
    float r = 0;
    void* vb = nullptr;
    split.mesh->LockVertexBuffer(0, &vb);
    ASSERT_EQ(D3DXComputeBoundingSphere(static_cast<D3DXVECTOR3*>(vb), split.mesh->GetNumVertices(),
                                        D3DXGetFVFVertexSize(split.mesh->GetFVF()), &c, &r),
              D3D_OK);
    split.mesh->UnlockVertexBuffer();
    EXPECT_FLOAT_EQ(c.x, 0.0f);
    // Apex y = 2 counted 4 times over 16 vertices: 8 / 16 = 0.5. The base is symmetric in x and z,
    // so those means are 0.
    EXPECT_FLOAT_EQ(c.y, 0.5f);  // apex 4 times of 16
    EXPECT_FLOAT_EQ(c.z, 0.0f);
    // From (0,0.5,0) a base corner (±1,0,±1) is sqrt(1 + 0.25 + 1) = 1.5 away, and the apex is 2 -
    // 0.5 = 1.5 away.
    EXPECT_FLOAT_EQ(r, 1.5f);
    one.mesh->LockVertexBuffer(0, &vb);
    D3DXComputeBoundingSphere(static_cast<D3DXVECTOR3*>(vb), 5, one.mesh->GetNumBytesPerVertex(), &c, &r);
    one.mesh->UnlockVertexBuffer();
    // Five vertices give a mean y of 2 / 5 = 0.4. The apex is then 1.6 away, farther than a base
    // corner at sqrt(2.16) ≈ 1.47.
    EXPECT_FLOAT_EQ(c.y, 0.4f);
    EXPECT_FLOAT_EQ(r, 1.6f);
}

TEST(StaticMesh, CollapsesMeshesWithMaterialsNumberedMeshByMesh) {
    const char* text = R"(xof 0302txt 0032
Frame A {
 Mesh { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;;
  MeshMaterialList { 2; 2; 1, 0;;
   Material { 1;0;0;1;; 0; 0;0;0;; 0;0;0;; }
   Material { 0;1;0;1;; 0; 0;0;0;; 0;0;0;; } } }
}
Frame B {
 FrameTransformMatrix { 0,0,-1,0, 0,1,0,0, 1,0,0,0, 0,0,0,1;; }
 Mesh { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;;
  MeshNormals { 1; 1;0;0;; 1; 3;0,0,0;; } }
}
)";
    Loaded l;
    LoadText(text, &l);
    ASSERT_EQ(l.hr, D3D_OK);
    // Each mesh contributes one triangle and three vertices.
    EXPECT_EQ(l.mesh->GetNumFaces(), 2u);
    // Mesh A lists two face materials for its one face; the extra entry is ignored and the face
    // uses material 1.
    EXPECT_EQ(l.mesh->GetNumVertices(), 6u);
    // The material-less mesh gets a white material of its own (number 2) beside the first mesh's two.
    ASSERT_EQ(l.numMats, 3u);
    D3DXMATERIAL* m = static_cast<D3DXMATERIAL*>(l.mats->GetBufferPointer());
    EXPECT_FLOAT_EQ(m[2].MatD3D.Diffuse.g, 1.0f);
    D3DXATTRIBUTERANGE r[3];
    // n goes in as the capacity of r and comes back as the number of ranges written.
    DWORD n = 3;
    l.mesh->GetAttributeTable(r, &n);
    // Material 0 is used by no face, so only materials 1 and 2 get ranges.
    ASSERT_EQ(n, 2u);
    EXPECT_EQ(r[0].AttribId, 1u);
    EXPECT_EQ(r[1].AttribId, 2u);
    // Frame B turns +x into -z: the normal follows, the point (1,0,0) moves to (0,0,-1).
    BYTE* vb = nullptr;
    l.mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&vb));
    float p[3], nn[3];
    std::memcpy(p, vb + 5 * 24, 12);
    std::memcpy(nn, vb + 5 * 24 + 12, 12);
    l.mesh->UnlockVertexBuffer();
    EXPECT_FLOAT_EQ(p[2], -1.0f);
    EXPECT_NEAR(nn[0], 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(nn[2], -1.0f);
}

// Frame matrices apply child first, then parent; normals follow by the inverse transpose, kept
// pointing out of a mirrored frame; a point is divided by its w unless w is zero.
TEST(StaticMesh, FrameMatricesPlacePointsAndNormals) {
    // One triangle: (1,2,3), (0,0,0), (1,0,0) with normals +y, +z, +x.
    const std::string tri =
        "Mesh { 3; 1;2;3;, 0;0;0;, 1;0;0;; 1; 3;0,1,2;;\n"
        " MeshNormals { 3; 0;1;0;, 0;0;1;, 1;0;0;; 1; 3;0,1,2;; } }\n";
    // s normalises (-1,2,0), the first normal's expected direction in the shear case.
    const float s = 1.0f / std::sqrt(5.0f);
    struct Case {
        const char* what;
        std::string text;
        float p0[3], p1[3], n0[3], n1[3], n2[3];
    };
    const Case cases[] = {
        // Parent: x doubled, z mirrored, moved 10 along x. Child: y gains x (a shear).
        {"shear inside a mirrored, scaled parent",
         "Frame P { FrameTransformMatrix { 2,0,0,0, 0,1,0,0, 0,0,-1,0, 10,0,0,1;; }\n"
         " Frame C { FrameTransformMatrix { 1,1,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }\n" + tri + " } }\n",
         {12.0f, 3.0f, -3.0f}, {10.0f, 0.0f, 0.0f}, {-s, 2.0f * s, 0.0f}, {0.0f, 0.0f, -1.0f}, {1.0f, 0.0f, 0.0f}},
        {"w of two halves the point",
         "Frame W { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,2;; }\n" + tri + " }\n",
         {0.5f, 1.0f, 1.5f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}},
        {"w of zero leaves the point undivided",
         "Frame Z { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 4,0,0,0;; }\n" + tri + " }\n",
         {5.0f, 2.0f, 3.0f}, {4.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Loaded l;
        LoadText("xof 0303txt 0032\n" + c.text, &l);
        ASSERT_EQ(l.hr, D3D_OK);
        ASSERT_EQ(l.mesh->GetNumVertices(), 3u);
        DWORD stride = l.mesh->GetNumBytesPerVertex();
        BYTE* vb = nullptr;
        ASSERT_EQ(l.mesh->LockVertexBuffer(D3DLOCK_READONLY, reinterpret_cast<void**>(&vb)), D3D_OK);
        // Reads six floats per vertex, a position then a normal, which relies on the XYZ|NORMAL
        // layout these files produce.
        float v[3][6];
        for (int i = 0; i < 3; ++i) std::memcpy(v[i], vb + i * stride, sizeof v[i]);
        l.mesh->UnlockVertexBuffer();
        // The third vertex's position is not checked; only its normal is compared.
        const float* want[3][2] = {{c.p0, c.n0}, {c.p1, c.n1}, {nullptr, c.n2}};
        for (int i = 0; i < 3; ++i) {
            for (int k = 0; k < 3; ++k) {
                if (want[i][0]) {
                    EXPECT_FLOAT_EQ(v[i][k], want[i][0][k]) << "position " << i << "." << k;
                }
                // Normals are compared within a tolerance because they are normalised, as with s.
                EXPECT_NEAR(v[i][3 + k], want[i][1][k], 1e-6f) << "normal " << i << "." << k;
            }
        }
    }
}

// A unit cube from -1 to 1 with 12 triangles.
const char* kCube = R"(xof 0303txt 0032
Mesh { 8;
 -1;-1;-1;, -1;1;-1;, 1;1;-1;, 1;-1;-1;, -1;-1;1;, -1;1;1;, 1;1;1;, 1;-1;1;;
 6; 4;0,1,2,3;, 4;7,6,5,4;, 4;4,5,1,0;, 4;3,2,6,7;, 4;1,5,6,2;, 4;4,0,3,7;; }
)";

TEST(Intersect, NearestHitOnFacesEdgesAndVertices) {
    Loaded l;
    LoadText(kCube, &l);
    ASSERT_EQ(l.hr, D3D_OK);
    struct Case {
        D3DXVECTOR3 from, dir;
        bool hit;
        float dist;
    } cases[] = {
        {{0, 10, 0}, {0, -1, 0}, true, 9.0f},     // face centre
        {{1, 10, 1}, {0, -1, 0}, true, 9.0f},     // a corner vertex
        {{0, 10, 1}, {0, -1, 0}, true, 9.0f},     // an outer edge
        {{0.5f, 10, 0.5f}, {0, -1, 0}, true, 9.0f},  // on the diagonal between the top's two triangles
        {{0, 0, 0}, {0, -1, 0}, true, 1.0f},      // from inside: the far side counts
        {{0, 0, 0}, {1, 0, 0}, true, 1.0f},
        {{0, 10, 0}, {0, 1, 0}, false, 0.0f},     // the mesh is behind the ray
        {{2, 10, 0}, {0, -1, 0}, false, 0.0f},    // beside the mesh
        {{1.0001f, 10, 0}, {0, -1, 0}, false, 0.0f},
        {{-5, 0, 0}, {1, 0, 0}, true, 4.0f},      // from the side: the near face, not the far one
        {{0, -1, 0}, {0, -1, 0}, true, 0.0f},     // starting on the surface: t = 0
    };
    for (const Case& c : cases) {
        // hit starts TRUE, dist at -1 and face at 99, so a miss must clear hit and a hit must
        // overwrite both face and dist.
        BOOL hit = TRUE;
        float dist = -1.0f;
        DWORD face = 99;
        // Barycentric outputs and the all-hits list are not requested.
        ASSERT_EQ(D3DXIntersect(l.mesh, &c.from, &c.dir, &hit, &face, nullptr, nullptr, &dist, nullptr, nullptr),
                  D3D_OK);
        EXPECT_EQ(hit != FALSE, c.hit) << c.from.x << "," << c.from.y << "," << c.from.z;
        if (c.hit) {
            EXPECT_NEAR(dist, c.dist, 1e-5f);
            // The cube has 12 triangles, so any real face index is below 12.
            EXPECT_LT(face, 12u);
        } else {
            EXPECT_EQ(dist, -1.0f);  // a miss leaves the distance alone
        }
    }
}

TEST(Normals, ComputedForACloneWithoutNormals) {
    Loaded l;
    LoadText(kCube, &l);
    ASSERT_EQ(l.hr, D3D_OK);
    // The cube file has no normals, so the mesh holds positions only.
    EXPECT_EQ(l.mesh->GetFVF(), DWORD(D3DFVF_XYZ));
    ID3DXMesh* clone = nullptr;
    ASSERT_EQ(l.mesh->CloneMeshFVF(l.mesh->GetOptions(), l.mesh->GetFVF() | D3DFVF_NORMAL, nullptr, &clone), D3D_OK);
    ASSERT_EQ(clone->GetNumBytesPerVertex(), 24u);
    // Normals are computed without an adjacency array.
    ASSERT_EQ(D3DXComputeNormals(clone, nullptr), D3D_OK);
    BYTE* vb = nullptr;
    clone->LockVertexBuffer(0, reinterpret_cast<void**>(&vb));
    for (DWORD v = 0; v < 8; ++v) {
        float p[3], n[3];
        std::memcpy(p, vb + v * 24, 12);
        std::memcpy(n, vb + v * 24 + 12, 12);
        // Each corner's normal points outward along the corner's diagonal.
        float s = 1.0f / std::sqrt(3.0f);
        EXPECT_NEAR(n[0], p[0] * s, 1e-5f);
        EXPECT_NEAR(n[1], p[1] * s, 1e-5f);
        EXPECT_NEAR(n[2], p[2] * s, 1e-5f);
    }
    clone->UnlockVertexBuffer();
    DWORD tableSize = 0;
    clone->GetAttributeTable(nullptr, &tableSize);
    // With no material list, every face of the clone stays in one attribute range.
    EXPECT_EQ(tableSize, 1u);
    clone->Release();
    // A clone to a format the meshes cannot hold is refused.
    ID3DXMesh* bad = reinterpret_cast<ID3DXMesh*>(1);
    EXPECT_NE(l.mesh->CloneMeshFVF(0, D3DFVF_XYZRHW, nullptr, &bad), D3D_OK);
    EXPECT_EQ(bad, nullptr);
}

TEST(StaticMesh, ClonesToEveryFormatMeshesHoldAndRefusesTheRest) {
    Loaded l;
    LoadText(kFullFile, &l);
    ASSERT_EQ(l.hr, D3D_OK);
    // Position 0, point size 12, colour 16, specular 20, two 2-D sets from 24: the one set there is comes along.
    ID3DXMesh* clone = nullptr;
    // 12 position + 4 point size + 4 colour + 4 specular + 2 sets × 8 = 40 bytes.
    const DWORD fvf = D3DFVF_XYZ | D3DFVF_PSIZE | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2;
    ASSERT_EQ(l.mesh->CloneMeshFVF(0, fvf, nullptr, &clone), D3D_OK);
    EXPECT_EQ(clone->GetNumBytesPerVertex(), 40u);
    BYTE* vb = nullptr;
    ASSERT_EQ(clone->LockVertexBuffer(0, reinterpret_cast<void**>(&vb)), D3D_OK);
    const BYTE* v3 = vb + 3 * 40;
    float pos[3], psize, uv[4];
    DWORD colour, specular;
    std::memcpy(pos, v3, 12);
    std::memcpy(&psize, v3 + 12, 4);
    std::memcpy(&colour, v3 + 16, 4);
    std::memcpy(&specular, v3 + 20, 4);
    std::memcpy(uv, v3 + 24, 16);
    clone->UnlockVertexBuffer();
    clone->Release();
    // Vertex 3 at (1,0,0) moves by (0,5,0) and then (10,0,0), ending at (11,5,0).
    EXPECT_FLOAT_EQ(pos[0], 11.0f);
    EXPECT_FLOAT_EQ(pos[1], 5.0f);
    EXPECT_EQ(psize, 0.0f);
    // Vertex 3's colour (0,0,1,0.5) packs to alpha 0x80 and blue 0xFF. Point size and specular are
    // absent from the source, so they are zero.
    EXPECT_EQ(colour, 0x800000FFu);
    EXPECT_EQ(specular, 0u);
    // Set 0 carries the file's (1,1); set 1 has no source and is zero-filled.
    EXPECT_EQ(uv[0], 1.0f);
    EXPECT_EQ(uv[1], 1.0f);
    EXPECT_EQ(uv[2], 0.0f);
    EXPECT_EQ(uv[3], 0.0f);

    // Meshes hold XYZ positions and 2-D texture sets only.
    const DWORD refused[] = {D3DFVF_XYZB1 | D3DFVF_NORMAL,
                             D3DFVF_XYZW,
                             D3DFVF_XYZ | D3DFVF_TEX1 | (1u << 16),
                             D3DFVF_XYZ | D3DFVF_TEX2 | (3u << 18),
                             D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_LASTBETA_D3DCOLOR,
                             D3DFVF_XYZ | 0x900,
                             D3DFVF_NORMAL};
    for (DWORD bad : refused) {
        // Starts non-null so the check shows every refused clone writes null to the output.
        ID3DXMesh* m = reinterpret_cast<ID3DXMesh*>(1);
        EXPECT_EQ(l.mesh->CloneMeshFVF(0, bad, nullptr, &m), D3DERR_INVALIDCALL) << std::hex << bad;
        EXPECT_EQ(m, nullptr);
    }
}

TEST(StaticMesh, VertexBufferObjectSharesTheMeshData) {
    Loaded l;
    LoadText(kCube, &l);
    ASSERT_EQ(l.hr, D3D_OK);
    IDirect3DVertexBuffer9* vb = nullptr;
    ASSERT_EQ(l.mesh->GetVertexBuffer(&vb), D3D_OK);
    // The mesh is released here, and l.mesh is cleared below so the Loaded destructor does not
    // release it a second time.
    l.mesh->Release();  // the buffer keeps the mesh alive
    l.mesh = nullptr;
    void* p = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &p, 0), D3D_OK);
    float first[3];
    std::memcpy(first, p, 12);
    // Vertex 0 of the cube is (-1,-1,-1).
    EXPECT_FLOAT_EQ(first[1], -1.0f);
    vb->Unlock();
    D3DVERTEXBUFFER_DESC d;
    vb->GetDesc(&d);
    // 8 vertices × 12 bytes of position only = 96 bytes.
    EXPECT_EQ(d.Size, 8u * 12u);
    // Offset 100 is past the 96-byte buffer.
    EXPECT_NE(vb->Lock(100, 0, &p, 0), D3D_OK);  // past the end
    vb->Release();
}

// Meshes, their buffers and clones count among the live objects until their last reference goes.
TEST(StaticMesh, MeshesBuffersAndClonesCountAsLiveUntilTheirLastRelease) {
    const int before = TestLiveD3DObjects();
    {
        Loaded l;
        LoadText(kFullFile, &l);
        ASSERT_EQ(l.hr, D3D_OK);
        // Loading adds three live objects because the adjacency and material buffers were both
        // requested.
        EXPECT_EQ(TestLiveD3DObjects(), before + 3);  // the mesh, its adjacency and its materials
        ID3DXMesh* clone = nullptr;
        ASSERT_EQ(l.mesh->CloneMeshFVF(0, D3DFVF_XYZ, nullptr, &clone), D3D_OK);
        IDirect3DVertexBuffer9* vb = nullptr;
        ASSERT_EQ(clone->GetVertexBuffer(&vb), D3D_OK);
        // The clone and its vertex buffer add two more.
        EXPECT_EQ(TestLiveD3DObjects(), before + 5);
        // The vertex buffer holds its mesh: while it is kept, both stay alive.
        EXPECT_EQ(clone->Release(), 1u);
        EXPECT_EQ(TestLiveD3DObjects(), before + 5);
        EXPECT_EQ(vb->Release(), 0u);
        EXPECT_EQ(TestLiveD3DObjects(), before + 3);
    }
    // Leaving the scope runs the Loaded destructor, which releases the last three.
    EXPECT_EQ(TestLiveD3DObjects(), before);
}

TEST(StaticMesh, BadInputFailsCleanlyOrSkipsTheBadElement) {
    // A valid one-triangle body that each case breaks or extends.
    const std::string tri = "3; 0;0;0;, 0;1;0;, 1;0;0;;\n 1; 3;0,1,2;;\n";
    struct Case {
        const char* what;
        std::string text;
        bool loads;
        DWORD faces;
    } cases[] = {
        {"empty file", "", false, 0},
        {"wrong header", "xof 0303bin 0032\nMesh { " + tri + " }", false, 0},
        {"no mesh", "xof 0303txt 0032\nHeader { 1; 0; 1; }\n", false, 0},
        {"truncated", MeshFile(tri).substr(0, 40), false, 0},
        {"unclosed object", "xof 0303txt 0032\nMesh { " + tri, false, 0},
        {"unterminated string", MeshFile(tri + "MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; "
                                               "TextureFilename { \"abc; } } }"),
         false, 0},
        {"vertex count larger than the data", MeshFile("30; 0;0;0;, 0;1;0;, 1;0;0;;\n 1; 3;0,1,2;;"), false, 0},
        {"face count larger than the data", MeshFile("3; 0;0;0;, 0;1;0;, 1;0;0;;\n 9; 3;0,1,2;;"), false, 0},
        {"huge count", MeshFile("4000000000; 0;0;0;;\n 1; 3;0,1,2;;"), false, 0},
        {"polygon size larger than the data", MeshFile("3; 0;0;0;, 0;1;0;, 1;0;0;;\n 1; 300;0,1,2;;"), false, 0},
        {"index out of range", MeshFile("3; 0;0;0;, 0;1;0;, 1;0;0;;\n 1; 3;0,1,3;;"), false, 0},
        {"negative index", MeshFile("3; 0;0;0;, 0;1;0;, 1;0;0;;\n 1; 3;0,1,-1;;"), false, 0},
        {"fractional count", MeshFile("3.5; 0;0;0;, 0;1;0;, 1;0;0;;\n 1; 3;0,1,2;;"), false, 0},
        {"NaN coordinate", MeshFile("3; 0;nan;0;, 0;1;0;, 1;0;0;;\n 1; 3;0,1,2;;"), false, 0},
        {"printed NaN", MeshFile("3; 0;1.#QNAN0;0;, 0;1;0;, 1;0;0;;\n 1; 3;0,1,2;;"), false, 0},
        {"coordinate beyond float", MeshFile("3; 0;1e39;0;, 0;1;0;, 1;0;0;;\n 1; 3;0,1,2;;"), false, 0},
        {"coordinate beyond double", MeshFile("3; 0;1e999;0;, 0;1;0;, 1;0;0;;\n 1; 3;0,1,2;;"), false, 0},
        {"normal index out of range", MeshFile(tri + "MeshNormals { 1; 0;0;1;; 1; 3;0,0,1;; }"), false, 0},
        {"normal faces differ", MeshFile(tri + "MeshNormals { 1; 0;0;1;; 1; 4;0,0,0,0;; }"), false, 0},
        {"texture coordinates fewer than vertices", MeshFile(tri + "MeshTextureCoords { 2; 0;0;, 1;1;; }"), false, 0},
        {"vertex colour for a missing vertex", MeshFile(tri + "MeshVertexColors { 1; 7;1;1;1;1;;; }"), false, 0},
        {"material index out of range",
         MeshFile(tri + "MeshMaterialList { 1; 1; 3;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } }"), false, 0},
        {"fewer materials than listed", MeshFile(tri + "MeshMaterialList { 2; 1; 1;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } }"),
         false, 0},
        {"reference to a missing material", MeshFile(tri + "MeshMaterialList { 1; 1; 0;; { Nowhere } }"), false, 0},
        {"short material", MeshFile(tri + "MeshMaterialList { 1; 1; 0;; Material { 1;1;1;; } }"), false, 0},
        {"bad frame matrix", "xof 0303txt 0032\nFrame F { FrameTransformMatrix { 1,0,0; } Mesh { " + tri + " } }", false, 0},
        {"nested too deeply", "xof 0303txt 0032\n" + std::string(200, 'A') + "", false, 0},
        {"material list longer than the faces",
         MeshFile(tri + "MeshMaterialList { 1; 3; 0,0,0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } }"), true, 1},
        {"empty material face list", MeshFile(tri + "MeshMaterialList { 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } }"),
         true, 1},
        {"degenerate polygons are dropped", MeshFile("3; 0;0;0;, 0;1;0;, 1;0;0;;\n 3; 3;0,1,2;, 2;0,1;, 1;2;;"), true, 1},
        {"extra values after the data", MeshFile(tri + "1;2;3;"), true, 1},
    };
    // Deep nesting built as objects, not just words.
    std::string deep = "xof 0303txt 0032\n";
    // Opens 100 nested Frame objects that are never closed, replacing the 200 plain letters of the
    // table entry.
    for (int i = 0; i < 100; ++i) deep += "Frame {\n";
    for (Case& c : cases)
        if (std::string(c.what) == "nested too deeply") c.text = deep;
    // Baseline taken before any case, so the check after each case catches leaks from failed loads
    // as well as successful ones.
    const int live = TestLiveD3DObjects();
    for (const Case& c : cases) {
        {
            Loaded l;
            LoadText(c.text, &l);
            EXPECT_EQ(SUCCEEDED(l.hr), c.loads) << c.what;
            if (c.loads) {
                ASSERT_NE(l.mesh, nullptr) << c.what;
                EXPECT_EQ(l.mesh->GetNumFaces(), c.faces) << c.what;
            } else {
                // A failed load must leave every output empty, not half-filled.
                EXPECT_EQ(l.mesh, nullptr) << c.what;
                EXPECT_EQ(l.mats, nullptr) << c.what;
                EXPECT_EQ(l.numMats, 0u) << c.what;
            }
        }
        EXPECT_EQ(TestLiveD3DObjects(), live) << c.what << ": a mesh or buffer left behind";
    }
    // A file that does not exist.
    ID3DXMesh* m = nullptr;
    // The device, adjacency, materials, effects and count are all null here; only the mesh pointer
    // is checked.
    EXPECT_TRUE(FAILED(D3DXLoadMeshFromXA("/nonexistent/nothing.x", 0, nullptr, nullptr, nullptr, nullptr, nullptr, &m)));
    EXPECT_EQ(m, nullptr);
}

// Deterministic mutations of a valid file: every result either loads into a consistent mesh or fails.
TEST(XReaderFuzz, MutatedFilesNeverCrash) {
    const std::string base = kFullFile;
    // A fixed seed makes every run apply the same mutations.
    std::mt19937 rng(12345);
    // Characters and keywords from the format's own syntax, so mutations reach deeper than random
    // bytes would; sizeof - 1 excludes the terminating null.
    const char alphabet[] = "{};,\"<>#/0123456789.-eE xofMeshFrame\n";
    TempDir dir;
    int loaded = 0;
    for (int iter = 0; iter < 1500; ++iter) {
        std::string s = base;
        int edits = 1 + static_cast<int>(rng() % 4);
        // Stops early once a truncation or erase has emptied the string.
        for (int e = 0; e < edits && !s.empty(); ++e) {
            size_t at = rng() % s.size();
            // Four kinds of edit: replace one character, erase 1 to 8 characters, insert one
            // character, or cut the string at `at`.
            switch (rng() % 4) {
                case 0: s[at] = alphabet[rng() % (sizeof alphabet - 1)]; break;
                case 1: s.erase(at, 1 + rng() % 8); break;
                case 2: s.insert(at, 1, alphabet[rng() % (sizeof alphabet - 1)]); break;
                case 3: s.resize(at); break;
            }
        }
        // Straight from memory as well as through the file loader.
        xfile::Document doc;
        std::string err;
        // The parse result is ignored; the call only has to return without crashing.
        xfile::Parse(s.data(), s.size(), &doc, &err);
        std::string path = dir.Write("f.x", s);
        ID3DXMesh* m = nullptr;
        ID3DXBuffer* mats = nullptr;
        DWORD n = 0;
        if (SUCCEEDED(D3DXLoadMeshFromXA(path.c_str(), 0, nullptr, nullptr, &mats, nullptr, &n, &m))) {
            ++loaded;
            ASSERT_NE(m, nullptr);
            void* ip = nullptr;
            m->LockIndexBuffer(0, &ip);
            // Every index of every face must name an existing vertex.
            for (DWORD i = 0; i < m->GetNumFaces() * 3; ++i) ASSERT_LT(static_cast<WORD*>(ip)[i], m->GetNumVertices());
            m->UnlockIndexBuffer();
            DWORD* attr = nullptr;
            m->LockAttributeBuffer(0, &attr);
            // Each face's attribute must be below the material count, or 0 when there are no
            // materials.
            for (DWORD f = 0; f < m->GetNumFaces(); ++f) ASSERT_LT(attr[f], n > 0 ? n : 1u);
            m->UnlockAttributeBuffer();
            m->Release();
            if (mats) mats->Release();
        } else {
            ASSERT_EQ(m, nullptr);
        }
    }
    // Guards against a loader that rejects everything, which would pass every check above.
    EXPECT_GT(loaded, 0);  // some mutations (in comments, numbers) still load
}

}  // namespace
