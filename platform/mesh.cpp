// Static meshes and textures: loading, drawing and releasing XFILE records, loading pictures.
#include "platform/mesh.h"

#include <new>

#include "platform/directx9.h"
#include "platform/unread.h"

XFILE::XFILE() : lpMesh(nullptr), MaterialNum(0), lpMaterial(nullptr), lpText(nullptr) {}

// The message names no file: the path, as the caller asked for it, goes to stderr beside it.
static void MeshLoadError(LPCSTR FName, FILE_FAULT fault) {
    NameUnusableFile(FName, fault);
    MessageBoxA(nullptr, "メッシュが正常に読み込めませんでした。", "error", MB_OK);
}

void LoadMesh(XFILE* XFile, LPCSTR FName) {
    LPD3DXBUFFER lpD3DXBuffer = nullptr;
    HRESULT hr = D3DXLoadMeshFromXA(FName, D3DXMESH_MANAGED, CDirectX9::_CDirectX9_.lpD3DDevice, nullptr,
                                    &lpD3DXBuffer, nullptr, &XFile->MaterialNum, &XFile->lpMesh);
    if (FAILED(hr)) {
        XFile->lpMesh = nullptr;
        XFile->MaterialNum = 0;
        XFile->lpMaterial = nullptr;
        XFile->lpText = nullptr;
        MeshLoadError(FName, D3DXLoadFault(hr));
        return;
    }
    DWORD n = XFile->MaterialNum;
    XFile->lpMaterial = new (std::nothrow) D3DMATERIAL9[n ? n : 1];
    XFile->lpText = new (std::nothrow) LPDIRECT3DTEXTURE9[n ? n : 1]();
    if (!XFile->lpMaterial || !XFile->lpText) {
        // Out of memory: leave the record empty like any other failed load.
        delete[] XFile->lpMaterial;
        delete[] XFile->lpText;
        XFile->lpMaterial = nullptr;
        XFile->lpText = nullptr;
        XFile->lpMesh->Release();
        XFile->lpMesh = nullptr;
        XFile->MaterialNum = 0;
        if (lpD3DXBuffer) lpD3DXBuffer->Release();
        MeshLoadError(FName, FILE_REFUSED);
        return;
    }
    D3DXMATERIAL* d3dxMaterials = lpD3DXBuffer ? static_cast<D3DXMATERIAL*>(lpD3DXBuffer->GetBufferPointer()) : nullptr;
    for (DWORD i = 0; i < n; i++) {
        XFile->lpMaterial[i] = d3dxMaterials[i].MatD3D;
        XFile->lpMaterial[i].Ambient = XFile->lpMaterial[i].Diffuse;
        XFile->lpText[i] = nullptr;
        LPCSTR picture = d3dxMaterials[i].pTextureFilename;
        HRESULT hr = D3DXCreateTextureFromFileA(CDirectX9::_CDirectX9_.lpD3DDevice, picture, &XFile->lpText[i]);
        if (FAILED(hr)) {
            XFile->lpText[i] = nullptr;
            // The mesh is drawn without it; only its line on stderr says which picture and why.
            NameUnusableFile(picture, D3DXLoadFault(hr));
        }
    }
    if (lpD3DXBuffer) lpD3DXBuffer->Release();
}

void DrawMesh(XFILE* XFile) {
    LPDIRECT3DDEVICE9 device = CDirectX9::_CDirectX9_.lpD3DDevice;
    // A mesh that failed to load is an empty record: drawing it draws nothing rather than crash.
    if (!XFile->lpMesh || !device) return;
    for (DWORD i = 0; i < XFile->MaterialNum; i++) {
        device->SetMaterial(&XFile->lpMaterial[i]);
        device->SetTexture(0, XFile->lpText[i]);
        XFile->lpMesh->DrawSubset(i);
    }
}

void ReleaseMesh(XFILE* XFile) {
    delete[] XFile->lpMaterial;
    XFile->lpMaterial = nullptr;
    if (XFile->lpText) {
        for (DWORD i = 0; i < XFile->MaterialNum; i++)
            if (XFile->lpText[i]) XFile->lpText[i]->Release();
        delete[] XFile->lpText;
        XFile->lpText = nullptr;
    }
    if (XFile->lpMesh) {
        XFile->lpMesh->Release();
        XFile->lpMesh = nullptr;
    }
    XFile->MaterialNum = 0;
}

void LoadText(LPDIRECT3DTEXTURE9* lpTex, LPCSTR fname, int32_t W, int32_t H, DWORD Color) {
    UINT w = W == 0 ? D3DX_DEFAULT : static_cast<UINT>(W);
    UINT h = H == 0 ? D3DX_DEFAULT : static_cast<UINT>(H);
    HRESULT hr = D3DXCreateTextureFromFileExA(CDirectX9::_CDirectX9_.lpD3DDevice, fname, w, h, 1, 0, D3DFMT_UNKNOWN,
                                              D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_DEFAULT, Color, nullptr, nullptr,
                                              lpTex);
    if (FAILED(hr)) {
        *lpTex = nullptr;
        // Nothing is shown; only its line on stderr says which picture and why.
        NameUnusableFile(fname, D3DXLoadFault(hr));
    }
}
