// Textures, surfaces and vertex and index buffers of the device.
#include <cstring>

#include "compat/d3d/objects.h"

namespace d3dcompat {

std::atomic<int> g_liveObjects{0};

template <class Interface>
Resource<Interface>::Resource(Device* device) : device_(device) {
    // Each resource holds one device reference, dropped in the destructor, so the device and its
    // GL context outlive every resource.
    AddRefDevice(device_);
}

template <class Interface>
Resource<Interface>::~Resource() {
    ReleaseDevice(device_);
}

template <class Interface>
HRESULT Resource<Interface>::GetDevice(IDirect3DDevice9** ppDevice) {
    if (!ppDevice) return D3DERR_INVALIDCALL;
    // The caller gets its own reference to the device and must Release it.
    AddRefDevice(device_);
    *ppDevice = AsInterface(device_);
    return D3D_OK;
}

// The template's members are defined in this file, so each resource interface used is instantiated
// here.
template class Resource<IDirect3DSurface9>;
template class Resource<IDirect3DTexture9>;
template class Resource<IDirect3DVertexBuffer9>;
template class Resource<IDirect3DIndexBuffer9>;

// ---------------------------------------------------------------- surfaces

Surface::Surface(Device* device, Texture* owner, UINT level) : Resource(device), owner_(owner), level_(level) {
    // The surface keeps its texture alive, because its level storage lives in that texture.
    if (owner_) owner_->AddRef();
}

Surface::~Surface() {
    if (owner_) owner_->Release();
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* pDesc) {
    if (!pDesc) return D3DERR_INVALIDCALL;
    if (owner_) return owner_->GetLevelDesc(level_, pDesc);
    // The back buffer has no owning texture, so it reports a fixed 32-bit render target of the
    // back buffer's size.
    std::memset(pDesc, 0, sizeof(*pDesc));
    pDesc->Format = D3DFMT_X8R8G8B8;
    pDesc->Type = D3DRTYPE_SURFACE;
    pDesc->Usage = D3DUSAGE_RENDERTARGET;
    pDesc->Pool = D3DPOOL_DEFAULT;
    pDesc->Width = kBackBufferWidth;
    pDesc->Height = kBackBufferHeight;
    return D3D_OK;
}

HRESULT Surface::LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) {
    // The back buffer is held, never locked.
    if (!owner_) return D3DERR_INVALIDCALL;
    return owner_->LockRect(level_, pLockedRect, pRect, Flags);
}

HRESULT Surface::UnlockRect() {
    if (!owner_) return D3DERR_INVALIDCALL;
    return owner_->UnlockRect(level_);
}

// ---------------------------------------------------------------- textures

Texture::Texture(Device* device, UINT width, UINT height, UINT levels, D3DFORMAT format, DWORD usage, D3DPOOL pool)
    : Resource(device), width_(width), height_(height), format_(format), usage_(usage), pool_(pool) {
    UINT w = width, h = height;
    for (;;) {
        levels_.push_back(Level{w, h, std::vector<uint32_t>((size_t)w * h, 0u), false});
        // A level count of zero means the full chain down to 1x1. For example, 8x2 with zero
        // levels gives 8x2, 4x1, 2x1 and 1x1, four levels in all.
        if ((levels != 0 && levels_.size() >= levels) || (w == 1 && h == 1)) break;
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    // Without a current context the texture keeps its memory levels but has no GL object, and
    // name_ stays 0.
    if (!MakeDeviceCurrent(device_)) return;
    glGenTextures(1, &name_);
    glBindTexture(GL_TEXTURE_2D, name_);
    // Only the levels that exist take part, so a one-level texture is complete whatever the filter.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, (GLint)levels_.size() - 1);
    // X8R8G8B8 has no alpha to keep, so GL stores only RGB.
    GLenum internal = format_ == D3DFMT_X8R8G8B8 ? GL_RGB8 : GL_RGBA8;
    for (size_t i = 0; i < levels_.size(); i++)
        glTexImage2D(GL_TEXTURE_2D, (GLint)i, internal, levels_[i].width, levels_[i].height, 0, GL_BGRA,
                     GL_UNSIGNED_BYTE, levels_[i].pixels.data());
    // Unbinding leaves no texture bound on the active unit after creation.
    glBindTexture(GL_TEXTURE_2D, 0);
}

Texture::~Texture() {
    // The device drops any binding to this texture before the GL object is deleted.
    ForgetResource(device_, static_cast<IDirect3DBaseTexture9*>(this));
    if (MakeDeviceCurrent(device_)) glDeleteTextures(1, &name_);
}

HRESULT Texture::GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) {
    if (!pDesc || Level >= levels_.size()) return D3DERR_INVALIDCALL;
    std::memset(pDesc, 0, sizeof(*pDesc));
    pDesc->Format = format_;
    pDesc->Type = D3DRTYPE_SURFACE;
    pDesc->Usage = usage_;
    pDesc->Pool = pool_;
    pDesc->Width = levels_[Level].width;
    pDesc->Height = levels_[Level].height;
    return D3D_OK;
}

HRESULT Texture::GetSurfaceLevel(UINT Level, IDirect3DSurface9** ppSurfaceLevel) {
    if (!ppSurfaceLevel || Level >= levels_.size()) return D3DERR_INVALIDCALL;
    *ppSurfaceLevel = new Surface(device_, this, Level);
    return D3D_OK;
}

HRESULT Texture::LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD) {
    // Each level can be locked only once at a time, and the flags are ignored.
    if (!pLockedRect || Level >= levels_.size() || levels_[Level].locked) return D3DERR_INVALIDCALL;
    auto& lv = levels_[Level];
    LONG x = 0, y = 0;
    if (pRect) {
        // The rectangle must be non-empty and lie inside the level, with right and bottom
        // exclusive.
        if (pRect->left < 0 || pRect->top < 0 || pRect->right > (LONG)lv.width || pRect->bottom > (LONG)lv.height ||
            pRect->left >= pRect->right || pRect->top >= pRect->bottom)
            return D3DERR_INVALIDCALL;
        x = pRect->left;
        y = pRect->top;
    }
    lv.locked = true;
    // The pitch is always a full row of the level, and pBits points at the rectangle's first
    // pixel. For example, width 64 with left 3 and top 2 gives 2*64+3 = 131 pixels, or 524 bytes
    // in.
    pLockedRect->Pitch = (INT)(lv.width * 4);
    pLockedRect->pBits = lv.pixels.data() + (size_t)y * lv.width + x;
    return D3D_OK;
}

HRESULT Texture::UnlockRect(UINT Level) {
    if (Level >= levels_.size() || !levels_[Level].locked) return D3DERR_INVALIDCALL;
    auto& lv = levels_[Level];
    // The lock is cleared before the context check, so unlocking still succeeds after the window
    // has gone.
    lv.locked = false;
    if (!MakeDeviceCurrent(device_)) return D3D_OK;
    GLint previous = 0;
    // The current 2D binding is saved and restored, so uploading does not disturb the texture
    // bound for drawing.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, name_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The whole level is uploaded whatever rectangle was locked.
    glTexSubImage2D(GL_TEXTURE_2D, (GLint)Level, 0, 0, lv.width, lv.height, GL_BGRA, GL_UNSIGNED_BYTE,
                    lv.pixels.data());
    glBindTexture(GL_TEXTURE_2D, (GLuint)previous);
    return D3D_OK;
}

// ---------------------------------------------------------------- buffers

VertexBuffer::VertexBuffer(Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
    : Resource(device), data_(length, 0), usage_(usage), fvf_(fvf), pool_(pool) {}

// The device drops any stream binding to this buffer as it goes.
VertexBuffer::~VertexBuffer() { ForgetResource(device_, static_cast<IDirect3DVertexBuffer9*>(this)); }

HRESULT VertexBuffer::Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD) {
    // Subtracting instead of adding avoids overflow. For example, size 100 with offset 90 allows
    // at most 10 bytes, so a size of 20 fails. A size of zero just returns the pointer at the
    // offset.
    if (!ppbData || OffsetToLock > data_.size() || SizeToLock > data_.size() - OffsetToLock)
        return D3DERR_INVALIDCALL;
    *ppbData = data_.data() + OffsetToLock;
    return D3D_OK;
}

HRESULT VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* pDesc) {
    if (!pDesc) return D3DERR_INVALIDCALL;
    pDesc->Format = D3DFMT_VERTEXDATA;
    pDesc->Type = D3DRTYPE_VERTEXBUFFER;
    pDesc->Usage = usage_;
    pDesc->Pool = pool_;
    pDesc->Size = (UINT)data_.size();
    pDesc->FVF = fvf_;
    return D3D_OK;
}

IndexBuffer::IndexBuffer(Device* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : Resource(device), data_(length, 0), usage_(usage), format_(format), pool_(pool) {}

// The device drops its index binding to this buffer as it goes.
IndexBuffer::~IndexBuffer() { ForgetResource(device_, static_cast<IDirect3DIndexBuffer9*>(this)); }

HRESULT IndexBuffer::Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD) {
    // This uses the same overflow-safe bounds check as the vertex buffer.
    if (!ppbData || OffsetToLock > data_.size() || SizeToLock > data_.size() - OffsetToLock)
        return D3DERR_INVALIDCALL;
    *ppbData = data_.data() + OffsetToLock;
    return D3D_OK;
}

HRESULT IndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* pDesc) {
    if (!pDesc) return D3DERR_INVALIDCALL;
    pDesc->Format = format_;
    pDesc->Type = D3DRTYPE_INDEXBUFFER;
    pDesc->Usage = usage_;
    pDesc->Pool = pool_;
    pDesc->Size = (UINT)data_.size();
    return D3D_OK;
}

}  // namespace d3dcompat
