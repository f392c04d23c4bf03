// The device class, its Direct3D object and what the device's source files share.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "compat/d3d/fvf.h"
#include "compat/d3d/objects.h"
#include "compat/win/internal.h"

namespace d3dcompat {

// Vertices a draw of this many primitives of the type reads (0 for an unknown type).
inline UINT VertexCount(D3DPRIMITIVETYPE type, UINT primitives) {
    // The count follows how each list or strip shares vertices: 10 triangles read 30 vertices as a
    // list but 12 as a strip or fan, and 10 lines read 20 as a list but 11 as a strip.
    switch (type) {
        case D3DPT_POINTLIST: return primitives;
        case D3DPT_LINELIST: return primitives * 2;
        case D3DPT_LINESTRIP: return primitives + 1;
        case D3DPT_TRIANGLELIST: return primitives * 3;
        case D3DPT_TRIANGLESTRIP:
        case D3DPT_TRIANGLEFAN: return primitives + 2;
        default: return 0;
    }
}

// The identity matrix in D3DMATRIX's nested-brace layout; ApplyState copies it as the base of its
// depth remap.
inline const D3DMATRIX kIdentity = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};

// Sizes of the state shadow.
constexpr int kMaxLights = 8;
// Only index 0 of the stage and sampler tables is pushed to GL by ApplyTextureStage; the other
// entries are only stored.
constexpr int kStages = 8;
constexpr int kSamplers = 16;
// rs_ is indexed directly by D3DRENDERSTATETYPE values, so this bounds which render-state numbers
// the shadow can hold.
constexpr int kRenderStates = 256;
constexpr int kStageStates = 33;
constexpr int kSamplerStates = 14;

class Direct3D;

// D3D calls mostly write into the shadow arrays below, and nothing reaches GL until a draw runs
// ApplyState or Clear issues its own GL calls. Rendering goes into an offscreen framebuffer object
// that Present scales into the window.
class Device final : public RefCounted<IDirect3DDevice9> {
public:
    // The destructor deletes context and releases d3d, so the device ends the life of both.
    Device(Direct3D* d3d, HWND hwnd, SDL_Window* window, SDL_GLContext context, D3DDEVTYPE type, DWORD flags);
    // Must succeed before any drawing. It returns false when the window is gone, the framebuffer
    // entry points cannot be loaded, the framebuffer is incomplete or setup raises a GL error.
    bool Init();

    // False once the window has gone; the device then draws nothing.
    bool MakeCurrent() {
        // The window looked up for hwnd_ no longer being window_ means the window was destroyed or
        // replaced.
        if (CompatGetSDLWindow(hwnd_) != window_) return false;
        // Switches contexts only when another one is current, so repeated calls per draw cost
        // little.
        if (SDL_GL_GetCurrentContext() != context_) SDL_GL_MakeCurrent(window_, context_);
        return true;
    }
    void Forget(const void* resource);
    // Fills pixels top row first with one uint32_t per pixel; false when the window is gone.
    bool ReadBack(std::vector<uint32_t>& pixels);

    // Always OK: loss of the window is reported by Present returning D3DERR_DEVICELOST instead.
    HRESULT TestCooperativeLevel() override { return D3D_OK; }
    HRESULT GetDirect3D(IDirect3D9** ppD3D9) override;
    HRESULT GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type,
                          IDirect3DSurface9** ppBackBuffer) override;
    HRESULT Present(const RECT*, const RECT*, HWND, const void*) override;

    HRESULT CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                          IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle) override;
    HRESULT CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                               IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE* pSharedHandle) override;
    HRESULT CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                              IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE* pSharedHandle) override;

    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z, DWORD Stencil) override;

    HRESULT SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) override;
    HRESULT SetViewport(const D3DVIEWPORT9* pViewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* pViewport) override;
    HRESULT SetMaterial(const D3DMATERIAL9* pMaterial) override;
    HRESULT GetMaterial(D3DMATERIAL9* pMaterial) override;
    HRESULT SetLight(DWORD Index, const D3DLIGHT9* pLight) override;
    HRESULT GetLight(DWORD Index, D3DLIGHT9* pLight) override;
    HRESULT LightEnable(DWORD Index, BOOL Enable) override;
    HRESULT GetLightEnable(DWORD Index, BOOL* pEnable) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) override;

    HRESULT GetTexture(DWORD Stage, IDirect3DBaseTexture9** ppTexture) override;
    HRESULT SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) override;
    HRESULT GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) override;
    HRESULT SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) override;
    HRESULT GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue) override;
    HRESULT SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) override;

    HRESULT DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, INT BaseVertexIndex, UINT MinVertexIndex,
                                 UINT NumVertices, UINT startIndex, UINT primCount) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount, const void* pVertexStreamZeroData,
                            UINT VertexStreamZeroStride) override;
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex, UINT NumVertices,
                                   UINT PrimitiveCount, const void* pIndexData, D3DFORMAT IndexDataFormat,
                                   const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) override;

    // The code is stored unchecked; Draw decodes it with FvfLayoutOf on every draw and rejects
    // unusable codes there.
    HRESULT SetFVF(DWORD FVF) override {
        fvf_ = FVF;
        return D3D_OK;
    }
    HRESULT GetFVF(DWORD* pFVF) override {
        if (!pFVF) return D3DERR_INVALIDCALL;
        *pFVF = fvf_;
        return D3D_OK;
    }
    HRESULT SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes,
                            UINT Stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer9* pIndexData) override;

private:
    // Private, so the device cannot be deleted directly from outside the class.
    ~Device() override;
    void SetDefaults();
    void ApplyViewport();
    // False only when the context cannot be made current; Draw then returns D3D_OK without
    // drawing.
    bool ApplyState(const FvfLayout& layout, bool points);
    void ApplyTextureStage();
    void ApplyLighting(const FvfLayout& layout);
    // vertexSpan is how many vertices from the vertices pointer the colour swizzle must convert;
    // indices is null for a non-indexed draw.
    HRESULT Draw(D3DPRIMITIVETYPE type, UINT primitives, const uint8_t* vertices, UINT stride, UINT vertexSpan,
                 const void* indices, GLenum indexType);

    Direct3D* d3d_;
    HWND hwnd_;
    SDL_Window* window_;
    SDL_GLContext context_;
    D3DDEVTYPE type_;
    DWORD flags_;
    // Zero means not created; the destructor deletes only the non-zero names.
    GLuint fbo_ = 0, colorRb_ = 0, depthRb_ = 0;
    // Chosen in Init: true lets Draw hand D3DCOLOR bytes to GL directly instead of swizzling.
    bool bgraColors_ = false;
    bool inScene_ = false;
    // Performance-counter ticks of the last Present, the base for frame pacing.
    Uint64 lastPresent_ = 0;

    // Getters answer from these arrays, so they return what was set even when GL never saw it.
    DWORD rs_[kRenderStates];
    DWORD tss_[kStages][kStageStates];
    DWORD samp_[kSamplers][kSamplerStates];
    D3DMATRIX world_, view_, proj_;
    D3DVIEWPORT9 viewport_;
    D3DMATERIAL9 material_;
    D3DLIGHT9 lights_[kMaxLights];
    bool lightEnabled_[kMaxLights];
    IDirect3DBaseTexture9* textures_[kStages] = {};
    DWORD fvf_ = 0;
    VertexBuffer* stream_ = nullptr;
    UINT streamOffset_ = 0, streamStride_ = 0;
    IndexBuffer* indices_ = nullptr;
    // Scratch space reused by each draw without BGRA support; glColorPointer points into it, so it
    // must stay unresized until that draw's GL call returns.
    std::vector<uint8_t> swizzled_;
    Surface* backBuffer_ = nullptr;
};

// The device alive at the moment (the program has one); the test hooks read its back buffer.
extern Device* g_currentDevice;

class Direct3D final : public RefCounted<IDirect3D9> {
public:
    // When ownsVideo is true, the destructor shuts down SDL's video subsystem.
    explicit Direct3D(bool ownsVideo) : ownsVideo_(ownsVideo) {}
    // One adapter is reported, whatever the host has.
    UINT GetAdapterCount() override { return 1; }
    HRESULT CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                         D3DPRESENT_PARAMETERS* pp, IDirect3DDevice9** ppDevice) override;

private:
    ~Direct3D() override {
        if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    bool ownsVideo_;
};

}  // namespace d3dcompat
