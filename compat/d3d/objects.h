// The device's object classes, shared by the device and its resources.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "compat/d3d/d3d_internal.h"
#include "compat/d3d/gl_funcs.h"

struct SDL_Window;

namespace d3dcompat {

class Device;

// A resource holds a reference to its device, so the device (and its GL context) outlives it.
template <class Interface>
class Resource : public RefCounted<Interface> {
public:
    explicit Resource(Device* device);
    HRESULT GetDevice(IDirect3DDevice9** ppDevice) override;

protected:
    ~Resource() override;
    Device* device_;
};

class Texture;

// One level of a texture, or the back buffer.
class Surface final : public Resource<IDirect3DSurface9> {
public:
    Surface(Device* device, Texture* owner, UINT level);
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetDesc(D3DSURFACE_DESC* pDesc) override;
    HRESULT LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
    HRESULT UnlockRect() override;

private:
    ~Surface() override;
    Texture* owner_;  // null for the back buffer; a referenced texture otherwise
    UINT level_;
};

// A 32-bit texture kept in memory level by level and uploaded to GL when a level is unlocked.
class Texture final : public Resource<IDirect3DTexture9> {
public:
    Texture(Device* device, UINT width, UINT height, UINT levels, D3DFORMAT format, DWORD usage, D3DPOOL pool);
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override { return (DWORD)levels_.size(); }
    HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) override;
    HRESULT GetSurfaceLevel(UINT Level, IDirect3DSurface9** ppSurfaceLevel) override;
    HRESULT LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
    HRESULT UnlockRect(UINT Level) override;

    GLuint glName() const { return name_; }
    UINT width() const { return width_; }
    UINT height() const { return height_; }

    // Sampler state last applied to this GL texture object (GL keeps it per texture, D3D per stage).
    struct Sampler {
        GLint wrapS = -1, wrapT = -1, minFilter = -1, magFilter = -1;
        DWORD border = 0;
    } applied;

private:
    ~Texture() override;
    struct Level {
        UINT width, height;
        std::vector<uint32_t> pixels;
        bool locked = false;
    };
    UINT width_, height_;
    D3DFORMAT format_;
    DWORD usage_;
    D3DPOOL pool_;
    std::vector<Level> levels_;
    GLuint name_ = 0;
};

// Vertex or index data in system memory.
class VertexBuffer final : public Resource<IDirect3DVertexBuffer9> {
public:
    VertexBuffer(Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);
    ~VertexBuffer() override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) override;
    HRESULT Unlock() override { return D3D_OK; }
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* pDesc) override;
    const uint8_t* data() const { return data_.data(); }
    size_t size() const { return data_.size(); }

private:
    std::vector<uint8_t> data_;
    DWORD usage_, fvf_;
    D3DPOOL pool_;
};

class IndexBuffer final : public Resource<IDirect3DIndexBuffer9> {
public:
    IndexBuffer(Device* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    ~IndexBuffer() override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
    HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) override;
    HRESULT Unlock() override { return D3D_OK; }
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* pDesc) override;
    const uint8_t* data() const { return data_.data(); }
    size_t size() const { return data_.size(); }
    D3DFORMAT format() const { return format_; }

private:
    std::vector<uint8_t> data_;
    DWORD usage_;
    D3DFORMAT format_;
    D3DPOOL pool_;
};

// Makes the device's GL context current (resources may be touched after another context was current).
// False when the device's window has gone (GL calls must then be skipped).
bool MakeDeviceCurrent(Device* device);
// A resource going away unbinds itself from the device.
void ForgetResource(Device* device, const void* resource);
void AddRefDevice(Device* device);
void ReleaseDevice(Device* device);
IDirect3DDevice9* AsInterface(Device* device);

}  // namespace d3dcompat
