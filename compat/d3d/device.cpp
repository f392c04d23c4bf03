// The Direct3D 9 object and device on OpenGL 2.1 fixed function: creation, the Direct3D state shadow, draw calls.
//
// Direct3D state is kept in a shadow here and applied to GL at draw time (device_state_gl.cpp). The device
// renders into a 1024 x 768 framebuffer object that Present scales to the window (device_present.cpp).
#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "compat/d3d/device.h"
#include "compat/seams.h"

namespace d3dcompat {

namespace {
D3DDEVTYPE g_lastDeviceType = D3DDEVTYPE_HAL;
DWORD g_lastDeviceFlags = 0;
}  // namespace

D3DDEVTYPE LastDeviceType() { return g_lastDeviceType; }
DWORD LastDeviceFlags() { return g_lastDeviceFlags; }

namespace {

DWORD BitsOfFloat(float f) {
    DWORD v;
    std::memcpy(&v, &f, sizeof v);
    return v;
}

}  // namespace

Device* g_currentDevice = nullptr;

HRESULT Direct3D::CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                               D3DPRESENT_PARAMETERS* pp, IDirect3DDevice9** ppDevice) {
    if (!ppDevice) return D3DERR_INVALIDCALL;
    *ppDevice = nullptr;
    if (!pp || Adapter != 0) return D3DERR_INVALIDCALL;
    if (DeviceType != D3DDEVTYPE_HAL && DeviceType != D3DDEVTYPE_REF) return D3DERR_NOTAVAILABLE;
    DWORD vp = BehaviorFlags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                D3DCREATE_MIXED_VERTEXPROCESSING);
    if (vp == 0) return D3DERR_INVALIDCALL;
    for (const compat::DeviceRefusal& r : compat::Seams().deviceRefusals)
        if (r.type == DWORD(DeviceType) && (r.vertexProcessing == 0 || (r.vertexProcessing & vp))) return D3DERR_NOTAVAILABLE;
    if (g_currentDevice) return D3DERR_INVALIDCALL;  // one device at a time
    HWND hwnd = pp->hDeviceWindow ? pp->hDeviceWindow : hFocusWindow;
    SDL_Window* window = CompatGetSDLWindow(hwnd);
    if (!window) return D3DERR_INVALIDCALL;

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        std::fprintf(stderr, "OpenGL context: %s\n", SDL_GetError());
        return D3DERR_NOTAVAILABLE;
    }
    Device* device = new Device(this, hwnd, window, context, DeviceType, BehaviorFlags);
    if (!device->Init()) {
        device->Release();
        return D3DERR_NOTAVAILABLE;
    }
    g_lastDeviceType = DeviceType;
    g_lastDeviceFlags = BehaviorFlags;
    *ppDevice = device;
    return D3D_OK;
}

// ---------------------------------------------------------------- lifetime

Device::Device(Direct3D* d3d, HWND hwnd, SDL_Window* window, SDL_GLContext context, D3DDEVTYPE type, DWORD flags)
    : d3d_(d3d), hwnd_(hwnd), window_(window), context_(context), type_(type), flags_(flags) {
    d3d_->AddRef();
    g_currentDevice = this;
    SetDefaults();
}

void Device::SetDefaults() {
    std::memset(rs_, 0, sizeof rs_);
    rs_[D3DRS_ZENABLE] = D3DZB_TRUE;
    rs_[D3DRS_FILLMODE] = D3DFILL_SOLID;
    rs_[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs_[D3DRS_ZWRITEENABLE] = TRUE;
    rs_[D3DRS_LASTPIXEL] = TRUE;
    rs_[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs_[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs_[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs_[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs_[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    rs_[D3DRS_FOGTABLEMODE] = 0;
    rs_[D3DRS_FOGEND] = BitsOfFloat(1.0f);
    rs_[D3DRS_FOGDENSITY] = BitsOfFloat(1.0f);
    rs_[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
    rs_[D3DRS_CLIPPING] = TRUE;
    rs_[D3DRS_LIGHTING] = TRUE;
    rs_[D3DRS_COLORVERTEX] = TRUE;
    rs_[D3DRS_LOCALVIEWER] = TRUE;
    rs_[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    rs_[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    rs_[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
    rs_[D3DRS_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
    rs_[D3DRS_POINTSIZE] = BitsOfFloat(1.0f);
    rs_[D3DRS_POINTSIZE_MIN] = BitsOfFloat(1.0f);
    rs_[D3DRS_POINTSCALE_A] = BitsOfFloat(1.0f);
    rs_[D3DRS_POINTSCALE_B] = BitsOfFloat(0.0f);
    rs_[D3DRS_POINTSCALE_C] = BitsOfFloat(0.0f);
    rs_[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
    rs_[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFF;
    rs_[D3DRS_POINTSIZE_MAX] = BitsOfFloat(64.0f);
    rs_[D3DRS_COLORWRITEENABLE] = 0xF;
    rs_[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    rs_[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
    rs_[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
    rs_[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;

    std::memset(tss_, 0, sizeof tss_);
    for (int s = 0; s < kStages; s++) {
        tss_[s][D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        tss_[s][D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        tss_[s][D3DTSS_COLORARG2] = D3DTA_CURRENT;
        tss_[s][D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        tss_[s][D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        tss_[s][D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        tss_[s][D3DTSS_TEXCOORDINDEX] = (DWORD)s;
        tss_[s][D3DTSS_COLORARG0] = D3DTA_CURRENT;
        tss_[s][D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
        tss_[s][D3DTSS_RESULTARG] = D3DTA_CURRENT;
    }
    std::memset(samp_, 0, sizeof samp_);
    for (int s = 0; s < kSamplers; s++) {
        samp_[s][D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
        samp_[s][D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
        samp_[s][D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        samp_[s][D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
        samp_[s][D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        samp_[s][D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        samp_[s][D3DSAMP_MAXANISOTROPY] = 1;
    }
    world_ = view_ = proj_ = kIdentity;
    viewport_ = {0, 0, kBackBufferWidth, kBackBufferHeight, 0.0f, 1.0f};
    std::memset(&material_, 0, sizeof material_);
    std::memset(lights_, 0, sizeof lights_);
    for (int i = 0; i < kMaxLights; i++) lightEnabled_[i] = false;
}

HRESULT Device::GetDirect3D(IDirect3D9** ppD3D9) {
    if (!ppD3D9) return D3DERR_INVALIDCALL;
    d3d_->AddRef();
    *ppD3D9 = d3d_;
    return D3D_OK;
}

HRESULT Device::GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type,
                              IDirect3DSurface9** ppBackBuffer) {
    if (!ppBackBuffer) return D3DERR_INVALIDCALL;
    *ppBackBuffer = nullptr;
    if (iSwapChain != 0 || iBackBuffer != 0 || Type != D3DBACKBUFFER_TYPE_MONO) return D3DERR_INVALIDCALL;
    *ppBackBuffer = new Surface(this, nullptr, 0);
    return D3D_OK;
}

HRESULT Device::CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                              IDirect3DTexture9** ppTexture, HANDLE*) {
    if (!ppTexture) return D3DERR_INVALIDCALL;
    *ppTexture = nullptr;
    if (Width == 0 || Height == 0 || Width > kMaxTextureSize || Height > kMaxTextureSize) return D3DERR_INVALIDCALL;
    if (Format != D3DFMT_A8R8G8B8 && Format != D3DFMT_X8R8G8B8) return D3DERR_INVALIDCALL;
    *ppTexture = new Texture(this, Width, Height, Levels, Format, Usage, Pool);
    return D3D_OK;
}

HRESULT Device::CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                   IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE*) {
    if (!ppVertexBuffer) return D3DERR_INVALIDCALL;
    *ppVertexBuffer = nullptr;
    if (Length == 0) return D3DERR_INVALIDCALL;
    *ppVertexBuffer = new VertexBuffer(this, Length, Usage, FVF, Pool);
    return D3D_OK;
}

HRESULT Device::CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                  IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE*) {
    if (!ppIndexBuffer) return D3DERR_INVALIDCALL;
    *ppIndexBuffer = nullptr;
    if (Length == 0 || (Format != D3DFMT_INDEX16 && Format != D3DFMT_INDEX32)) return D3DERR_INVALIDCALL;
    *ppIndexBuffer = new IndexBuffer(this, Length, Usage, Format, Pool);
    return D3D_OK;
}

// ---------------------------------------------------------------- frames

HRESULT Device::BeginScene() {
    if (inScene_) return D3DERR_INVALIDCALL;
    inScene_ = true;
    return D3D_OK;
}

HRESULT Device::EndScene() {
    if (!inScene_) return D3DERR_INVALIDCALL;
    inScene_ = false;
    return D3D_OK;
}

// ---------------------------------------------------------------- state

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) {
    if (!pMatrix) return D3DERR_INVALIDCALL;
    if (State == D3DTS_WORLD) world_ = *pMatrix;
    else if (State == D3DTS_VIEW) view_ = *pMatrix;
    else if (State == D3DTS_PROJECTION) proj_ = *pMatrix;
    else return D3DERR_INVALIDCALL;
    return D3D_OK;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) {
    if (!pMatrix) return D3DERR_INVALIDCALL;
    if (State == D3DTS_WORLD) *pMatrix = world_;
    else if (State == D3DTS_VIEW) *pMatrix = view_;
    else if (State == D3DTS_PROJECTION) *pMatrix = proj_;
    else return D3DERR_INVALIDCALL;
    return D3D_OK;
}

HRESULT Device::SetViewport(const D3DVIEWPORT9* pViewport) {
    if (!pViewport) return D3DERR_INVALIDCALL;
    const D3DVIEWPORT9& v = *pViewport;
    if (v.Width == 0 || v.Height == 0 || v.X > kBackBufferWidth || v.Y > kBackBufferHeight ||
        v.Width > kBackBufferWidth - v.X || v.Height > kBackBufferHeight - v.Y || !(v.MinZ >= 0.0f) ||
        !(v.MaxZ <= 1.0f) || !(v.MinZ <= v.MaxZ))
        return D3DERR_INVALIDCALL;
    viewport_ = v;
    if (MakeCurrent()) ApplyViewport();
    return D3D_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT9* pViewport) {
    if (!pViewport) return D3DERR_INVALIDCALL;
    *pViewport = viewport_;
    return D3D_OK;
}

HRESULT Device::SetMaterial(const D3DMATERIAL9* pMaterial) {
    if (!pMaterial) return D3DERR_INVALIDCALL;
    material_ = *pMaterial;
    return D3D_OK;
}

HRESULT Device::GetMaterial(D3DMATERIAL9* pMaterial) {
    if (!pMaterial) return D3DERR_INVALIDCALL;
    *pMaterial = material_;
    return D3D_OK;
}

HRESULT Device::SetLight(DWORD Index, const D3DLIGHT9* pLight) {
    if (!pLight || Index >= kMaxLights) return D3DERR_INVALIDCALL;
    if (pLight->Type < D3DLIGHT_POINT || pLight->Type > D3DLIGHT_DIRECTIONAL) return D3DERR_INVALIDCALL;
    lights_[Index] = *pLight;
    return D3D_OK;
}

HRESULT Device::GetLight(DWORD Index, D3DLIGHT9* pLight) {
    if (!pLight || Index >= kMaxLights) return D3DERR_INVALIDCALL;
    *pLight = lights_[Index];
    return D3D_OK;
}

HRESULT Device::LightEnable(DWORD Index, BOOL Enable) {
    if (Index >= kMaxLights) return D3DERR_INVALIDCALL;
    // Enabling a light never set gives Direct3D's default: white, directional along +z.
    if (Enable && lights_[Index].Type == 0) {
        D3DLIGHT9& l = lights_[Index];
        l.Type = D3DLIGHT_DIRECTIONAL;
        l.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
        l.Direction = {0.0f, 0.0f, 1.0f};
    }
    lightEnabled_[Index] = Enable != FALSE;
    return D3D_OK;
}

HRESULT Device::GetLightEnable(DWORD Index, BOOL* pEnable) {
    if (!pEnable || Index >= kMaxLights) return D3DERR_INVALIDCALL;
    *pEnable = lightEnabled_[Index] ? TRUE : FALSE;
    return D3D_OK;
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) {
    if ((DWORD)State >= kRenderStates) return D3DERR_INVALIDCALL;
    rs_[State] = Value;
    return D3D_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) {
    if (!pValue || (DWORD)State >= kRenderStates) return D3DERR_INVALIDCALL;
    *pValue = rs_[State];
    return D3D_OK;
}

HRESULT Device::GetTexture(DWORD Stage, IDirect3DBaseTexture9** ppTexture) {
    if (!ppTexture || Stage >= kStages) return D3DERR_INVALIDCALL;
    *ppTexture = textures_[Stage];
    if (*ppTexture) (*ppTexture)->AddRef();
    return D3D_OK;
}

HRESULT Device::SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) {
    if (Stage >= kStages) return D3DERR_INVALIDCALL;
    // Bindings hold no reference: a resource unbinds itself when it goes (see Forget).
    textures_[Stage] = pTexture;
    return D3D_OK;
}

HRESULT Device::GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) {
    if (!pValue || Stage >= kStages || (DWORD)Type >= kStageStates) return D3DERR_INVALIDCALL;
    *pValue = tss_[Stage][Type];
    return D3D_OK;
}

HRESULT Device::SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) {
    if (Stage >= kStages || (DWORD)Type >= kStageStates) return D3DERR_INVALIDCALL;
    tss_[Stage][Type] = Value;
    return D3D_OK;
}

HRESULT Device::GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue) {
    if (!pValue || Sampler >= kSamplers || (DWORD)Type >= kSamplerStates) return D3DERR_INVALIDCALL;
    *pValue = samp_[Sampler][Type];
    return D3D_OK;
}

HRESULT Device::SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) {
    if (Sampler >= kSamplers || (DWORD)Type >= kSamplerStates) return D3DERR_INVALIDCALL;
    samp_[Sampler][Type] = Value;
    return D3D_OK;
}

HRESULT Device::SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes,
                                UINT Stride) {
    if (StreamNumber != 0) return D3DERR_INVALIDCALL;
    stream_ = static_cast<VertexBuffer*>(pStreamData);
    streamOffset_ = OffsetInBytes;
    streamStride_ = Stride;
    return D3D_OK;
}

HRESULT Device::SetIndices(IDirect3DIndexBuffer9* pIndexData) {
    indices_ = static_cast<IndexBuffer*>(pIndexData);
    return D3D_OK;
}

// ---------------------------------------------------------------- draw calls

HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount,
                                const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) {
    UINT count = VertexCount(PrimitiveType, PrimitiveCount);
    return Draw(PrimitiveType, PrimitiveCount, static_cast<const uint8_t*>(pVertexStreamZeroData),
                VertexStreamZeroStride, count, nullptr, 0);
}

HRESULT Device::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex, UINT NumVertices,
                                       UINT PrimitiveCount, const void* pIndexData, D3DFORMAT IndexDataFormat,
                                       const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) {
    if (!pIndexData || (IndexDataFormat != D3DFMT_INDEX16 && IndexDataFormat != D3DFMT_INDEX32))
        return D3DERR_INVALIDCALL;
    return Draw(PrimitiveType, PrimitiveCount, static_cast<const uint8_t*>(pVertexStreamZeroData),
                VertexStreamZeroStride, MinVertexIndex + NumVertices, pIndexData,
                IndexDataFormat == D3DFMT_INDEX16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT);
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) {
    if (!stream_ || streamStride_ == 0) return D3DERR_INVALIDCALL;
    UINT count = VertexCount(PrimitiveType, PrimitiveCount);
    size_t first = streamOffset_ + (size_t)StartVertex * streamStride_;
    if (first + (size_t)count * streamStride_ > stream_->size()) return D3DERR_INVALIDCALL;
    return Draw(PrimitiveType, PrimitiveCount, stream_->data() + first, streamStride_, count, nullptr, 0);
}

HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, INT BaseVertexIndex, UINT MinVertexIndex,
                                     UINT NumVertices, UINT startIndex, UINT primCount) {
    if (!stream_ || streamStride_ == 0 || !indices_ || BaseVertexIndex < 0) return D3DERR_INVALIDCALL;
    // Starts and counts are widened before they are added and compared in whole entries, so no large pair can
    // wrap round to a small sum that passes.
    uint64_t indexSize = indices_->format() == D3DFMT_INDEX16 ? 2 : 4;
    uint64_t indexEntries = indices_->size() / indexSize;
    // Every primitive takes at least one index: a larger count is out of range whatever the type.
    if (primCount > indexEntries) return D3DERR_INVALIDCALL;
    uint64_t count = VertexCount(PrimitiveType, primCount);
    if ((uint64_t)startIndex + count > indexEntries) return D3DERR_INVALIDCALL;
    uint64_t base = streamOffset_ + (uint64_t)BaseVertexIndex * streamStride_;
    uint64_t span = (uint64_t)MinVertexIndex + NumVertices;
    if (base > stream_->size() || span > (stream_->size() - base) / streamStride_) return D3DERR_INVALIDCALL;
    return Draw(PrimitiveType, primCount, stream_->data() + base, streamStride_, (UINT)span,
                indices_->data() + startIndex * indexSize, indexSize == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT);
}

// ---------------------------------------------------------------- links for resources

void Device::Forget(const void* resource) {
    for (IDirect3DBaseTexture9*& t : textures_)
        if (t == resource) t = nullptr;
    if (stream_ == resource) stream_ = nullptr;
    if (indices_ == resource) indices_ = nullptr;
}

void ForgetResource(Device* device, const void* resource) { device->Forget(resource); }
void AddRefDevice(Device* device) { device->AddRef(); }
void ReleaseDevice(Device* device) { device->Release(); }
IDirect3DDevice9* AsInterface(Device* device) { return device; }

}  // namespace d3dcompat

IDirect3D9* Direct3DCreate9(UINT SDKVersion) {
    using namespace d3dcompat;
    if (SDKVersion != D3D_SDK_VERSION || compat::Seams().failDirect3DCreate) return nullptr;
    bool ownsVideo = false;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "SDL video: %s\n", SDL_GetError());
            return nullptr;
        }
        ownsVideo = true;
    }
    return new Direct3D(ownsVideo);
}
