// The Direct3D 9 object and device on OpenGL 2.1 fixed function.
//
// The device renders into a 1024 x 768 framebuffer object (colour and a 16-bit depth buffer) and Present
// scales it to the window, keeping 4:3. Direct3D state is kept in a shadow and applied to GL at draw time.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "compat/d3d/objects.h"
#include "compat/d3dx/d3dx9math.h"
#include "compat/testing/testing.h"
#include "compat/win/internal.h"

namespace d3dcompat {

// The GL entry points beyond GL 1.1. GLFuncs::Load fills them in Device::Init, once a context is
// current.
GLFuncs gl;
// CreateDevice checks these before anything else is made. A refusal matches on device type, and on
// vertex processing when it names any bits.
std::vector<DeviceRefusal> g_refusals;
// While set, Direct3DCreate9 returns null, as it does without a display.
bool g_failCreate = false;
// These are written only after a device has been fully created, so a failed attempt leaves the
// previous values.
D3DDEVTYPE g_lastDeviceType = D3DDEVTYPE_HAL;
DWORD g_lastDeviceFlags = 0;
// Raised once for each GL draw that Draw issues. Draws that stop early, for an empty count or a
// missing window, are not counted.
uint64_t g_drawCalls = 0;

// Each pointer is looked up through SDL while the device's context is current. The result is false
// if any one is missing, and Init then fails the whole device.
bool GLFuncs::Load() {
#define LOAD(field, name) field = reinterpret_cast<decltype(field)>(SDL_GL_GetProcAddress(name))
    LOAD(GenFramebuffers, "glGenFramebuffers");
    LOAD(DeleteFramebuffers, "glDeleteFramebuffers");
    LOAD(BindFramebuffer, "glBindFramebuffer");
    LOAD(FramebufferRenderbuffer, "glFramebufferRenderbuffer");
    LOAD(CheckFramebufferStatus, "glCheckFramebufferStatus");
    LOAD(GenRenderbuffers, "glGenRenderbuffers");
    LOAD(DeleteRenderbuffers, "glDeleteRenderbuffers");
    LOAD(BindRenderbuffer, "glBindRenderbuffer");
    LOAD(RenderbufferStorage, "glRenderbufferStorage");
    LOAD(BlitFramebuffer, "glBlitFramebuffer");
    LOAD(ActiveTexture, "glActiveTexture");
    LOAD(BlendEquation, "glBlendEquation");
    LOAD(PointParameterf, "glPointParameterf");
    LOAD(PointParameterfv, "glPointParameterfv");
#undef LOAD
    return GenFramebuffers && DeleteFramebuffers && BindFramebuffer && FramebufferRenderbuffer &&
           CheckFramebufferStatus && GenRenderbuffers && DeleteRenderbuffers && BindRenderbuffer &&
           RenderbufferStorage && BlitFramebuffer && ActiveTexture && BlendEquation && PointParameterf &&
           PointParameterfv;
}

namespace {

// Float render states travel as raw DWORD bits; memcpy reads them back as a float without aliasing
// casts.
float FloatBits(DWORD v) {
    float f;
    std::memcpy(&f, &v, sizeof f);
    return f;
}

DWORD BitsOfFloat(float f) {
    DWORD v;
    std::memcpy(&v, &f, sizeof v);
    return v;
}

// Unknown blend values become GL_ONE.
GLenum BlendFactor(DWORD b) {
    switch (b) {
        case D3DBLEND_ZERO: return GL_ZERO;
        case D3DBLEND_ONE: return GL_ONE;
        case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
        case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
        case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
        case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
        case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
        case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
        case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
        case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
        case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
        default: return GL_ONE;
    }
}

GLenum BlendOp(DWORD op) {
    switch (op) {
        case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
        case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
        case D3DBLENDOP_MIN: return GL_MIN;
        case D3DBLENDOP_MAX: return GL_MAX;
        default: return GL_FUNC_ADD;
    }
}

GLenum CompareFunc(DWORD f) {
    switch (f) {
        case D3DCMP_NEVER: return GL_NEVER;
        case D3DCMP_LESS: return GL_LESS;
        case D3DCMP_EQUAL: return GL_EQUAL;
        case D3DCMP_LESSEQUAL: return GL_LEQUAL;
        case D3DCMP_GREATER: return GL_GREATER;
        case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
        case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
        default: return GL_ALWAYS;
    }
}

// MIRRORONCE has no GL 2.1 equivalent here and shares mirrored repeat. Unknown values wrap.
GLint AddressMode(DWORD a) {
    switch (a) {
        case D3DTADDRESS_MIRROR:
        case D3DTADDRESS_MIRRORONCE: return GL_MIRRORED_REPEAT;
        case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
        case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
        default: return GL_REPEAT;
    }
}

// Where each component sits in a vertex of a flexible vertex format.
struct FvfLayout {
    bool valid = false;
    int normal = -1, diffuse = -1, texcoord = -1;
    int texSize = 2;
    int size = 0;
};

// For example, fvf = XYZ | NORMAL | TEX1 (0x112) places the position at 0 and the normal at 12.
// One 2-float set then goes at 24, and size comes to 32.
FvfLayout Layout(DWORD fvf) {
    FvfLayout l;
    int off;
    switch (fvf & D3DFVF_POSITION_MASK) {
        case D3DFVF_XYZ: off = 12; break;
        case D3DFVF_XYZB1: off = 16; break;
        case D3DFVF_XYZB2: off = 20; break;
        case D3DFVF_XYZB3: off = 24; break;
        case D3DFVF_XYZB4: off = 28; break;
        case D3DFVF_XYZB5: off = 32; break;
        default: return l;  // no position, or pre-transformed positions, which nothing here draws
    }
    if (fvf & D3DFVF_NORMAL) {
        l.normal = off;
        off += 12;
    }
    // A point size is stepped over; it is not drawn per vertex.
    if (fvf & D3DFVF_PSIZE) off += 4;
    if (fvf & D3DFVF_DIFFUSE) {
        l.diffuse = off;
        off += 4;
    }
    if (fvf & D3DFVF_SPECULAR) off += 4;
    // Only the first texture set is recorded for drawing. Later sets still advance the offset, so
    // size covers the whole vertex.
    int texCount = (int)((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
    for (int i = 0; i < texCount; i++) {
        static const int kSizes[4] = {2, 3, 4, 1};
        // This takes two format bits per set from bit 16, mapping code 0 to 2 floats, 1 to 3, 2 to
        // 4 and 3 to 1.
        int n = kSizes[(fvf >> (16 + 2 * i)) & 3];
        if (i == 0) {
            l.texcoord = off;
            l.texSize = n;
        }
        off += 4 * n;
    }
    l.size = off;
    l.valid = true;
    return l;
}

// Unknown types give 0, so callers that compute a count before Draw see nothing to draw. Draw
// itself refuses the type first.
UINT VertexCount(D3DPRIMITIVETYPE type, UINT primitives) {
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

// Callers check the type first, so the fan default is reached only by a real fan.
GLenum GLPrimitive(D3DPRIMITIVETYPE type) {
    switch (type) {
        case D3DPT_POINTLIST: return GL_POINTS;
        case D3DPT_LINELIST: return GL_LINES;
        case D3DPT_LINESTRIP: return GL_LINE_STRIP;
        case D3DPT_TRIANGLELIST: return GL_TRIANGLES;
        case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
        default: return GL_TRIANGLE_FAN;
    }
}

void ColorValue(const D3DCOLORVALUE& c, float out[4]) {
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

// This reads an ARGB D3DCOLOR into GL's RGBA order in 0 to 1: 0x80FF0000 becomes {1, 0, 0, 0.502}.
void ColorBytes(DWORD argb, float out[4]) {
    out[0] = (float)((argb >> 16) & 0xff) / 255.0f;
    out[1] = (float)((argb >> 8) & 0xff) / 255.0f;
    out[2] = (float)(argb & 0xff) / 255.0f;
    out[3] = (float)((argb >> 24) & 0xff) / 255.0f;
}

const D3DMATRIX kIdentity = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};

// With D3D's row-vector convention, a is applied first. Multiply(world, view) therefore takes
// model space to view space.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DXMATRIX out;
    D3DXMATRIX xa(a), xb(b);
    D3DXMatrixMultiply(&out, &xa, &xb);
    return out;
}

// Sizes of the shadow tables. Every state call checks its index against these before it writes.
constexpr int kMaxLights = 8;
constexpr int kStages = 8;
constexpr int kSamplers = 16;
constexpr int kRenderStates = 256;
constexpr int kStageStates = 33;
constexpr int kSamplerStates = 14;

}  // namespace

class Direct3D;

// The Direct3D device holds all state in shadow tables. Set calls only record values; ApplyState
// turns the whole table into GL state before each draw. Resources keep a reference to the device,
// and bindings keep none.
class Device final : public RefCounted<IDirect3DDevice9> {
public:
    Device(Direct3D* d3d, HWND hwnd, SDL_Window* window, SDL_GLContext context, D3DDEVTYPE type, DWORD flags);
    bool Init();

    // False once the window has gone; the device then draws nothing.
    bool MakeCurrent() {
        if (CompatGetSDLWindow(hwnd_) != window_) return false;
        if (SDL_GL_GetCurrentContext() != context_) SDL_GL_MakeCurrent(window_, context_);
        return true;
    }
    void Forget(const void* resource);
    bool ReadBack(std::vector<uint32_t>& pixels);

    // There is no lost-device state here, so the device always reports it is ready.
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

    HRESULT SetFVF(DWORD FVF) override {
        fvf_ = FVF;
        return D3D_OK;
    }
    HRESULT GetFVF(DWORD* pFVF) override {
        // Returns the last FVF set, 0 before any SetFVF.
        if (!pFVF) return D3DERR_INVALIDCALL;
        *pFVF = fvf_;
        return D3D_OK;
    }
    HRESULT SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes,
                            UINT Stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer9* pIndexData) override;

private:
    ~Device() override;
    void SetDefaults();
    void ApplyViewport();
    bool ApplyState(const FvfLayout& layout, bool points);
    void ApplyTextureStage();
    void ApplyLighting(const FvfLayout& layout);
    // vertexSpan is how many vertices, from the vertices pointer, get their colours swizzled.
    // Indexed draws must cover every index they use.
    HRESULT Draw(D3DPRIMITIVETYPE type, UINT primitives, const uint8_t* vertices, UINT stride, UINT vertexSpan,
                 const void* indices, GLenum indexType);

    Direct3D* d3d_;
    HWND hwnd_;
    SDL_Window* window_;
    SDL_GLContext context_;
    D3DDEVTYPE type_;
    DWORD flags_;
    // 0 means not yet created; the destructor deletes only the names that are nonzero.
    GLuint fbo_ = 0, colorRb_ = 0, depthRb_ = 0;
    // True when GL can read D3DCOLOR bytes directly. Otherwise each draw copies the colours into
    // swizzled_ in RGBA order.
    bool bgraColors_ = false;
    bool inScene_ = false;
    // The performance-counter value at the end of the last present, which starts the next 1/60 s
    // wait.
    Uint64 lastPresent_ = 0;

    // Indexed by the raw D3DRENDERSTATETYPE value. Float states hold their bit patterns.
    DWORD rs_[kRenderStates];
    DWORD tss_[kStages][kStageStates];
    DWORD samp_[kSamplers][kSamplerStates];
    D3DMATRIX world_, view_, proj_;
    D3DVIEWPORT9 viewport_;
    D3DMATERIAL9 material_;
    D3DLIGHT9 lights_[kMaxLights];
    bool lightEnabled_[kMaxLights];
    // Not owning. Forget clears a slot when its texture goes, so no dangling pointer is drawn.
    IDirect3DBaseTexture9* textures_[kStages] = {};
    DWORD fvf_ = 0;
    // Not owning either, and cleared by Forget in the same way as the textures.
    VertexBuffer* stream_ = nullptr;
    UINT streamOffset_ = 0, streamStride_ = 0;
    IndexBuffer* indices_ = nullptr;
    // A scratch buffer kept across draws. GL reads client arrays during the draw call, so it must
    // not shrink or move before glDraw* returns.
    std::vector<uint8_t> swizzled_;
    Surface* backBuffer_ = nullptr;
};

// The device alive at the moment (the program has one); the test hooks read its back buffer.
static Device* g_currentDevice = nullptr;

// The Direct3D object. It remembers whether it started SDL video itself, so its destructor shuts
// down only what it opened.
class Direct3D final : public RefCounted<IDirect3D9> {
public:
    explicit Direct3D(bool ownsVideo) : ownsVideo_(ownsVideo) {}
    UINT GetAdapterCount() override { return 1; }
    HRESULT CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                         D3DPRESENT_PARAMETERS* pp, IDirect3DDevice9** ppDevice) override {
        // The out-pointer is nulled before any other check, so the caller sees null on every
        // failure.
        if (!ppDevice) return D3DERR_INVALIDCALL;
        *ppDevice = nullptr;
        if (!pp || Adapter != 0) return D3DERR_INVALIDCALL;
        if (DeviceType != D3DDEVTYPE_HAL && DeviceType != D3DDEVTYPE_REF) return D3DERR_NOTAVAILABLE;
        DWORD vp = BehaviorFlags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                    D3DCREATE_MIXED_VERTEXPROCESSING);
        if (vp == 0) return D3DERR_INVALIDCALL;
        // For example, a refusal {REF, 0} refuses every REF device. {HAL, HARDWARE} refuses HAL
        // with hardware processing but lets HAL with software processing through.
        for (const DeviceRefusal& r : g_refusals)
            if (r.type == DeviceType && (r.vertexProcessing == 0 || (r.vertexProcessing & vp))) return D3DERR_NOTAVAILABLE;
        // g_currentDevice is set in the Device constructor and cleared in its destructor, so a
        // second CreateDevice fails until the first device is released.
        if (g_currentDevice) return D3DERR_INVALIDCALL;  // one device at a time
        HWND hwnd = pp->hDeviceWindow ? pp->hDeviceWindow : hFocusWindow;
        SDL_Window* window = CompatGetSDLWindow(hwnd);
        if (!window) return D3DERR_INVALIDCALL;

        // These attributes must be set before the context is made. They ask for a GL 2.1
        // compatibility context with 8-bit colour, because fixed function is what the device draws
        // with.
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
        // If Init fails, Release deletes the device. That also destroys the context, clears
        // g_currentDevice and drops the reference to this object.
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

private:
    ~Direct3D() override {
        // This quits the video subsystem only if Direct3DCreate9 started it, so a program that had
        // SDL video running keeps it.
        if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    bool ownsVideo_;
};

// ---------------------------------------------------------------- lifetime

Device::Device(Direct3D* d3d, HWND hwnd, SDL_Window* window, SDL_GLContext context, D3DDEVTYPE type, DWORD flags)
    : d3d_(d3d), hwnd_(hwnd), window_(window), context_(context), type_(type), flags_(flags) {
    // Keeps the Direct3D object, and with it SDL video, alive for as long as the device exists.
    d3d_->AddRef();
    // Set this early so that the one-device check and ReadBackBuffer see the device, even while
    // Init runs.
    g_currentDevice = this;
    SetDefaults();
}

// Every resource holds a reference to the device, so none is alive here.
Device::~Device() {
    // GL objects can be deleted only through a live window. With the window gone only the context
    // is destroyed, which takes its objects with it.
    if (MakeCurrent()) {
        if (fbo_) gl.DeleteFramebuffers(1, &fbo_);
        if (colorRb_) gl.DeleteRenderbuffers(1, &colorRb_);
        if (depthRb_) gl.DeleteRenderbuffers(1, &depthRb_);
        SDL_GL_MakeCurrent(window_, nullptr);
    }
    SDL_GL_DeleteContext(context_);
    if (g_currentDevice == this) g_currentDevice = nullptr;
    d3d_->Release();
}

// The order matters: the context must be current before the functions load, and the functions must
// load before the framebuffer is built. Any failure returns false, and CreateDevice then reports
// D3DERR_NOTAVAILABLE.
bool Device::Init() {
    if (!MakeCurrent()) return false;
    if (!gl.Load()) {
        std::fprintf(stderr, "OpenGL: framebuffer objects are not available\n");
        return false;
    }
    bgraColors_ = SDL_GL_ExtensionSupported("GL_ARB_vertex_array_bgra") ||
                  SDL_GL_ExtensionSupported("GL_EXT_vertex_array_bgra");
    // In testing mode swaps do not wait for the display, so headless runs go as fast as they can.
    SDL_GL_SetSwapInterval(CompatTestingEnabled() ? 0 : 1);

    gl.GenRenderbuffers(1, &colorRb_);
    gl.BindRenderbuffer(GL_RENDERBUFFER, colorRb_);
    // The colour buffer has no alpha channel, so GL reads its alpha as 1. ReadBack then returns
    // alpha bytes of 255, and destination-alpha blending sees 1.
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, kBackBufferWidth, kBackBufferHeight);
    gl.GenRenderbuffers(1, &depthRb_);
    gl.BindRenderbuffer(GL_RENDERBUFFER, depthRb_);
    // A 16-bit depth buffer with no stencil, which is why Clear refuses D3DCLEAR_STENCIL.
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, kBackBufferWidth, kBackBufferHeight);
    gl.GenFramebuffers(1, &fbo_);
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb_);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
    // An incomplete framebuffer would leave every draw without a target, so device creation fails
    // here instead.
    if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        std::fprintf(stderr, "OpenGL: the 1024 x 768 framebuffer cannot be made\n");
        return false;
    }
    // Fixed GL settings: D3D's texture origin, points and the light model.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Every pixel is 4 bytes, so rows always meet a 4-byte alignment.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_FALSE);
    // The position array stays enabled for good, because every draw sets a vertex pointer. Normal,
    // colour and texture arrays are switched per draw.
    glEnableClientState(GL_VERTEX_ARRAY);
    // Scissoring stays on so that Clear and drawing touch only the viewport. Present turns it off
    // only while it blits.
    glEnable(GL_SCISSOR_TEST);
    // The whole back buffer starts black with depth 1.
    glScissor(0, 0, kBackBufferWidth, kBackBufferHeight);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    lastPresent_ = SDL_GetPerformanceCounter();
    // Any GL error raised during setup fails device creation.
    return glGetError() == GL_NO_ERROR;
}

// These are Direct3D 9's starting values. Float states are stored as bit patterns so that
// FloatBits reads them back unchanged.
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
        // Stage 0 modulates the texture by the diffuse colour and takes its alpha from the
        // texture. Every later stage starts disabled.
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
        // Sampling starts unfiltered, nearest-texel, with no mipmaps.
        samp_[s][D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
        samp_[s][D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        samp_[s][D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        samp_[s][D3DSAMP_MAXANISOTROPY] = 1;
    }
    world_ = view_ = proj_ = kIdentity;
    viewport_ = {0, 0, kBackBufferWidth, kBackBufferHeight, 0.0f, 1.0f};
    std::memset(&material_, 0, sizeof material_);
    std::memset(lights_, 0, sizeof lights_);
    // Light slots start zeroed, which leaves type 0, the never-set marker LightEnable looks for.
    for (int i = 0; i < kMaxLights; i++) lightEnabled_[i] = false;
}

// The caller receives an added reference and must Release it.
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
    // Only the single mono back buffer of swap chain 0 exists.
    if (iSwapChain != 0 || iBackBuffer != 0 || Type != D3DBACKBUFFER_TYPE_MONO) return D3DERR_INVALIDCALL;
    *ppBackBuffer = new Surface(this, nullptr, 0);
    return D3D_OK;
}

HRESULT Device::CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                              IDirect3DTexture9** ppTexture, HANDLE*) {
    if (!ppTexture) return D3DERR_INVALIDCALL;
    *ppTexture = nullptr;
    // Each side may be 1 to 8192 texels, and only the two 32-bit formats are accepted.
    if (Width == 0 || Height == 0 || Width > 8192 || Height > 8192) return D3DERR_INVALIDCALL;
    if (Format != D3DFMT_A8R8G8B8 && Format != D3DFMT_X8R8G8B8) return D3DERR_INVALIDCALL;
    *ppTexture = new Texture(this, Width, Height, Levels, Format, Usage, Pool);
    return D3D_OK;
}

HRESULT Device::CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                   IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE*) {
    if (!ppVertexBuffer) return D3DERR_INVALIDCALL;
    *ppVertexBuffer = nullptr;
    // An empty buffer is refused; the FVF and usage pass to the buffer as given.
    if (Length == 0) return D3DERR_INVALIDCALL;
    *ppVertexBuffer = new VertexBuffer(this, Length, Usage, FVF, Pool);
    return D3D_OK;
}

HRESULT Device::CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                  IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE*) {
    if (!ppIndexBuffer) return D3DERR_INVALIDCALL;
    *ppIndexBuffer = nullptr;
    // An empty buffer, or any index format other than 16 or 32 bits, is refused.
    if (Length == 0 || (Format != D3DFMT_INDEX16 && Format != D3DFMT_INDEX32)) return D3DERR_INVALIDCALL;
    *ppIndexBuffer = new IndexBuffer(this, Length, Usage, Format, Pool);
    return D3D_OK;
}

// ---------------------------------------------------------------- frames

HRESULT Device::BeginScene() {
    // Only the flag changes. Drawing does not depend on being inside a scene.
    if (inScene_) return D3DERR_INVALIDCALL;
    inScene_ = true;
    return D3D_OK;
}

HRESULT Device::EndScene() {
    if (!inScene_) return D3DERR_INVALIDCALL;
    inScene_ = false;
    return D3D_OK;
}

HRESULT Device::Present(const RECT*, const RECT*, HWND, const void*) {
    if (!MakeCurrent()) return D3DERR_DEVICELOST;
    // Scale the back buffer to the window, keeping 4:3 with black bars.
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    if (w > 0 && h > 0) {
        // The largest 4:3 area that fits the window, centred. For 1280 x 720, 1280 * 3/4 = 960
        // rows is too tall, so the area becomes 960 x 720 with dx = 160 and dy = 0.
        int dw = w, dh = w * 3 / 4;
        if (dh > h) {
            dh = h;
            dw = h * 4 / 3;
        }
        int dx = (w - dw) / 2, dy = (h - dh) / 2;
        // The game may have masked colour channels with COLORWRITEENABLE. The mask is reset so the
        // black bars are cleared across the whole window before the blit.
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // The blit reads from the device's framebuffer object and writes to the window's default
        // framebuffer, filtered linearly.
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
        gl.BlitFramebuffer(0, 0, kBackBufferWidth, kBackBufferHeight, dx, dy, dx + dw, dy + dh, GL_COLOR_BUFFER_BIT,
                           GL_LINEAR);
        SDL_GL_SwapWindow(window_);
        // The framebuffer object is bound again and scissoring restored, so the next frame's
        // clears and draws land in the back buffer.
        gl.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glEnable(GL_SCISSOR_TEST);
    }
    // As on a 60 Hz display: never sooner than 1/60 s after the previous present.
    if (!CompatTestingEnabled()) {
        Uint64 freq = SDL_GetPerformanceFrequency();
        Uint64 due = lastPresent_ + freq / 60;
        // This sleeps for all but about a millisecond of the remaining wait and spins for the
        // rest. With a 1 MHz counter and 10000 ticks left, it sleeps 9 ms, then polls.
        for (Uint64 now = SDL_GetPerformanceCounter(); now < due; now = SDL_GetPerformanceCounter()) {
            Uint64 ms = (due - now) * 1000 / freq;
            if (ms > 1) SDL_Delay((Uint32)(ms - 1));
        }
    }
    // Taken after the wait, so the next 1/60 s is counted from when this present finished.
    lastPresent_ = SDL_GetPerformanceCounter();
    CompatNotePresented();
    return D3D_OK;
}

void Device::ApplyViewport() {
    // D3D measures Y down from the top and GL up from the bottom, so y = 768 - Y - Height. A
    // viewport at Y = 100 with Height = 200 starts at GL row 468.
    GLint y = kBackBufferHeight - (GLint)viewport_.Y - (GLint)viewport_.Height;
    glViewport((GLint)viewport_.X, y, (GLsizei)viewport_.Width, (GLsizei)viewport_.Height);
    glScissor((GLint)viewport_.X, y, (GLsizei)viewport_.Width, (GLsizei)viewport_.Height);
    glDepthRange(viewport_.MinZ, viewport_.MaxZ);
}

HRESULT Device::Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z, DWORD) {
    GLbitfield mask = 0;
    if (Flags & D3DCLEAR_TARGET) mask |= GL_COLOR_BUFFER_BIT;
    if (Flags & D3DCLEAR_ZBUFFER) mask |= GL_DEPTH_BUFFER_BIT;
    // The mask is built first, but any unknown flag or a stencil request still fails the whole
    // call before anything is cleared.
    if (Flags & ~(DWORD)(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) return D3DERR_INVALIDCALL;
    if (Flags & D3DCLEAR_STENCIL) return D3DERR_INVALIDCALL;  // the depth buffer has no stencil
    if (Count > 0 && !pRects) return D3DERR_INVALIDCALL;
    // With nothing to clear, or no window, the call succeeds and does nothing.
    if (!mask || !MakeCurrent()) return D3D_OK;
    float c[4];
    ColorBytes(Color, c);
    glClearColor(c[0], c[1], c[2], c[3]);
    glClearDepth(Z);
    // The colour and depth masks are reset so that COLORWRITEENABLE or ZWRITEENABLE cannot block
    // the clear. ApplyState sets them again at the next draw.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    // Only the viewport is cleared (and within it only the rectangles given).
    LONG vx1 = (LONG)viewport_.X, vy1 = (LONG)viewport_.Y;
    LONG vx2 = vx1 + (LONG)viewport_.Width, vy2 = vy1 + (LONG)viewport_.Height;
    // Each rectangle is clipped to the viewport and flipped into GL rows. With a full viewport,
    // (0, 0, 100, 50) becomes a scissor at (0, 718) of size 100 x 50. Empty results are skipped.
    auto clearRect = [&](LONG x1, LONG y1, LONG x2, LONG y2) {
        x1 = std::max(x1, vx1);
        y1 = std::max(y1, vy1);
        x2 = std::min(x2, vx2);
        y2 = std::min(y2, vy2);
        if (x2 <= x1 || y2 <= y1) return;
        glScissor(x1, kBackBufferHeight - y2, x2 - x1, y2 - y1);
        glClear(mask);
    };
    if (Count == 0) {
        clearRect(vx1, vy1, vx2, vy2);
    } else {
        for (DWORD i = 0; i < Count; i++) clearRect(pRects[i].x1, pRects[i].y1, pRects[i].x2, pRects[i].y2);
    }
    // This puts the scissor back to the viewport after the rectangles changed it.
    ApplyViewport();
    return D3D_OK;
}

// ---------------------------------------------------------------- state

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) {
    if (!pMatrix) return D3DERR_INVALIDCALL;
    // Only world index 0, view and projection are stored. Other indices fail without changing
    // anything.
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
    // The sums are checked by subtraction, so large unsigned values cannot wrap round. The negated
    // float tests also reject NaN depths. For example, X = 1000 with Width = 100 fails because 100
    // > 1024 - 1000.
    if (v.Width == 0 || v.Height == 0 || v.X > kBackBufferWidth || v.Y > kBackBufferHeight ||
        v.Width > kBackBufferWidth - v.X || v.Height > kBackBufferHeight - v.Y || !(v.MinZ >= 0.0f) ||
        !(v.MaxZ <= 1.0f) || !(v.MinZ <= v.MaxZ))
        return D3DERR_INVALIDCALL;
    viewport_ = v;
    // The new viewport is applied now if possible; ApplyState applies it again before every draw
    // anyway.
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
    // A light with an index of 8 or more, or with a type outside point, spot and directional, is
    // refused and the slot keeps its old value.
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
    // Any nonzero BOOL counts as enabled.
    lightEnabled_[Index] = Enable != FALSE;
    return D3D_OK;
}

HRESULT Device::GetLightEnable(DWORD Index, BOOL* pEnable) {
    if (!pEnable || Index >= kMaxLights) return D3DERR_INVALIDCALL;
    *pEnable = lightEnabled_[Index] ? TRUE : FALSE;
    return D3D_OK;
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) {
    // The cast to DWORD also turns a negative value into a huge one, which this check then
    // refuses.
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
    // The caller receives an added reference and must Release it; an empty stage returns null.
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
    // The device assumes the buffer is one of its own VertexBuffer objects. Offset and stride are
    // checked only when a draw uses them.
    stream_ = static_cast<VertexBuffer*>(pStreamData);
    streamOffset_ = OffsetInBytes;
    streamStride_ = Stride;
    return D3D_OK;
}

HRESULT Device::SetIndices(IDirect3DIndexBuffer9* pIndexData) {
    // A null buffer unbinds. Like the stream, the binding holds no reference.
    indices_ = static_cast<IndexBuffer*>(pIndexData);
    return D3D_OK;
}

// ---------------------------------------------------------------- applying the shadow state

void Device::ApplyLighting(const FvfLayout& layout) {
    // With lighting off, GL lighting and colour material are both disabled, so each vertex's
    // colour, or white, is drawn as it is.
    if (!rs_[D3DRS_LIGHTING]) {
        glDisable(GL_LIGHTING);
        glDisable(GL_COLOR_MATERIAL);
        return;
    }
    glEnable(GL_LIGHTING);
    float c[4];
    ColorBytes(rs_[D3DRS_AMBIENT], c);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, c);
    const bool specular = rs_[D3DRS_SPECULARENABLE] != 0;
    const float zero[4] = {0, 0, 0, 0};

    // Material; with a vertex colour and COLORVERTEX the colour replaces the chosen material parts.
    ColorValue(material_.Diffuse, c);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, c);
    ColorValue(material_.Ambient, c);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, c);
    ColorValue(material_.Emissive, c);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, c);
    ColorValue(material_.Specular, c);
    // Specular is sent as black unless SPECULARENABLE is set, so the material colour has no effect
    // while it is off.
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular ? c : zero);
    // GL accepts shininess only from 0 to 128, so Power is clamped to that range.
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::min(std::max(material_.Power, 0.0f), 128.0f));
    // A vertex colour counts only when the FVF carries a diffuse colour and COLORVERTEX is on.
    const bool vertexColor = layout.diffuse >= 0 && rs_[D3DRS_COLORVERTEX];
    const bool diffuseFromColor = vertexColor && rs_[D3DRS_DIFFUSEMATERIALSOURCE] == D3DMCS_COLOR1;
    const bool ambientFromColor = vertexColor && rs_[D3DRS_AMBIENTMATERIALSOURCE] == D3DMCS_COLOR1;
    if (diffuseFromColor || ambientFromColor) {
        // GL can track both parts, or either one alone. The choice depends on which material
        // sources name COLOR1.
        glColorMaterial(GL_FRONT_AND_BACK, diffuseFromColor && ambientFromColor ? GL_AMBIENT_AND_DIFFUSE
                                           : diffuseFromColor                   ? GL_DIFFUSE
                                                                                : GL_AMBIENT);
        glEnable(GL_COLOR_MATERIAL);
    } else {
        glDisable(GL_COLOR_MATERIAL);
    }

    // Light positions and directions are world space: specify them under the view matrix alone.
    glMatrixMode(GL_MODELVIEW);
    // GL transforms a light's position by the modelview matrix current when the light is set.
    // Loading the view alone keeps lights in world space. This must run before ApplyState loads
    // world times view.
    glLoadMatrixf(&view_._11);
    for (int i = 0; i < kMaxLights; i++) {
        GLenum id = GL_LIGHT0 + i;
        if (!lightEnabled_[i]) {
            glDisable(id);
            continue;
        }
        const D3DLIGHT9& l = lights_[i];
        glEnable(id);
        ColorValue(l.Diffuse, c);
        glLightfv(id, GL_DIFFUSE, c);
        ColorValue(l.Ambient, c);
        glLightfv(id, GL_AMBIENT, c);
        ColorValue(l.Specular, c);
        glLightfv(id, GL_SPECULAR, specular ? c : zero);
        if (l.Type == D3DLIGHT_DIRECTIONAL) {
            // Direction is where the light travels; GL wants the direction towards the light.
            const float pos[4] = {-l.Direction.x, -l.Direction.y, -l.Direction.z, 0.0f};
            glLightfv(id, GL_POSITION, pos);
            // A cutoff of 180 degrees turns off GL's spotlight cone. Attenuation is reset because
            // the same GL slot may have held a point or spot light before.
            glLightf(id, GL_SPOT_CUTOFF, 180.0f);
            glLightf(id, GL_CONSTANT_ATTENUATION, 1.0f);
            glLightf(id, GL_LINEAR_ATTENUATION, 0.0f);
            glLightf(id, GL_QUADRATIC_ATTENUATION, 0.0f);
        } else {
            const float pos[4] = {l.Position.x, l.Position.y, l.Position.z, 1.0f};
            glLightfv(id, GL_POSITION, pos);
            glLightf(id, GL_CONSTANT_ATTENUATION, l.Attenuation0);
            glLightf(id, GL_LINEAR_ATTENUATION, l.Attenuation1);
            glLightf(id, GL_QUADRATIC_ATTENUATION, l.Attenuation2);
            if (l.Type == D3DLIGHT_SPOT) {
                const float dir[3] = {l.Direction.x, l.Direction.y, l.Direction.z};
                glLightfv(id, GL_SPOT_DIRECTION, dir);
                // The half cone in degrees: Phi = 1.0 radian gives a cutoff of 28.6 degrees. GL
                // accepts no cutoff above 90 other than 180.
                glLightf(id, GL_SPOT_CUTOFF, std::min(l.Phi * 0.5f * 57.29578f, 90.0f));
                glLightf(id, GL_SPOT_EXPONENT, std::min(std::max(l.Falloff, 0.0f), 128.0f));
            } else {
                glLightf(id, GL_SPOT_CUTOFF, 180.0f);
            }
        }
    }
}

static GLint CombineSource(DWORD arg) {
    switch (arg & D3DTA_SELECTMASK) {
        case D3DTA_TEXTURE: return GL_TEXTURE;
        case D3DTA_TFACTOR: return GL_CONSTANT;
        // GL_PRIMARY_COLOR is the lit or vertex colour that reaches the texture stage.
        default: return GL_PRIMARY_COLOR;  // diffuse, and "current", which at stage 0 is the diffuse colour
    }
}

static GLint CombineOperand(DWORD arg, bool alpha) {
    bool complement = (arg & D3DTA_COMPLEMENT) != 0;
    // The alpha channel always takes alpha operands. In the colour channel, ALPHAREPLICATE picks
    // alpha too.
    if (alpha || (arg & D3DTA_ALPHAREPLICATE)) return complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
    return complement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
}

// Sets one channel (colour or alpha) of the GL combiner from a stage-0 operation.
static void SetCombiner(bool alpha, DWORD op, DWORD arg1, DWORD arg2) {
    // The combiner reads three sources and operands, one table for colour and one for alpha, so
    // both channels can share the code below.
    const GLenum combine = alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB;
    const GLenum src[3] = {alpha ? (GLenum)GL_SRC0_ALPHA : (GLenum)GL_SRC0_RGB,
                           alpha ? (GLenum)GL_SRC1_ALPHA : (GLenum)GL_SRC1_RGB,
                           alpha ? (GLenum)GL_SRC2_ALPHA : (GLenum)GL_SRC2_RGB};
    const GLenum operand[3] = {alpha ? (GLenum)GL_OPERAND0_ALPHA : (GLenum)GL_OPERAND0_RGB,
                               alpha ? (GLenum)GL_OPERAND1_ALPHA : (GLenum)GL_OPERAND1_RGB,
                               alpha ? (GLenum)GL_OPERAND2_ALPHA : (GLenum)GL_OPERAND2_RGB};
    const GLenum scale = alpha ? GL_ALPHA_SCALE : GL_RGB_SCALE;
    GLint mode = GL_MODULATE;
    float factor = 1.0f;
    // The third source matters only for the interpolating operations. Otherwise it stays on the
    // diffuse colour.
    DWORD a0 = arg1, a1 = arg2, a2 = D3DTA_DIFFUSE;
    bool blendAlpha = false;
    switch (op) {
        // A disabled stage passes the diffuse colour straight through, ignoring its arguments.
        case D3DTOP_DISABLE: mode = GL_REPLACE; a0 = D3DTA_DIFFUSE; break;
        case D3DTOP_SELECTARG1: mode = GL_REPLACE; break;
        case D3DTOP_SELECTARG2: mode = GL_REPLACE; a0 = arg2; break;
        case D3DTOP_MODULATE2X: factor = 2.0f; break;
        case D3DTOP_MODULATE4X: factor = 4.0f; break;
        case D3DTOP_ADD:
        case D3DTOP_ADDSMOOTH: mode = GL_ADD; break;
        case D3DTOP_ADDSIGNED: mode = GL_ADD_SIGNED; break;
        case D3DTOP_ADDSIGNED2X: mode = GL_ADD_SIGNED; factor = 2.0f; break;
        case D3DTOP_SUBTRACT: mode = GL_SUBTRACT; break;
        // GL computes arg0 * a2 + arg1 * (1 - a2). The blend weight uses a2's alpha, so the result
        // is arg1 * alpha + arg2 * (1 - alpha). A texture alpha of 0.25 gives 25 % of arg1.
        case D3DTOP_BLENDDIFFUSEALPHA: mode = GL_INTERPOLATE; a2 = D3DTA_DIFFUSE; blendAlpha = true; break;
        case D3DTOP_BLENDTEXTUREALPHA: mode = GL_INTERPOLATE; a2 = D3DTA_TEXTURE; blendAlpha = true; break;
        case D3DTOP_BLENDFACTORALPHA: mode = GL_INTERPOLATE; a2 = D3DTA_TFACTOR; blendAlpha = true; break;
        default: break;  // modulate
    }
    glTexEnvi(GL_TEXTURE_ENV, combine, mode);
    glTexEnvi(GL_TEXTURE_ENV, src[0], CombineSource(a0));
    glTexEnvi(GL_TEXTURE_ENV, operand[0], CombineOperand(a0, alpha));
    glTexEnvi(GL_TEXTURE_ENV, src[1], CombineSource(a1));
    glTexEnvi(GL_TEXTURE_ENV, operand[1], CombineOperand(a1, alpha));
    glTexEnvi(GL_TEXTURE_ENV, src[2], CombineSource(a2));
    glTexEnvi(GL_TEXTURE_ENV, operand[2], blendAlpha ? GL_SRC_ALPHA : CombineOperand(a2, alpha));
    // The scale is 1 for every operation except the 2X and 4X forms.
    glTexEnvf(GL_TEXTURE_ENV, scale, factor);
}

void Device::ApplyTextureStage() {
    // Stage 0 alone is applied. The stored base pointer is cast back through the texture interface
    // to the device's Texture class.
    auto* tex = static_cast<Texture*>(static_cast<IDirect3DTexture9*>(textures_[0]));
    if (!tex || tss_[0][D3DTSS_COLOROP] == D3DTOP_DISABLE) {
        // No texture: the diffuse (or lit) colour alone, whatever the stage asks of the texture.
        glDisable(GL_TEXTURE_2D);
        return;
    }
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, tex->glName());
    // Sampler state belongs to the stage in D3D and to the texture object in GL: apply it at bind time.
    const DWORD* s = samp_[0];
    Texture::Sampler want;
    want.wrapS = AddressMode(s[D3DSAMP_ADDRESSU]);
    want.wrapT = AddressMode(s[D3DSAMP_ADDRESSV]);
    want.magFilter = s[D3DSAMP_MAGFILTER] == D3DTEXF_POINT ? GL_NEAREST : GL_LINEAR;
    // Minification is linear for any value other than POINT and NONE.
    bool linear = s[D3DSAMP_MINFILTER] != D3DTEXF_POINT && s[D3DSAMP_MINFILTER] != D3DTEXF_NONE;
    // A single-level texture has no mipmaps, so asking for a mip filter then would leave GL
    // waiting for levels that do not exist.
    switch (tex->GetLevelCount() > 1 ? s[D3DSAMP_MIPFILTER] : (DWORD)D3DTEXF_NONE) {
        case D3DTEXF_POINT: want.minFilter = linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST; break;
        case D3DTEXF_LINEAR:
        case D3DTEXF_ANISOTROPIC: want.minFilter = linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR; break;
        default: want.minFilter = linear ? GL_LINEAR : GL_NEAREST; break;
    }
    want.border = s[D3DSAMP_BORDERCOLOR];
    // The texture remembers the sampler state last sent to GL, and only changed parameters are
    // sent. A wrapS of -1 in that record forces the border colour out the first time.
    Texture::Sampler& have = tex->applied;
    if (have.wrapS != want.wrapS) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, want.wrapS);
    if (have.wrapT != want.wrapT) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, want.wrapT);
    if (have.magFilter != want.magFilter) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, want.magFilter);
    if (have.minFilter != want.minFilter) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, want.minFilter);
    if (have.border != want.border || have.wrapS == -1) {
        float c[4];
        ColorBytes(want.border, c);
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, c);
    }
    have = want;

    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    float f[4];
    // TEXTUREFACTOR becomes GL's environment colour, which D3DTA_TFACTOR arguments read as
    // GL_CONSTANT.
    ColorBytes(rs_[D3DRS_TEXTUREFACTOR], f);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, f);
    SetCombiner(false, tss_[0][D3DTSS_COLOROP], tss_[0][D3DTSS_COLORARG1], tss_[0][D3DTSS_COLORARG2]);
    SetCombiner(true, tss_[0][D3DTSS_ALPHAOP], tss_[0][D3DTSS_ALPHAARG1], tss_[0][D3DTSS_ALPHAARG2]);
}

// Called before every draw, this re-sends the whole shadow state, so earlier set calls take effect
// in any order. It returns false only when the window has gone, and the draw then succeeds without
// drawing.
bool Device::ApplyState(const FvfLayout& layout, bool points) {
    if (!MakeCurrent()) return false;
    ApplyViewport();

    // Depth.
    if (rs_[D3DRS_ZENABLE]) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(CompareFunc(rs_[D3DRS_ZFUNC]));
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    // Depth writes follow ZWRITEENABLE even while the depth test is off.
    glDepthMask(rs_[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);

    // Blending and alpha test.
    if (rs_[D3DRS_ALPHABLENDENABLE]) {
        glEnable(GL_BLEND);
        glBlendFunc(BlendFactor(rs_[D3DRS_SRCBLEND]), BlendFactor(rs_[D3DRS_DESTBLEND]));
        gl.BlendEquation(BlendOp(rs_[D3DRS_BLENDOP]));
    } else {
        glDisable(GL_BLEND);
    }
    if (rs_[D3DRS_ALPHATESTENABLE]) {
        glEnable(GL_ALPHA_TEST);
        // The alpha test compares against ALPHAREF's low byte scaled to 0 to 1.
        glAlphaFunc(CompareFunc(rs_[D3DRS_ALPHAFUNC]), (float)(rs_[D3DRS_ALPHAREF] & 0xff) / 255.0f);
    } else {
        glDisable(GL_ALPHA_TEST);
    }
    DWORD cw = rs_[D3DRS_COLORWRITEENABLE];
    // COLORWRITEENABLE bits 1, 2, 4 and 8 map to red, green, blue and alpha.
    glColorMask((cw & 1) != 0, (cw & 2) != 0, (cw & 4) != 0, (cw & 8) != 0);
    if (rs_[D3DRS_DITHERENABLE]) glEnable(GL_DITHER);
    else glDisable(GL_DITHER);

    // Culling by winding as seen on screen: D3DCULL_CCW removes counter-clockwise triangles.
    switch (rs_[D3DRS_CULLMODE]) {
        // CW culling removes clockwise triangles, so counter-clockwise becomes GL's front face.
        case D3DCULL_CW:
            glEnable(GL_CULL_FACE);
            glFrontFace(GL_CCW);
            glCullFace(GL_BACK);
            break;
        case D3DCULL_CCW:
            glEnable(GL_CULL_FACE);
            glFrontFace(GL_CW);
            glCullFace(GL_BACK);
            break;
        default: glDisable(GL_CULL_FACE); break;
    }
    glPolygonMode(GL_FRONT_AND_BACK, rs_[D3DRS_FILLMODE] == D3DFILL_POINT       ? GL_POINT
                                     : rs_[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE
                                                                                : GL_FILL);
    glShadeModel(rs_[D3DRS_SHADEMODE] == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH);
    // Normalizing is turned on only when the vertices actually carry normals.
    if (rs_[D3DRS_NORMALIZENORMALS] && layout.normal >= 0) glEnable(GL_NORMALIZE);
    else glDisable(GL_NORMALIZE);

    // Lighting goes before the matrices below because it loads the view matrix to place the
    // lights. The modelview load that follows replaces it.
    ApplyLighting(layout);

    // Transforms: D3D row-vector matrices are exactly GL's column-major arrays. Projection depth is remapped
    // from D3D's 0..w to GL's -w..w.
    glMatrixMode(GL_PROJECTION);
    // Row-vector multiplication by this matrix gives z' = 2z - w. D3D's near depth z = 0 becomes
    // -w, and its far depth z = w stays w, matching GL's clip range.
    D3DMATRIX remap = kIdentity;
    remap._33 = 2.0f;
    remap._43 = -1.0f;
    D3DMATRIX proj = Multiply(proj_, remap);
    glLoadMatrixf(&proj._11);
    glMatrixMode(GL_MODELVIEW);
    // Model to view space: world applied first, then view.
    D3DMATRIX modelView = Multiply(world_, view_);
    glLoadMatrixf(&modelView._11);

    ApplyTextureStage();

    // Points: size in pixels from the float bit pattern; scaled sizes are multiplied by the viewport height.
    if (points) {
        float size = FloatBits(rs_[D3DRS_POINTSIZE]);
        float minSize = FloatBits(rs_[D3DRS_POINTSIZE_MIN]);
        float maxSize = FloatBits(rs_[D3DRS_POINTSIZE_MAX]);
        float atten[3] = {1.0f, 0.0f, 0.0f};
        if (rs_[D3DRS_POINTSCALEENABLE]) {
            // With scaling on, the size is in viewport-height units: a size of 0.01 on a 768-row
            // viewport gives 7.68 before attenuation.
            size *= (float)viewport_.Height;
            atten[0] = FloatBits(rs_[D3DRS_POINTSCALE_A]);
            atten[1] = FloatBits(rs_[D3DRS_POINTSCALE_B]);
            atten[2] = FloatBits(rs_[D3DRS_POINTSCALE_C]);
        }
        GLfloat range[2] = {1.0f, 64.0f};
        // The device's limits are first clamped into what GL reports. The 1 to 64 fallback stays
        // only if the query writes nothing.
        glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, range);
        maxSize = std::min(maxSize, range[1]);
        minSize = std::max(minSize, range[0]);
        // A zero, negative or NaN size falls back to the minimum.
        if (!(size > 0.0f)) size = minSize;
        glPointSize(std::min(std::max(size, minSize), maxSize));
        gl.PointParameterf(GL_POINT_SIZE_MIN, minSize);
        gl.PointParameterf(GL_POINT_SIZE_MAX, maxSize);
        gl.PointParameterfv(GL_POINT_DISTANCE_ATTENUATION, atten);
        if (rs_[D3DRS_POINTSPRITEENABLE]) {
            glEnable(GL_POINT_SPRITE);
            glTexEnvi(GL_POINT_SPRITE, GL_COORD_REPLACE, GL_TRUE);
        } else {
            glDisable(GL_POINT_SPRITE);
            glTexEnvi(GL_POINT_SPRITE, GL_COORD_REPLACE, GL_FALSE);
        }
    } else {
        glDisable(GL_POINT_SPRITE);
    }
    return true;
}

// ---------------------------------------------------------------- drawing

HRESULT Device::Draw(D3DPRIMITIVETYPE type, UINT primitives, const uint8_t* vertices, UINT stride, UINT vertexSpan,
                     const void* indices, GLenum indexType) {
    // The type must be a known primitive and vertex data must be present before any state is
    // touched.
    if (type < D3DPT_POINTLIST || type > D3DPT_TRIANGLEFAN || !vertices) return D3DERR_INVALIDCALL;
    FvfLayout layout = Layout(fvf_);
    // Every vertex must fit the layout's bytes, or GL would read past each one.
    if (!layout.valid || stride < (UINT)layout.size) return D3DERR_INVALIDCALL;
    UINT count = VertexCount(type, primitives);
    // An empty draw succeeds without changing any GL state.
    if (count == 0) return D3D_OK;

    if (!ApplyState(layout, type == D3DPT_POINTLIST)) return D3D_OK;
    // The position is always 3 floats at offset 0. Blend weights after it are stepped over by the
    // layout's offsets.
    glVertexPointer(3, GL_FLOAT, (GLsizei)stride, vertices);
    if (layout.normal >= 0) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, (GLsizei)stride, vertices + layout.normal);
    } else {
        // D3D lights a vertex without a normal as if its normal were zero: ambient and emissive only.
        glDisableClientState(GL_NORMAL_ARRAY);
        // The constant normal applies because the normal array is off.
        glNormal3f(0.0f, 0.0f, 0.0f);
    }
    if (layout.diffuse >= 0) {
        glEnableClientState(GL_COLOR_ARRAY);
        if (bgraColors_) {
            glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, (GLsizei)stride, vertices + layout.diffuse);
        } else {
            // D3DCOLOR is B, G, R, A in memory: swizzle to R, G, B, A.
            swizzled_.resize((size_t)vertexSpan * 4);
            for (UINT i = 0; i < vertexSpan; i++) {
                const uint8_t* c = vertices + (size_t)i * stride + layout.diffuse;
                uint8_t* o = &swizzled_[(size_t)i * 4];
                o[0] = c[2];
                o[1] = c[1];
                o[2] = c[0];
                o[3] = c[3];
            }
            glColorPointer(4, GL_UNSIGNED_BYTE, 0, swizzled_.data());
        }
    } else {
        // Without a vertex colour D3D uses opaque white.
        glDisableClientState(GL_COLOR_ARRAY);
        // The constant colour applies because the colour array is off.
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    }
    if (layout.texcoord >= 0) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(layout.texSize, GL_FLOAT, (GLsizei)stride, vertices + layout.texcoord);
    } else {
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        // The texture coordinate is fixed at (0, 0) when the vertices carry none.
        glTexCoord2f(0.0f, 0.0f);
    }
    // Indices count from the vertices pointer, which already includes any base vertex offset.
    if (indices) glDrawElements(GLPrimitive(type), (GLsizei)count, indexType, indices);
    else glDrawArrays(GLPrimitive(type), 0, (GLsizei)count);
    // Only draws that reached GL are counted.
    g_drawCalls++;
    return D3D_OK;
}

HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount,
                                const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) {
    // The vertices come from the caller's memory; the computed count is both the draw length and
    // the swizzle span.
    UINT count = VertexCount(PrimitiveType, PrimitiveCount);
    return Draw(PrimitiveType, PrimitiveCount, static_cast<const uint8_t*>(pVertexStreamZeroData),
                VertexStreamZeroStride, count, nullptr, 0);
}

HRESULT Device::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex, UINT NumVertices,
                                       UINT PrimitiveCount, const void* pIndexData, D3DFORMAT IndexDataFormat,
                                       const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) {
    if (!pIndexData || (IndexDataFormat != D3DFMT_INDEX16 && IndexDataFormat != D3DFMT_INDEX32))
        return D3DERR_INVALIDCALL;
    // Indices may reach vertex MinVertexIndex + NumVertices - 1, so that many vertices from the
    // start are prepared.
    return Draw(PrimitiveType, PrimitiveCount, static_cast<const uint8_t*>(pVertexStreamZeroData),
                VertexStreamZeroStride, MinVertexIndex + NumVertices, pIndexData,
                IndexDataFormat == D3DFMT_INDEX16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT);
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) {
    if (!stream_ || streamStride_ == 0) return D3DERR_INVALIDCALL;
    UINT count = VertexCount(PrimitiveType, PrimitiveCount);
    size_t first = streamOffset_ + (size_t)StartVertex * streamStride_;
    // For example, with a 3200-byte buffer, no offset and stride 32, 100 vertices fit: a
    // 40-triangle list needs 120 and is refused.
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
    // A 20-triangle list needs 60 entries, so a 100-byte 16-bit buffer of 50 entries refuses it
    // from any startIndex.
    if ((uint64_t)startIndex + count > indexEntries) return D3DERR_INVALIDCALL;
    uint64_t base = streamOffset_ + (uint64_t)BaseVertexIndex * streamStride_;
    uint64_t span = (uint64_t)MinVertexIndex + NumVertices;
    // The check divides instead of multiplying, so no product can overflow. With 3200 bytes, base
    // 0 and stride 32, a span of 100 passes and 101 fails.
    if (base > stream_->size() || span > (stream_->size() - base) / streamStride_) return D3DERR_INVALIDCALL;
    // indexSize turns the entry index into a byte offset within the index data.
    return Draw(PrimitiveType, primCount, stream_->data() + base, streamStride_, (UINT)span,
                indices_->data() + startIndex * indexSize, indexSize == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT);
}

// This reads the colour buffer as B, G, R, A bytes. On a little-endian host each uint32 then holds
// 0xAARRGGBB.
bool Device::ReadBack(std::vector<uint32_t>& pixels) {
    if (!MakeCurrent()) return false;
    std::vector<uint32_t> rows((size_t)kBackBufferWidth * kBackBufferHeight);
    // The framebuffer object is bound first, in case another binding is current.
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glReadPixels(0, 0, kBackBufferWidth, kBackBufferHeight, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
    pixels.resize(rows.size());
    // GL's first row is the bottom one.
    for (int y = 0; y < kBackBufferHeight; y++)
        std::memcpy(&pixels[(size_t)y * kBackBufferWidth], &rows[(size_t)(kBackBufferHeight - 1 - y) * kBackBufferWidth],
                    kBackBufferWidth * sizeof(uint32_t));
    return true;
}

// ---------------------------------------------------------------- links for resources and tests

void Device::Forget(const void* resource) {
    // Called when a resource goes. Every binding that still points at it is cleared, so later
    // draws never touch freed memory.
    for (IDirect3DBaseTexture9*& t : textures_)
        if (t == resource) t = nullptr;
    if (stream_ == resource) stream_ = nullptr;
    if (indices_ == resource) indices_ = nullptr;
}

// These free functions let code that holds only a Device pointer reach these members and the
// reference count.
bool MakeDeviceCurrent(Device* device) { return device->MakeCurrent(); }
void ForgetResource(Device* device, const void* resource) { device->Forget(resource); }
void AddRefDevice(Device* device) { device->AddRef(); }
void ReleaseDevice(Device* device) { device->Release(); }
IDirect3DDevice9* AsInterface(Device* device) { return device; }

// This reads from whichever device is alive. With none, there is nothing to read and it returns
// false.
bool ReadBackBuffer(std::vector<uint32_t>& pixels) {
    if (!g_currentDevice) return false;
    return g_currentDevice->ReadBack(pixels);
}

}  // namespace d3dcompat

IDirect3D9* Direct3DCreate9(UINT SDKVersion) {
    using namespace d3dcompat;
    // The SDK version must match exactly, and the test hook can force the failure a machine
    // without a display would give.
    if (SDKVersion != D3D_SDK_VERSION || g_failCreate) return nullptr;
    bool ownsVideo = false;
    // Video is started here only if nobody has started it yet. The ownership passes to the
    // Direct3D object, whose destructor shuts down only what this call began.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "SDL video: %s\n", SDL_GetError());
            return nullptr;
        }
        ownsVideo = true;
    }
    return new Direct3D(ownsVideo);
}
