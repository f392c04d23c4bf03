// ID3DXSprite and ID3DXFont, built on the public device calls.
#include <string>
#include <vector>

#include "compat/d3d/objects.h"
#include "compat/d3dx/d3dx9core.h"

namespace {

// Implements a sprite batcher and a font object using only public Direct3D 9 device calls. A
// sprite is driven as Begin, then any number of Draw and Flush calls, then End; outside that
// sequence Draw, Flush and End return D3DERR_INVALIDCALL. Begin can snapshot the device state in
// the tables below, sets up blending and texturing, and installs a pixel-space projection. Draw
// transforms each quad's corners on the CPU and queues the quad with a texture reference. Flush
// draws runs of same-texture quads with DrawPrimitiveUP and drops those references, and End
// flushes and puts back the snapshot.
constexpr DWORD kSpriteFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Field order matches kSpriteFVF (position, diffuse, one UV pair), and Flush passes
// sizeof(SpriteVertex) as the stride, so the two must change together.
struct SpriteVertex {
    float x, y, z;
    D3DCOLOR color;
    float u, v;
};

// The device state Begin changes and End puts back.
const D3DRENDERSTATETYPE kSavedRenderStates[] = {
    D3DRS_ALPHABLENDENABLE, D3DRS_SRCBLEND,         D3DRS_DESTBLEND,     D3DRS_BLENDOP,
    D3DRS_ALPHATESTENABLE,  D3DRS_ALPHAFUNC,        D3DRS_ALPHAREF,      D3DRS_CULLMODE,
    D3DRS_LIGHTING,         D3DRS_FOGENABLE,        D3DRS_FILLMODE,      D3DRS_SHADEMODE,
    D3DRS_SPECULARENABLE,   D3DRS_COLORVERTEX,      D3DRS_DIFFUSEMATERIALSOURCE,
};
const D3DTEXTURESTAGESTATETYPE kSavedStage0[] = {D3DTSS_COLOROP, D3DTSS_COLORARG1, D3DTSS_COLORARG2,
                                                 D3DTSS_ALPHAOP, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2};
const D3DSAMPLERSTATETYPE kSavedSampler0[] = {D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV, D3DSAMP_MAGFILTER,
                                              D3DSAMP_MINFILTER, D3DSAMP_MIPFILTER};
// The counts come from the tables, so Saved's arrays and the save and restore loops stay the same
// length when a state is added.
constexpr int kRenderCount = sizeof(kSavedRenderStates) / sizeof(kSavedRenderStates[0]);
constexpr int kStageCount = sizeof(kSavedStage0) / sizeof(kSavedStage0[0]);
constexpr int kSamplerCount = sizeof(kSavedSampler0) / sizeof(kSavedSampler0[0]);

class Sprite final : public d3dcompat::RefCounted<ID3DXSprite> {
public:
    // The sprite holds a device reference for its whole life and drops it in the destructor. It
    // starts with an identity transform.
    explicit Sprite(IDirect3DDevice9* device) : device_(device) {
        device_->AddRef();
        D3DXMatrixIdentity(&transform_);
    }

    HRESULT GetDevice(IDirect3DDevice9** ppDevice) override {
        if (!ppDevice) return D3DERR_INVALIDCALL;
        device_->AddRef();
        *ppDevice = device_;
        return D3D_OK;
    }
    HRESULT GetTransform(D3DXMATRIX* pTransform) override {
        if (!pTransform) return D3DERR_INVALIDCALL;
        *pTransform = transform_;
        return D3D_OK;
    }
    HRESULT SetTransform(const D3DXMATRIX* pTransform) override {
        if (!pTransform) return D3DERR_INVALIDCALL;
        transform_ = *pTransform;
        return D3D_OK;
    }
    HRESULT Begin(DWORD Flags) override;
    HRESULT Draw(IDirect3DTexture9* pTexture, const RECT* pSrcRect, const D3DXVECTOR3* pCenter,
                 const D3DXVECTOR3* pPosition, D3DCOLOR Color) override;
    HRESULT Flush() override;
    HRESULT End() override;
    HRESULT OnLostDevice() override { return D3D_OK; }
    HRESULT OnResetDevice() override { return D3D_OK; }

private:
    // Each queued quad holds a texture reference taken in Draw, so a sprite released with
    // unflushed quads gives those references back here.
    ~Sprite() override {
        for (Quad& q : queue_) q.texture->Release();
        // Released between Begin and End: the texture saved for End is still held.
        if (saved_.texture) saved_.texture->Release();
        device_->Release();
    }

    struct Quad {
        IDirect3DTexture9* texture;
        SpriteVertex v[4];
    };
    // SaveState fills this snapshot, indexed in step with the tables. The texture field holds a
    // reference from GetTexture that RestoreState gives back.
    struct Saved {
        DWORD render[kRenderCount];
        DWORD stage0[kStageCount];
        DWORD stage1Color, stage1Alpha;
        DWORD sampler0[kSamplerCount];
        D3DMATRIX world, view, projection;
        IDirect3DBaseTexture9* texture;
        DWORD fvf;
    };

    void SaveState();
    void RestoreState();

    IDirect3DDevice9* device_;
    D3DXMATRIX transform_;
    bool begun_ = false;
    // Keeps Begin's flags so End knows whether a snapshot was taken.
    DWORD flags_ = 0;
    Saved saved_ = {};
    // Quads wait here between Draw and Flush. batch_ is scratch space for Flush, kept as a member
    // so its capacity is reused across calls.
    std::vector<Quad> queue_;
    std::vector<SpriteVertex> batch_;
};

void Sprite::SaveState() {
    for (int i = 0; i < kRenderCount; i++) device_->GetRenderState(kSavedRenderStates[i], &saved_.render[i]);
    for (int i = 0; i < kStageCount; i++) device_->GetTextureStageState(0, kSavedStage0[i], &saved_.stage0[i]);
    device_->GetTextureStageState(1, D3DTSS_COLOROP, &saved_.stage1Color);
    device_->GetTextureStageState(1, D3DTSS_ALPHAOP, &saved_.stage1Alpha);
    for (int i = 0; i < kSamplerCount; i++) device_->GetSamplerState(0, kSavedSampler0[i], &saved_.sampler0[i]);
    device_->GetTransform(D3DTS_WORLD, &saved_.world);
    device_->GetTransform(D3DTS_VIEW, &saved_.view);
    device_->GetTransform(D3DTS_PROJECTION, &saved_.projection);
    // Cleared first so that if GetTexture writes nothing, RestoreState and the destructor see null
    // rather than a texture from an earlier Begin.
    saved_.texture = nullptr;
    device_->GetTexture(0, &saved_.texture);
    device_->GetFVF(&saved_.fvf);
}

void Sprite::RestoreState() {
    for (int i = 0; i < kRenderCount; i++) device_->SetRenderState(kSavedRenderStates[i], saved_.render[i]);
    for (int i = 0; i < kStageCount; i++) device_->SetTextureStageState(0, kSavedStage0[i], saved_.stage0[i]);
    device_->SetTextureStageState(1, D3DTSS_COLOROP, saved_.stage1Color);
    device_->SetTextureStageState(1, D3DTSS_ALPHAOP, saved_.stage1Alpha);
    for (int i = 0; i < kSamplerCount; i++) device_->SetSamplerState(0, kSavedSampler0[i], saved_.sampler0[i]);
    device_->SetTransform(D3DTS_WORLD, &saved_.world);
    device_->SetTransform(D3DTS_VIEW, &saved_.view);
    device_->SetTransform(D3DTS_PROJECTION, &saved_.projection);
    // The saved texture is rebound before its GetTexture reference is released. It is then nulled
    // so the destructor does not release it a second time.
    device_->SetTexture(0, saved_.texture);
    if (saved_.texture) saved_.texture->Release();
    saved_.texture = nullptr;
    device_->SetFVF(saved_.fvf);
}

HRESULT Sprite::Begin(DWORD Flags) {
    if (begun_) return D3DERR_INVALIDCALL;
    begun_ = true;
    flags_ = Flags;
    // With D3DXSPRITE_DONOTSAVESTATE nothing is saved and End restores nothing. The identity world
    // and view, the ortho projection, the sprite FVF and any state set below stay on the device
    // afterwards.
    if (!(Flags & D3DXSPRITE_DONOTSAVESTATE)) SaveState();
    if (!(Flags & D3DXSPRITE_DONOTMODIFY_RENDERSTATE)) {
        IDirect3DDevice9* d = device_;
        // Alpha test (GREATER than 0) is switched on together with blending, so texels with alpha
        // 0 are dropped outright. Without D3DXSPRITE_ALPHABLEND both are off and quads draw
        // opaque.
        bool blend = (Flags & D3DXSPRITE_ALPHABLEND) != 0;
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, blend);
        d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        d->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
        d->SetRenderState(D3DRS_ALPHATESTENABLE, blend);
        d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
        d->SetRenderState(D3DRS_ALPHAREF, 0);
        d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        d->SetRenderState(D3DRS_LIGHTING, FALSE);
        d->SetRenderState(D3DRS_FOGENABLE, FALSE);
        d->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
        d->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
        d->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
        d->SetRenderState(D3DRS_COLORVERTEX, TRUE);
        d->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
        d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
        d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        d->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    }
    // Pixels of the whole back buffer: an orthographic projection over the current viewport. GL samples pixel
    // centres at +0.5, so the half-pixel shift Direct3D 9 needs is left out and texels land one to one.
    D3DVIEWPORT9 vp;
    device_->GetViewport(&vp);
    // A viewport whose MaxZ is not above MinZ would give a zero-depth projection, so the far plane
    // moves one unit past MinZ. For example, MinZ = MaxZ = 0 gives zn 0 and zf 1.
    float zn = vp.MinZ, zf = vp.MaxZ > vp.MinZ ? vp.MaxZ : vp.MinZ + 1.0f;
    D3DXMATRIX identity, ortho;
    D3DXMatrixIdentity(&identity);
    // Bottom and top are passed as Y+Height and Y, so y grows downward like screen rows. For a
    // 0,0,800,600 viewport, x 0..800 maps to -1..1, y 0 to +1 and y 600 to -1.
    D3DXMatrixOrthoOffCenterLH(&ortho, (float)vp.X, (float)(vp.X + vp.Width), (float)(vp.Y + vp.Height), (float)vp.Y,
                               zn, zf);
    device_->SetTransform(D3DTS_WORLD, &identity);
    device_->SetTransform(D3DTS_VIEW, &identity);
    device_->SetTransform(D3DTS_PROJECTION, &ortho);
    device_->SetFVF(kSpriteFVF);
    return D3D_OK;
}

HRESULT Sprite::Draw(IDirect3DTexture9* pTexture, const RECT* pSrcRect, const D3DXVECTOR3* pCenter,
                     const D3DXVECTOR3* pPosition, D3DCOLOR Color) {
    if (!begun_ || !pTexture) return D3DERR_INVALIDCALL;
    D3DSURFACE_DESC desc;
    // Level 0's size turns the pixel rectangle into texture coordinates. A zero side would divide
    // by zero below, so it is refused.
    if (FAILED(pTexture->GetLevelDesc(0, &desc)) || desc.Width == 0 || desc.Height == 0) return D3DERR_INVALIDCALL;
    RECT r = pSrcRect ? *pSrcRect : RECT{0, 0, (LONG)desc.Width, (LONG)desc.Height};
    float w = (float)(r.right - r.left), h = (float)(r.bottom - r.top);
    if (w <= 0.0f || h <= 0.0f) return D3D_OK;  // an empty rectangle draws nothing

    D3DXVECTOR3 c = pCenter ? *pCenter : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 p = pPosition ? *pPosition : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    // Subtracting the centre places the given centre point at the position. Example: a 64x32
    // rectangle with centre (32,16,0) drawn at (100,100,0) covers x 68..132 and y 84..116 before
    // the transform.
    float x0 = p.x - c.x, y0 = p.y - c.y, z0 = p.z - c.z;
    float tw = (float)desc.Width, th = (float)desc.Height;
    // Example: rectangle 0,0,64,32 on a 128x128 texture gives u 0..0.5 and v 0..0.25.
    float u0 = (float)r.left / tw, v0 = (float)r.top / th, u1 = (float)r.right / tw, v1 = (float)r.bottom / th;
    // Corners run top-left, top-right, bottom-right, bottom-left. Flush splits them into triangles
    // 0-1-2 and 0-2-3.
    const float cx[4] = {x0, x0 + w, x0 + w, x0};
    const float cy[4] = {y0, y0, y0 + h, y0 + h};
    const float cu[4] = {u0, u1, u1, u0};
    const float cv[4] = {v0, v0, v1, v1};
    Quad q;
    q.texture = pTexture;
    for (int i = 0; i < 4; i++) {
        // The transform current at this Draw, divided by w.
        D3DXVECTOR3 corner(cx[i], cy[i], z0), out;
        D3DXVec3TransformCoord(&out, &corner, &transform_);
        q.v[i] = {out.x, out.y, out.z, Color, cu[i], cv[i]};
    }
    // The quad keeps the texture alive until Flush, so a caller may release it right after Draw
    // and it still draws.
    pTexture->AddRef();
    queue_.push_back(q);
    return D3D_OK;
}

HRESULT Sprite::Flush() {
    if (!begun_) return D3DERR_INVALIDCALL;
    size_t i = 0;
    while (i < queue_.size()) {
        // One draw per run of quads with the same texture, in the order they were queued.
        IDirect3DTexture9* tex = queue_[i].texture;
        batch_.clear();
        // Only neighbouring quads share a draw. Textures A, B, A make three draws, which keeps
        // queue order so later quads cover earlier ones.
        for (; i < queue_.size() && queue_[i].texture == tex; i++) {
            const SpriteVertex* v = queue_[i].v;
            const SpriteVertex tri[6] = {v[0], v[1], v[2], v[0], v[2], v[3]};
            batch_.insert(batch_.end(), tri, tri + 6);
        }
        device_->SetTexture(0, tex);
        device_->SetFVF(kSpriteFVF);
        // Six vertices per quad gives two triangles each, so n quads draw 2n primitives.
        device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, (UINT)(batch_.size() / 3), batch_.data(), sizeof(SpriteVertex));
    }
    // References are dropped only after every run is drawn. An empty queue draws nothing and still
    // returns D3D_OK.
    for (Quad& q : queue_) q.texture->Release();
    queue_.clear();
    return D3D_OK;
}

HRESULT Sprite::End() {
    if (!begun_) return D3DERR_INVALIDCALL;
    // Flush's result is not checked; End always restores (if a snapshot was taken) and leaves the
    // sprite ready for another Begin.
    Flush();
    if (!(flags_ & D3DXSPRITE_DONOTSAVESTATE)) RestoreState();
    begun_ = false;
    return D3D_OK;
}

// A font keeps its description; no text is drawn with it.
class Font final : public d3dcompat::RefCounted<ID3DXFont> {
public:
    // A null face name is kept as an empty string.
    Font(IDirect3DDevice9* device, INT height, UINT weight, DWORD charSet, const char* face)
        : device_(device), height_(height), weight_(weight), charSet_(charSet), face_(face ? face : "") {
        device_->AddRef();
    }
    HRESULT GetDevice(IDirect3DDevice9** ppDevice) override {
        if (!ppDevice) return D3DERR_INVALIDCALL;
        device_->AddRef();
        *ppDevice = device_;
        return D3D_OK;
    }
    HRESULT OnLostDevice() override { return D3D_OK; }
    HRESULT OnResetDevice() override { return D3D_OK; }

private:
    ~Font() override { device_->Release(); }
    IDirect3DDevice9* device_;
    INT height_;
    UINT weight_;
    DWORD charSet_;
    std::string face_;
};

}  // namespace

HRESULT D3DXCreateSprite(IDirect3DDevice9* pDevice, ID3DXSprite** ppSprite) {
    // Only null arguments fail. The new sprite is outside Begin with an identity transform.
    if (!pDevice || !ppSprite) return D3DERR_INVALIDCALL;
    *ppSprite = new Sprite(pDevice);
    return D3D_OK;
}

// Width, mip levels, italic, output precision, quality and pitch-and-family are accepted and not
// stored.
HRESULT D3DXCreateFontA(IDirect3DDevice9* pDevice, INT Height, UINT, UINT Weight, UINT, BOOL, DWORD CharSet, DWORD,
                        DWORD, DWORD, LPCSTR pFaceName, ID3DXFont** ppFont) {
    if (!pDevice || !ppFont) return D3DERR_INVALIDCALL;
    *ppFont = new Font(pDevice, Height, Weight, CharSet, pFaceName);
    return D3D_OK;
}
