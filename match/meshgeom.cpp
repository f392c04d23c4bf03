// Geometry helpers on loaded meshes: bounding spheres and ray tests.
#include "compat/d3d/d3d9.h"
#include "compat/d3dx/d3dx9mesh.h"
#include "match/match.h"
#include "platform/mesh.h"

HRESULT CreateSphere(XFILE* mesh, _SPHERE* thing) {
    // A mesh that failed to load has nothing to measure.
    if (mesh == nullptr || mesh->lpMesh == nullptr) return E_FAIL;
    IDirect3DVertexBuffer9* vb = nullptr;
    if (FAILED(mesh->lpMesh->GetVertexBuffer(&vb)) || vb == nullptr) return E_FAIL;
    void* data = nullptr;
    if (FAILED(vb->Lock(0, 0, &data, 0)) || data == nullptr) {
        vb->Release();
        return E_FAIL;
    }
    D3DXVECTOR3 centre;
    float radius = 0.0f;
    HRESULT hr = D3DXComputeBoundingSphere(static_cast<const D3DXVECTOR3*>(data), mesh->lpMesh->GetNumVertices(),
                                           D3DXGetFVFVertexSize(mesh->lpMesh->GetFVF()), &centre, &radius);
    vb->Unlock();
    vb->Release();
    if (FAILED(hr)) return hr;
    thing->Center = centre;
    thing->Radius = radius;
    return 1;
}

int Ray_PosToMesh(D3DXVECTOR3 StartPos, D3DXVECTOR3 vecDir, D3DXMATRIX TmpMatrix, XFILE GoalMesh, float* Distance) {
    if (GoalMesh.lpMesh == nullptr) return 0;
    // The ray is taken into the mesh's own space instead of moving the mesh.
    D3DXMATRIX inverse;
    if (D3DXMatrixInverse(&inverse, nullptr, &TmpMatrix) == nullptr) return 0;
    D3DXVECTOR3 end = StartPos + vecDir;
    D3DXVECTOR3 start, through;
    D3DXVec3TransformCoord(&start, &StartPos, &inverse);
    D3DXVec3TransformCoord(&through, &end, &inverse);
    D3DXVECTOR3 dir = through - start;
    D3DXVec3Normalize(&dir, &dir);
    BOOL hit = FALSE;
    float dist = 0.0f;
    D3DXIntersect(GoalMesh.lpMesh, &start, &dir, &hit, nullptr, nullptr, nullptr, &dist, nullptr, nullptr);
    if (!hit) return 0;
    *Distance = dist;
    return 1;
}
