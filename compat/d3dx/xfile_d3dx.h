// Internal to D3DX: turning built .x geometry into meshes and material lists.
#pragma once

#include <string>
#include <vector>

#include "compat/d3d/d3d_internal.h"
#include "compat/d3d/fvf.h"
#include "compat/d3dx/d3dx9mesh.h"
#include "compat/d3dx/xfile_mesh.h"

namespace xfile {

// The layout of a vertex format as meshes hold it; valid is false for formats the meshes do not
// handle (anything but XYZ positions with 2-D texture coordinates), so their sets lie end to end.
d3dcompat::FvfLayout MeshLayoutOf(DWORD fvf);

DWORD FvfOf(const MeshGeometry& g);

// Orders the triangles by attribute (stable), as loaded meshes are.
void SortFaces(MeshGeometry* g);

// A mesh of the geometry's vertices (laid out by FvfOf) and triangles in their order, with its
// attribute table (one entry per run of equal attributes). The device may be null (the mesh then cannot draw).
HRESULT CreateMeshFromGeometry(const MeshGeometry& g, DWORD options, IDirect3DDevice9* device, ID3DXMesh** out);

D3DMATERIAL9 ToD3DMaterial(const MeshMaterial& m);

// The materials as D3DXMATERIAL records with their texture names held in the same buffer.
HRESULT CreateMaterialBuffer(const std::vector<MeshMaterial>& mats, ID3DXBuffer** out);

// Three neighbouring faces per face (0xFFFFFFFF where an edge has none), matching edges by the
// vertices' file positions.
std::vector<DWORD> ComputeAdjacency(const MeshGeometry& g);

}  // namespace xfile
