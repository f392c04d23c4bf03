// D3DX meshes, buffers, intersection, bounding spheres, normals.
// Meshes keep their vertices and indices in system memory and draw through the device's
// DrawIndexedPrimitiveUP. A mesh made without a device works for everything but drawing.
#pragma once

#include "compat/d3d/d3d9.h"
#include "compat/d3dx/d3dx9math.h"

#ifndef D3DX_DEFAULT
#define D3DX_DEFAULT ((UINT)-1)
#endif

// Mesh options.
#define D3DXMESH_32BIT 0x001
#define D3DXMESH_SYSTEMMEM 0x110
#define D3DXMESH_MANAGED 0x220
#define D3DXMESH_VB_MANAGED 0x010
#define D3DXMESH_IB_MANAGED 0x200

#define D3DXERR_INVALIDDATA ((HRESULT)0x88760B59u)
#define D3DXERR_INVALIDMESH ((HRESULT)0x88760B54u)

// A block of memory handed out by D3DX (the material list of a loaded mesh).
struct ID3DXBuffer : public IUnknown {
    virtual void* GetBufferPointer() = 0;
    virtual DWORD GetBufferSize() = 0;
};
typedef ID3DXBuffer* LPD3DXBUFFER;
HRESULT D3DXCreateBuffer(DWORD NumBytes, ID3DXBuffer** ppBuffer);

// A material as a .x file gives it: the Direct3D material and its texture file name (null when none).
struct D3DXMATERIAL {
    D3DMATERIAL9 MatD3D;
    LPSTR pTextureFilename;
};
typedef D3DXMATERIAL* LPD3DXMATERIAL;

// Effect instances are never produced; the type exists for the allocator's signature.
struct D3DXEFFECTDEFAULT;
struct D3DXEFFECTINSTANCE {
    LPSTR pEffectFilename;
    DWORD NumDefaults;
    D3DXEFFECTDEFAULT* pDefaults;
};
typedef D3DXEFFECTINSTANCE* LPD3DXEFFECTINSTANCE;

// One run of faces with the same attribute (subset) id, after the mesh is sorted by attribute.
struct D3DXATTRIBUTERANGE {
    DWORD AttribId;
    DWORD FaceStart;
    DWORD FaceCount;
    DWORD VertexStart;
    DWORD VertexCount;
};
typedef D3DXATTRIBUTERANGE* LPD3DXATTRIBUTERANGE;

struct ID3DXMesh;
typedef ID3DXMesh* LPD3DXMESH;

struct ID3DXBaseMesh : public IUnknown {
    // Draws the triangles of one attribute id with the device's current states (sets the mesh's FVF).
    virtual HRESULT DrawSubset(DWORD AttribId) = 0;
    virtual DWORD GetNumFaces() = 0;
    virtual DWORD GetNumVertices() = 0;
    virtual DWORD GetFVF() = 0;
    virtual DWORD GetNumBytesPerVertex() = 0;
    virtual DWORD GetOptions() = 0;
    // The device the mesh was made for (with a reference); fails when it was made without one.
    virtual HRESULT GetDevice(IDirect3DDevice9** ppDevice) = 0;
    // Copies vertices (converted to the new layout; new fields start at zero), faces and attributes.
    virtual HRESULT CloneMeshFVF(DWORD Options, DWORD FVF, IDirect3DDevice9* pDevice, ID3DXMesh** ppCloneMesh) = 0;
    virtual HRESULT GetVertexBuffer(IDirect3DVertexBuffer9** ppVB) = 0;
    virtual HRESULT GetIndexBuffer(IDirect3DIndexBuffer9** ppIB) = 0;
    virtual HRESULT LockVertexBuffer(DWORD Flags, LPVOID* ppData) = 0;
    virtual HRESULT UnlockVertexBuffer() = 0;
    virtual HRESULT LockIndexBuffer(DWORD Flags, LPVOID* ppData) = 0;
    virtual HRESULT UnlockIndexBuffer() = 0;
    // With a null table only the count is written.
    virtual HRESULT GetAttributeTable(D3DXATTRIBUTERANGE* pAttribTable, DWORD* pAttribTableSize) = 0;
};

struct ID3DXMesh : public ID3DXBaseMesh {
    virtual HRESULT LockAttributeBuffer(DWORD Flags, DWORD** ppData) = 0;
    virtual HRESULT UnlockAttributeBuffer() = 0;
};

// Loads every mesh of a text .x file into one mesh: each transformed by its frames' matrices,
// materials in file order, one subset per material.
HRESULT D3DXLoadMeshFromXA(LPCSTR pFilename, DWORD Options, IDirect3DDevice9* pD3DDevice,
                           ID3DXBuffer** ppAdjacency, ID3DXBuffer** ppMaterials, ID3DXBuffer** ppEffectInstances,
                           DWORD* pNumMaterials, ID3DXMesh** ppMesh);

// Nearest hit of a ray with any triangle of the mesh (either face, edges inclusive, t >= 0).
HRESULT D3DXIntersect(ID3DXBaseMesh* pMesh, const D3DXVECTOR3* pRayPos, const D3DXVECTOR3* pRayDir, BOOL* pHit,
                      DWORD* pFaceIndex, float* pU, float* pV, float* pDist, ID3DXBuffer** ppAllHits,
                      DWORD* pCountOfHits);

// Centre = mean of all positions, radius = the largest distance from it.
HRESULT D3DXComputeBoundingSphere(const D3DXVECTOR3* pFirstPosition, DWORD NumVertices, DWORD dwStride,
                                  D3DXVECTOR3* pCenter, float* pRadius);

// Vertex normals from the normalised, angle-weighted normals of the faces that use each vertex.
HRESULT D3DXComputeNormals(ID3DXBaseMesh* pMesh, const DWORD* pAdjacency);

UINT D3DXGetFVFVertexSize(DWORD FVF);
