// Interpretation of .x data objects: meshes (with normals, texture coordinates, vertex colours,
// materials and skin weights) and frame matrices.
#pragma once

#include <string>
#include <vector>

#include "compat/d3d/d3d9types.h"
#include "compat/d3dx/d3dx9math.h"
#include "compat/d3dx/xfile.h"

namespace xfile {

bool TypeIs(const Object& o, const char* type);  // template names compare without regard to case

struct MeshMaterial {
    float diffuse[4] = {0, 0, 0, 0};
    float power = 0;
    float specular[3] = {0, 0, 0};
    float emissive[3] = {0, 0, 0};
    bool hasTexture = false;
    std::string texture;  // exactly as the file stores it
};

struct SkinBone {
    std::string name;
    D3DMATRIX offset;
    std::vector<DWORD> vertices;  // built-vertex indices (duplicates included)
    std::vector<float> weights;
};

// A mesh as built for drawing: one vertex per distinct (position, normal) pairing of the file,
// the file's vertices first in file order, then the duplicates in order of first use.
struct MeshGeometry {
    std::string name;
    bool hasNormals = false, hasUV = false, hasColors = false;
    std::vector<D3DVECTOR> pos, normal;
    std::vector<float> uv;        // 2 per vertex
    std::vector<DWORD> color;     // ARGB per vertex
    std::vector<DWORD> source;    // file vertex each built vertex comes from
    std::vector<DWORD> indices;   // 3 per triangle (polygons become fans)
    std::vector<DWORD> attrib;    // material number per triangle
    bool hasMaterialList = false;
    std::vector<MeshMaterial> materials;
    bool skinned = false;
    std::vector<SkinBone> bones;

    DWORD NumVertices() const { return static_cast<DWORD>(pos.size()); }
    DWORD NumFaces() const { return static_cast<DWORD>(attrib.size()); }
};

bool BuildMesh(const Object& mesh, const Document& doc, MeshGeometry* out, std::string* error);

// Positions by m as points, normals by the inverse transpose of its 3 x 3 part (renormalised).
void TransformMesh(MeshGeometry* g, const D3DXMATRIX& m);

// Appends src to dst (vertices, triangles, materials; src's material numbers are offset).
void AppendMesh(MeshGeometry* dst, const MeshGeometry& src);

bool ReadMatrix(const Object& o, D3DMATRIX* m);  // 16 floats, row by row

}  // namespace xfile
