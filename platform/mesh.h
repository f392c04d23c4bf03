// Static meshes and textures.
#pragma once

#include "compat/d3d/d3d9.h"
#include "compat/d3dx/d3dx9mesh.h"
#include "compat/d3dx/d3dx9tex.h"

// One loaded static mesh with its materials and one texture per material.
struct XFILE {
    LPD3DXMESH lpMesh;               // null when nothing is loaded
    DWORD MaterialNum;               // material i belongs to subset i
    D3DMATERIAL9* lpMaterial;        // MaterialNum entries, ambient = diffuse
    LPDIRECT3DTEXTURE9* lpText;      // MaterialNum entries, null where there is no texture

    XFILE();
};

// Loads a .x file into an empty record; on failure shows a message and leaves it empty.
void LoadMesh(XFILE* XFile, LPCSTR FName);
// Draws every subset with its material and texture under the caller's world transform.
void DrawMesh(XFILE* XFile);
// Releases everything the record holds; harmless on an empty record.
void ReleaseMesh(XFILE* XFile);
// Creates a W x H texture (0: the picture's size) from a picture with colour key Color (0: none).
// Stores null when the picture cannot be loaded.
void LoadText(LPDIRECT3DTEXTURE9* lpTex, LPCSTR fname, int32_t W, int32_t H, DWORD Color);
