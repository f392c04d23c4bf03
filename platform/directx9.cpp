// The Direct3D device holder: creation with fall-back, the fixed device state, release and viewports.
#include "platform/directx9.h"

#include "compat/d3dx/d3dx9math.h"

CDirectX9 CDirectX9::_CDirectX9_;

CDirectX9::CDirectX9() : lpD3D(nullptr), lpD3DDevice(nullptr), lpBackBuffer(nullptr), lpFont(nullptr), lpSprite(nullptr) {}

bool CDirectX9::InitD3DGraphics(HWND hWnd) {
    // 1. The Direct3D object.
    lpD3D = Direct3DCreate9(D3D_SDK_VERSION);
    if (lpD3D == nullptr) {
        MessageBoxA(nullptr, "Direct3D の作成に失敗しました。", "ERROR", MB_ICONHAND);
        return false;
    }

    // 2. A full-screen 1024 x 768 back buffer with a 16-bit depth buffer.
    D3DPRESENT_PARAMETERS d3dpp = {};
    d3dpp.BackBufferWidth = 1024;
    d3dpp.BackBufferHeight = 768;
    d3dpp.BackBufferFormat = D3DFMT_X8R8G8B8;
    d3dpp.BackBufferCount = 0;
    d3dpp.MultiSampleType = D3DMULTISAMPLE_NONE;
    d3dpp.MultiSampleQuality = 0;
    d3dpp.SwapEffect = D3DSWAPEFFECT_FLIP;
    d3dpp.hDeviceWindow = nullptr;
    d3dpp.Windowed = FALSE;
    d3dpp.EnableAutoDepthStencil = TRUE;
    d3dpp.AutoDepthStencilFormat = D3DFMT_D16;
    d3dpp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    d3dpp.FullScreen_RefreshRateInHz = 0;
    d3dpp.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;

    // 3. The device: hardware vertex processing, then software, then the reference device.
    if (FAILED(lpD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hWnd, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                   &d3dpp, &lpD3DDevice)) &&
        FAILED(lpD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hWnd, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                   &d3dpp, &lpD3DDevice)) &&
        FAILED(lpD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_REF, hWnd, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                   &d3dpp, &lpD3DDevice))) {
        MessageBoxA(nullptr, "DirectX9が初期化できません。\n未対応のパソコンと思われます。", "ERROR", MB_ICONHAND);
        lpD3D->Release();
        lpD3D = nullptr;
        lpD3DDevice = nullptr;
        return false;
    }

    // 4. The state every scene starts from.
    lpD3DDevice->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    lpD3DDevice->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    lpD3DDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    lpD3DDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    lpD3DDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    lpD3DDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    lpD3DDevice->SetRenderState(D3DRS_DITHERENABLE, TRUE);
    lpD3DDevice->SetRenderState(D3DRS_LIGHTING, TRUE);
    lpD3DDevice->SetRenderState(D3DRS_AMBIENT, 0x33333333);
    lpD3DDevice->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
    lpD3DDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    lpD3DDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    lpD3DDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    lpD3DDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    lpD3DDevice->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    lpD3DDevice->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    lpD3DDevice->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);

    // 5. Back buffer 0, held until shutdown.
    lpD3DDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &lpBackBuffer);

    // 6. One white directional light.
    D3DLIGHT9 light = {};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse.r = 1.0f;
    light.Diffuse.g = 1.0f;
    light.Diffuse.b = 1.0f;
    light.Diffuse.a = 0.0f;
    light.Position = D3DXVECTOR3(0.0f, -1.0f, -1.0f);
    D3DXVECTOR3 direction(1.0f, -1.0f, -2.0f), normalised;
    D3DXVec3Normalize(&normalised, &direction);
    light.Direction = normalised;
    light.Range = 1000.0f;
    lpD3DDevice->SetLight(0, &light);
    lpD3DDevice->LightEnable(0, TRUE);

    // 7. The sprite for every 2-D picture. The sprite and the font are reset only when they were made: a failed
    // creation leaves the slot null, and the program goes on without them.
    if (SUCCEEDED(D3DXCreateSprite(lpD3DDevice, &lpSprite))) lpSprite->OnResetDevice();

    // 8. The font.
    if (SUCCEEDED(D3DXCreateFontA(lpD3DDevice, 40, 0, 1000, 1, FALSE, SHIFTJIS_CHARSET, 0, 0, 0, "HGPｺﾞｼｯｸE", &lpFont)))
        lpFont->OnResetDevice();

    return true;
}

// Each pointer is cleared once its object is released, so a second call (a later shutdown in the
// same process) releases nothing twice and the holder reads as empty again.
void CDirectX9::Release() {
    if (lpD3DDevice != nullptr) lpD3DDevice->Release();
    lpD3DDevice = nullptr;
    if (lpD3D != nullptr) lpD3D->Release();
    lpD3D = nullptr;
    if (lpBackBuffer != nullptr) lpBackBuffer->Release();
    lpBackBuffer = nullptr;
    if (lpSprite != nullptr) lpSprite->Release();
    lpSprite = nullptr;
    if (lpFont != nullptr) lpFont->Release();
    lpFont = nullptr;
}

void SetViewPort(D3DVIEWPORT9 View, int X, int Y, int W, int H) {
    View.X = (DWORD)X;
    View.Y = (DWORD)Y;
    View.Width = (DWORD)W;
    View.Height = (DWORD)H;
    View.MinZ = 0.0f;
    View.MaxZ = 1.0f;
    if (CDirectX9::_CDirectX9_.lpD3DDevice != nullptr) CDirectX9::_CDirectX9_.lpD3DDevice->SetViewport(&View);
}
