// D3DX meshes on system memory, the static .x loader, ray intersection, bounding spheres, normals.
#include "compat/d3dx/d3dx9mesh.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <new>
#include <utility>

#include "compat/d3dx/xfile_d3dx.h"

namespace {

// Fixed-size, zero-filled byte buffer. Its size is set once at construction and never changes.
class Buffer : public d3dcompat::RefCounted<ID3DXBuffer> {
public:
    explicit Buffer(DWORD n) : data_(n) {}
    // An empty vector may still report a non-null data(), so a null pointer is returned explicitly
    // for size 0.
    void* GetBufferPointer() override { return data_.empty() ? nullptr : data_.data(); }
    DWORD GetBufferSize() override { return static_cast<DWORD>(data_.size()); }

private:
    std::vector<BYTE> data_;
};

// Declared ahead because MeshBuffer holds a Mesh pointer and Mesh is defined after it.
class Mesh;

// Vertex and index buffers handed out by a mesh: views of the mesh's own memory that keep it alive.
template <class Iface, class Desc>
class MeshBuffer : public d3dcompat::RefCounted<Iface> {
public:
    // vertices selects which of the mesh's byte arrays this view exposes: true for vertices, false
    // for indices.
    MeshBuffer(Mesh* mesh, bool vertices);
    ~MeshBuffer() override;
    HRESULT GetDevice(IDirect3DDevice9** ppDevice) override;
    D3DRESOURCETYPE GetType() override { return vertices_ ? D3DRTYPE_VERTEXBUFFER : D3DRTYPE_INDEXBUFFER; }
    // Returns a pointer into the mesh's own vector without copying, so writes go straight into the
    // mesh. The lock flags are ignored.
    HRESULT Lock(UINT offset, UINT size, void** pp, DWORD flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(Desc* d) override;

private:
    // Owned reference: AddRef in the constructor and Release in the destructor keep the mesh alive
    // as long as any view exists.
    Mesh* mesh_;
    bool vertices_;
};
typedef MeshBuffer<IDirect3DVertexBuffer9, D3DVERTEXBUFFER_DESC> VertexBuffer;
typedef MeshBuffer<IDirect3DIndexBuffer9, D3DINDEXBUFFER_DESC> IndexBuffer;

// Keeps vertices, indices and per-face attributes in system-memory vectors and draws from them
// through DrawIndexedPrimitiveUP. The lock calls hand out direct pointers to these vectors; only
// unlocking the attribute buffer rebuilds the attribute table.
class Mesh : public d3dcompat::RefCounted<ID3DXMesh> {
public:
    Mesh(DWORD options, DWORD fvf, IDirect3DDevice9* device, DWORD numVertices, DWORD numFaces)
        : options_(options), fvf_(fvf), device_(device), numVertices_(numVertices), numFaces_(numFaces) {
        // 16-bit indices cannot address more than 65535 vertices, so 70000 vertices force 4-byte
        // indices even if options lacks the flag. This must run before IndexSize() is used two
        // lines below.
        if (numVertices > 0xFFFF) options_ |= D3DXMESH_32BIT;
        layout_ = xfile::MeshLayoutOf(fvf);
        vertices_.assign(size_t(numVertices) * layout_.stride, 0);
        // Three indices per face at 2 or 4 bytes each. For example, 100 faces with 16-bit indices
        // take 600 bytes.
        indices_.assign(size_t(numFaces) * 3 * IndexSize(), 0);
        attrib_.assign(numFaces, 0);
        // The device reference is held for the mesh's lifetime. A null device is accepted, but
        // then DrawSubset and GetDevice fail.
        if (device_) device_->AddRef();
    }
    ~Mesh() override {
        if (device_) device_->Release();
    }

    UINT IndexSize() const { return (options_ & D3DXMESH_32BIT) ? 4 : 2; }
    std::vector<BYTE>& VertexBytes() { return vertices_; }
    std::vector<BYTE>& IndexBytes() { return indices_; }
    std::vector<DWORD>& Attributes() { return attrib_; }
    // i counts indices, not bytes. memcpy reads from the byte vector without assuming any
    // alignment.
    DWORD Index(size_t i) const {
        if (IndexSize() == 4) {
            DWORD v;
            std::memcpy(&v, &indices_[i * 4], 4);
            return v;
        }
        WORD v;
        std::memcpy(&v, &indices_[i * 2], 2);
        return v;
    }
    // With 16-bit indices only the low 16 bits of v are stored.
    void SetIndex(size_t i, DWORD v) {
        if (IndexSize() == 4) {
            std::memcpy(&indices_[i * 4], &v, 4);
        } else {
            WORD w = static_cast<WORD>(v);
            std::memcpy(&indices_[i * 2], &w, 2);
        }
    }
    // The position occupies the first 12 bytes of each vertex.
    const D3DVECTOR& Position(DWORD v) const {
        return *reinterpret_cast<const D3DVECTOR*>(&vertices_[size_t(v) * layout_.stride]);
    }

    // One attribute table entry per run of equal attributes.
    void BuildAttributeTable() {
        // Rebuilt from scratch on every call. Runs are only contiguous ones, so attributes 0,0,1,0
        // give three entries, two of them with id 0. Sorting faces by attribute is what yields one
        // entry per id.
        table_.clear();
        for (DWORD f = 0; f < numFaces_;) {
            D3DXATTRIBUTERANGE r;
            r.AttribId = attrib_[f];
            r.FaceStart = f;
            // lo starts at the maximum so the first index lowers it. Each run has at least one
            // face, so lo <= hi holds. For example, indices 4, 7 and 5 give VertexStart 4 and
            // VertexCount 4.
            DWORD lo = 0xFFFFFFFFu, hi = 0;
            while (f < numFaces_ && attrib_[f] == r.AttribId) {
                for (int k = 0; k < 3; ++k) {
                    DWORD i = Index(size_t(f) * 3 + k);
                    lo = std::min(lo, i);
                    hi = std::max(hi, i);
                }
                ++f;
            }
            r.FaceCount = f - r.FaceStart;
            r.VertexStart = lo;
            r.VertexCount = hi - lo + 1;
            table_.push_back(r);
        }
    }

    // Issues one draw per table entry that matches attribId. The FVF is set once, before the first
    // draw. An id with no entries draws nothing and still returns D3D_OK. Every call passes the
    // whole vertex array with minimum index 0.
    HRESULT DrawSubset(DWORD attribId) override {
        if (!device_) return D3DERR_INVALIDCALL;
        D3DFORMAT fmt = IndexSize() == 4 ? D3DFMT_INDEX32 : D3DFMT_INDEX16;
        bool drew = false;
        for (const D3DXATTRIBUTERANGE& r : table_) {
            if (r.AttribId != attribId || r.FaceCount == 0) continue;
            if (!drew) device_->SetFVF(fvf_);
            drew = true;
            // The index pointer starts FaceStart * 3 * IndexSize() bytes in. For example,
            // FaceStart 10 with 16-bit indices starts at byte 60.
            device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, numVertices_, r.FaceCount,
                                            &indices_[size_t(r.FaceStart) * 3 * IndexSize()], fmt, vertices_.data(),
                                            layout_.stride);
        }
        return D3D_OK;
    }
    DWORD GetNumFaces() override { return numFaces_; }
    DWORD GetNumVertices() override { return numVertices_; }
    DWORD GetFVF() override { return fvf_; }
    DWORD GetNumBytesPerVertex() override { return layout_.stride; }
    DWORD GetOptions() override { return options_; }
    // *pp receives device_ even when it is null, so a caller checking the pointer sees null on
    // failure.
    HRESULT GetDevice(IDirect3DDevice9** pp) override {
        if (!pp) return D3DERR_INVALIDCALL;
        *pp = device_;
        if (!device_) return D3DERR_INVALIDCALL;
        device_->AddRef();
        return D3D_OK;
    }
    HRESULT CloneMeshFVF(DWORD options, DWORD fvf, IDirect3DDevice9* device, ID3DXMesh** out) override;
    // Each call creates a new view holding one reference, which the caller must release.
    HRESULT GetVertexBuffer(IDirect3DVertexBuffer9** pp) override {
        if (!pp) return D3DERR_INVALIDCALL;
        *pp = new (std::nothrow) VertexBuffer(this, true);
        return *pp ? D3D_OK : E_OUTOFMEMORY;
    }
    HRESULT GetIndexBuffer(IDirect3DIndexBuffer9** pp) override {
        if (!pp) return D3DERR_INVALIDCALL;
        *pp = new (std::nothrow) IndexBuffer(this, false);
        return *pp ? D3D_OK : E_OUTOFMEMORY;
    }
    // No locking takes place. The pointer stays valid until the mesh is destroyed, and drawing
    // reads the same vector, so writes take effect at once.
    HRESULT LockVertexBuffer(DWORD, LPVOID* pp) override {
        if (!pp) return D3DERR_INVALIDCALL;
        *pp = vertices_.data();
        return D3D_OK;
    }
    HRESULT UnlockVertexBuffer() override { return D3D_OK; }
    HRESULT LockIndexBuffer(DWORD, LPVOID* pp) override {
        if (!pp) return D3DERR_INVALIDCALL;
        *pp = indices_.data();
        return D3D_OK;
    }
    HRESULT UnlockIndexBuffer() override { return D3D_OK; }
    // Passing a null table first returns only the count, so the caller can size an array. A
    // non-null table must hold that many entries.
    HRESULT GetAttributeTable(D3DXATTRIBUTERANGE* table, DWORD* size) override {
        if (size) *size = static_cast<DWORD>(table_.size());
        if (table) std::copy(table_.begin(), table_.end(), table);
        return D3D_OK;
    }
    // Edits to attributes reach the table only through UnlockAttributeBuffer. DrawSubset uses a
    // stale table until the buffer is unlocked.
    HRESULT LockAttributeBuffer(DWORD, DWORD** pp) override {
        if (!pp) return D3DERR_INVALIDCALL;
        *pp = attrib_.data();
        return D3D_OK;
    }
    HRESULT UnlockAttributeBuffer() override {
        BuildAttributeTable();
        return D3D_OK;
    }

    IDirect3DDevice9* Device() const { return device_; }

private:
    // options_ may include D3DXMESH_32BIT added by the constructor, not just the caller's flags.
    DWORD options_, fvf_;
    IDirect3DDevice9* device_;
    DWORD numVertices_, numFaces_;
    d3dcompat::FvfLayout layout_;
    std::vector<BYTE> vertices_, indices_;
    std::vector<DWORD> attrib_;
    // Built from attrib_ and indices_ by BuildAttributeTable. CloneMeshFVF copies it unchanged.
    std::vector<D3DXATTRIBUTERANGE> table_;
};

template <class Iface, class Desc>
MeshBuffer<Iface, Desc>::MeshBuffer(Mesh* mesh, bool vertices) : mesh_(mesh), vertices_(vertices) {
    mesh_->AddRef();
}
template <class Iface, class Desc>
MeshBuffer<Iface, Desc>::~MeshBuffer() {
    mesh_->Release();
}
template <class Iface, class Desc>
HRESULT MeshBuffer<Iface, Desc>::GetDevice(IDirect3DDevice9** pp) {
    return mesh_->GetDevice(pp);
}
template <class Iface, class Desc>
HRESULT MeshBuffer<Iface, Desc>::Lock(UINT offset, UINT size, void** pp, DWORD) {
    if (!pp) return D3DERR_INVALIDCALL;
    std::vector<BYTE>& bytes = vertices_ ? mesh_->VertexBytes() : mesh_->IndexBytes();
    // Written so that offset + size cannot overflow. For a 64-byte buffer, offset 60 with size 8
    // is rejected because 8 > 4. Size 0 is accepted and returns the pointer at offset.
    if (offset > bytes.size() || size > bytes.size() - offset) {
        *pp = nullptr;
        return D3DERR_INVALIDCALL;
    }
    *pp = bytes.data() + offset;
    return D3D_OK;
}
template <class Iface, class Desc>
HRESULT MeshBuffer<Iface, Desc>::Unlock() {
    return D3D_OK;
}
template <>
HRESULT MeshBuffer<IDirect3DVertexBuffer9, D3DVERTEXBUFFER_DESC>::GetDesc(D3DVERTEXBUFFER_DESC* d) {
    if (!d) return D3DERR_INVALIDCALL;
    // Fixed values except Size and FVF, which are read live from the mesh. Size therefore matches
    // the current vector length.
    d->Format = D3DFMT_VERTEXDATA;
    d->Type = D3DRTYPE_VERTEXBUFFER;
    d->Usage = 0;
    d->Pool = D3DPOOL_MANAGED;
    d->Size = static_cast<UINT>(mesh_->VertexBytes().size());
    d->FVF = mesh_->GetFVF();
    return D3D_OK;
}
template <>
HRESULT MeshBuffer<IDirect3DIndexBuffer9, D3DINDEXBUFFER_DESC>::GetDesc(D3DINDEXBUFFER_DESC* d) {
    if (!d) return D3DERR_INVALIDCALL;
    d->Format = mesh_->IndexSize() == 4 ? D3DFMT_INDEX32 : D3DFMT_INDEX16;
    d->Type = D3DRTYPE_INDEXBUFFER;
    d->Usage = 0;
    d->Pool = D3DPOOL_MANAGED;
    d->Size = static_cast<UINT>(mesh_->IndexBytes().size());
    return D3D_OK;
}

// Copies each vertex field by field between the two layouts. A field the target lacks is dropped.
// A field the source lacks stays zero, except diffuse, which becomes opaque white.
HRESULT Mesh::CloneMeshFVF(DWORD options, DWORD fvf, IDirect3DDevice9* device, ID3DXMesh** out) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    d3dcompat::FvfLayout to = xfile::MeshLayoutOf(fvf);
    // Only layouts that MeshLayoutOf accepts can be cloned to.
    if (!to.valid) return D3DERR_INVALIDCALL;
    // Keep 32-bit indices when the source needs them.
    if (IndexSize() == 4 && numVertices_ > 0xFFFF) options |= D3DXMESH_32BIT;
    Mesh* m = new (std::nothrow) Mesh(options, fvf, device, numVertices_, numFaces_);
    if (!m) return E_OUTOFMEMORY;
    const d3dcompat::FvfLayout& from = layout_;
    for (DWORD v = 0; v < numVertices_; ++v) {
        const BYTE* s = &vertices_[size_t(v) * from.stride];
        BYTE* d = &m->vertices_[size_t(v) * to.stride];
        // Both layouts begin with the 12-byte position, so it is always copied.
        std::memcpy(d, s, 12);
        if (to.normal >= 0 && from.normal >= 0) std::memcpy(d + to.normal, s + from.normal, 12);
        if (to.psize >= 0 && from.psize >= 0) std::memcpy(d + to.psize, s + from.psize, 4);
        if (to.diffuse >= 0) {
            // All four bytes 0xFF mean white at full alpha.
            DWORD white = 0xFFFFFFFFu;
            std::memcpy(d + to.diffuse, from.diffuse >= 0 ? s + from.diffuse : reinterpret_cast<BYTE*>(&white), 4);
        }
        if (to.specular >= 0 && from.specular >= 0) std::memcpy(d + to.specular, s + from.specular, 4);
        // Each texture set is two floats, since MeshLayoutOf rejects other sizes. The first
        // min(to.texCount, from.texCount) sets are copied as one block: source 2 sets and target 1
        // set copy 8 bytes.
        if (to.texCount && from.texCount)
            std::memcpy(d + to.tex[0], s + from.tex[0], 8 * std::min(to.texCount, from.texCount));
    }
    // Goes through Index and SetIndex so that conversion between 16-bit and 32-bit indices is
    // handled.
    for (size_t i = 0; i < size_t(numFaces_) * 3; ++i) m->SetIndex(i, Index(i));
    m->attrib_ = attrib_;
    // The table is copied rather than rebuilt, which holds because the indices and attributes are
    // identical.
    m->table_ = table_;
    *out = m;
    return D3D_OK;
}

}  // namespace

namespace xfile {

d3dcompat::FvfLayout MeshLayoutOf(DWORD fvf) {
    const DWORD kMeshBits =
        D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_PSIZE | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEXCOUNT_MASK;
    // Starts from the general FVF layout and then marks it invalid for anything a mesh cannot
    // hold.
    d3dcompat::FvfLayout l = d3dcompat::FvfLayoutOf(fvf);
    // No other position type, no flags, and every texture set's size bits 0 (two floats).
    if ((fvf & ~kMeshBits) != 0 || l.positionType != D3DFVF_XYZ) l.valid = false;
    return l;
}

// Texture coordinates are a single set of two floats, stored flat in g.uv.
DWORD FvfOf(const MeshGeometry& g) {
    DWORD fvf = D3DFVF_XYZ;
    if (g.hasNormals) fvf |= D3DFVF_NORMAL;
    if (g.hasColors) fvf |= D3DFVF_DIFFUSE;
    if (g.hasUV) fvf |= D3DFVF_TEX1;
    return fvf;
}

// Stable sort by attribute keeps the original order within each attribute. For example, attributes
// 1,0,1,0 reorder the faces to 1, 3, 0, 2. Indices move with their faces and vertices stay where
// they are.
void SortFaces(MeshGeometry* g) {
    size_t n = g->attrib.size();
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [g](size_t a, size_t b) { return g->attrib[a] < g->attrib[b]; });
    std::vector<DWORD> idx(n * 3), att(n);
    for (size_t i = 0; i < n; ++i) {
        att[i] = g->attrib[order[i]];
        for (int k = 0; k < 3; ++k) idx[i * 3 + k] = g->indices[order[i] * 3 + k];
    }
    g->indices.swap(idx);
    g->attrib.swap(att);
}

HRESULT CreateMeshFromGeometry(const MeshGeometry& g, DWORD options, IDirect3DDevice9* device, ID3DXMesh** out) {
    *out = nullptr;
    DWORD fvf = FvfOf(g);
    // NumVertices() and NumFaces() size the mesh. The loop below reads normal, color and uv by the
    // position index, so those arrays are expected to match pos when present.
    Mesh* m = new (std::nothrow) Mesh(options, fvf, device, g.NumVertices(), g.NumFaces());
    if (!m) return E_OUTOFMEMORY;
    d3dcompat::FvfLayout l = MeshLayoutOf(fvf);
    std::vector<BYTE>& vb = m->VertexBytes();
    for (size_t v = 0; v < g.pos.size(); ++v) {
        BYTE* d = &vb[v * l.stride];
        std::memcpy(d, &g.pos[v], 12);
        if (l.normal >= 0) std::memcpy(d + l.normal, &g.normal[v], 12);
        if (l.diffuse >= 0) std::memcpy(d + l.diffuse, &g.color[v], 4);
        // UVs are stored flat as two floats per vertex, so vertex v starts at uv[v * 2].
        if (l.texCount) std::memcpy(d + l.tex[0], &g.uv[v * 2], 8);
    }
    // SetIndex narrows or widens to whatever index size the constructor chose.
    for (size_t i = 0; i < g.indices.size(); ++i) m->SetIndex(i, g.indices[i]);
    m->Attributes() = g.attrib;
    // Must follow the attribute assignment. Without it the table stays empty and DrawSubset draws
    // nothing.
    m->BuildAttributeTable();
    *out = m;
    return D3D_OK;
}

D3DMATERIAL9 ToD3DMaterial(const MeshMaterial& m) {
    D3DMATERIAL9 d;
    // Ambient stays zero from the memset. Specular and emissive alpha are forced to 1, while
    // diffuse keeps the file's alpha.
    std::memset(&d, 0, sizeof d);
    d.Diffuse = D3DCOLORVALUE{m.diffuse[0], m.diffuse[1], m.diffuse[2], m.diffuse[3]};
    d.Specular = D3DCOLORVALUE{m.specular[0], m.specular[1], m.specular[2], 1.0f};
    d.Emissive = D3DCOLORVALUE{m.emissive[0], m.emissive[1], m.emissive[2], 1.0f};
    d.Power = m.power;
    return d;
}

HRESULT CreateMaterialBuffer(const std::vector<MeshMaterial>& mats, ID3DXBuffer** out) {
    *out = nullptr;
    // One block holds the D3DXMATERIAL array followed by NUL-terminated texture names. For
    // example, two materials with the single texture "a.png" take 2 * sizeof(D3DXMATERIAL) + 6
    // bytes.
    size_t bytes = mats.size() * sizeof(D3DXMATERIAL);
    for (const MeshMaterial& m : mats)
        if (m.hasTexture) bytes += m.texture.size() + 1;
    Buffer* b = new (std::nothrow) Buffer(static_cast<DWORD>(bytes));
    if (!b) return E_OUTOFMEMORY;
    BYTE* base = static_cast<BYTE*>(b->GetBufferPointer());
    char* names = reinterpret_cast<char*>(base + mats.size() * sizeof(D3DXMATERIAL));
    for (size_t i = 0; i < mats.size(); ++i) {
        D3DXMATERIAL x;
        x.MatD3D = ToD3DMaterial(mats[i]);
        x.pTextureFilename = nullptr;
        if (mats[i].hasTexture) {
            std::memcpy(names, mats[i].texture.c_str(), mats[i].texture.size() + 1);
            // The name pointer points into the same buffer, so it stays valid exactly as long as
            // the buffer does.
            x.pTextureFilename = names;
            names += mats[i].texture.size() + 1;
        }
        // Written with memcpy so no alignment is assumed for the byte buffer.
        std::memcpy(base + i * sizeof(D3DXMATERIAL), &x, sizeof x);
    }
    *out = b;
    return D3D_OK;
}

// Entry f*3+k holds the face sharing the edge from corner k to corner k+1, or 0xFFFFFFFF if none.
// Edges are matched on file vertex numbers through g.source, so faces whose vertices were split
// still count as neighbours. Only a reversed edge matches, so neighbours need consistent winding.
// For example, faces (0,1,2) and (2,1,3) give adj[1] = 1 and adj[3] = 0.
std::vector<DWORD> ComputeAdjacency(const MeshGeometry& g) {
    size_t n = g.attrib.size();
    std::vector<DWORD> adj(n * 3, 0xFFFFFFFFu);
    std::map<std::pair<DWORD, DWORD>, DWORD> edgeFace;  // directed edge (file vertices) -> face
    for (size_t f = 0; f < n; ++f)
        for (int k = 0; k < 3; ++k) {
            DWORD a = g.source[g.indices[f * 3 + k]], b = g.source[g.indices[f * 3 + (k + 1) % 3]];
            // emplace keeps the first face registered for a directed edge. Later faces with the
            // same directed edge are never recorded.
            edgeFace.emplace(std::make_pair(a, b), static_cast<DWORD>(f));
        }
    for (size_t f = 0; f < n; ++f)
        for (int k = 0; k < 3; ++k) {
            DWORD a = g.source[g.indices[f * 3 + k]], b = g.source[g.indices[f * 3 + (k + 1) % 3]];
            auto it = edgeFace.find(std::make_pair(b, a));
            // A face is never made its own neighbour, which happens for a degenerate edge whose
            // reverse is itself.
            if (it != edgeFace.end() && it->second != f) adj[f * 3 + k] = it->second;
        }
    return adj;
}

}  // namespace xfile

// NumBytes 0 gives a buffer whose pointer is null.
HRESULT D3DXCreateBuffer(DWORD NumBytes, ID3DXBuffer** ppBuffer) {
    if (!ppBuffer) return D3DERR_INVALIDCALL;
    *ppBuffer = new (std::nothrow) Buffer(NumBytes);
    return *ppBuffer ? D3D_OK : E_OUTOFMEMORY;
}

namespace {

// Walks the object tree depth-first and gathers each mesh already moved into world space. doc is
// held by reference and must outlive the loader. error keeps the first failure's message.
struct StaticLoader {
    const xfile::Document& doc;
    std::vector<xfile::MeshGeometry> meshes;
    std::string error;

    bool Walk(const xfile::Object& o, const D3DXMATRIX& parent) {
        // A mesh is transformed by the matrix accumulated so far, and its own child objects are
        // not walked.
        if (xfile::TypeIs(o, "Mesh")) {
            xfile::MeshGeometry g;
            if (!xfile::BuildMesh(o, doc, &g, &error)) return false;
            xfile::TransformMesh(&g, parent);
            meshes.push_back(std::move(g));
            return true;
        }
        if (!xfile::TypeIs(o, "Frame")) return true;  // other objects hold no meshes
        D3DXMATRIX local;
        D3DXMatrixIdentity(&local);
        for (const xfile::Member& m : o.members) {
            // Only the first FrameTransformMatrix counts. A frame without one uses the identity.
            if (m.object && xfile::TypeIs(*m.object, "FrameTransformMatrix")) {
                if (!xfile::ReadMatrix(*m.object, &local)) {
                    error = "bad frame matrix";
                    return false;
                }
                break;
            }
        }
        D3DXMATRIX combined;
        // local * parent applies the child's transform first. For example, a local translation
        // (1,0,0) under a parent scaling of 2 sends the origin to (2,0,0).
        D3DXMatrixMultiply(&combined, &local, &parent);
        for (const xfile::Member& m : o.members)
            if (m.object && !Walk(*m.object, combined)) return false;
        return true;
    }
};

}  // namespace

HRESULT D3DXLoadMeshFromXA(LPCSTR pFilename, DWORD Options, IDirect3DDevice9* pD3DDevice, ID3DXBuffer** ppAdjacency,
                           ID3DXBuffer** ppMaterials, ID3DXBuffer** ppEffectInstances, DWORD* pNumMaterials,
                           ID3DXMesh** ppMesh) {
    // Outputs are cleared first, so every early error return leaves them null or zero. Effect
    // instances are never produced.
    if (ppAdjacency) *ppAdjacency = nullptr;
    if (ppMaterials) *ppMaterials = nullptr;
    if (ppEffectInstances) *ppEffectInstances = nullptr;
    if (pNumMaterials) *pNumMaterials = 0;
    if (!ppMesh) return D3DERR_INVALIDCALL;
    *ppMesh = nullptr;

    xfile::Document doc;
    std::string error;
    // The parse message is discarded, and every parse failure becomes D3DXERR_INVALIDDATA.
    if (!xfile::ParseFile(pFilename, &doc, &error)) return D3DXERR_INVALIDDATA;
    StaticLoader loader{doc, {}, {}};
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    for (const auto& o : doc.top)
        if (!loader.Walk(*o, identity)) return D3DXERR_INVALIDDATA;
    // A file that parses but contains no mesh is rejected.
    if (loader.meshes.empty()) return D3DXERR_INVALIDDATA;

    // All meshes collapse into one. A mesh without a material list gets a white material of its own
    // when other meshes of the file have materials, so its faces keep a subset of their own; a file
    // without any material list has no materials.
    bool anyMaterials = false;
    for (const auto& g : loader.meshes) anyMaterials = anyMaterials || g.hasMaterialList;
    xfile::MeshGeometry all;
    for (auto& g : loader.meshes) {
        if (anyMaterials && !g.hasMaterialList) {
            xfile::MeshMaterial white;
            for (float& c : white.diffuse) c = 1.0f;
            g.materials.push_back(white);
            // Every face of such a mesh points at index 0 of its own list, which is the white
            // material just pushed.
            std::fill(g.attrib.begin(), g.attrib.end(), 0);
        }
        xfile::AppendMesh(&all, g);
    }
    // Sorting before creation gives the attribute table one entry per material. The adjacency
    // built later uses this sorted face order.
    xfile::SortFaces(&all);

    ID3DXMesh* mesh = nullptr;
    HRESULT hr = xfile::CreateMeshFromGeometry(all, Options, pD3DDevice, &mesh);
    if (FAILED(hr)) return hr;
    ID3DXBuffer* mats = nullptr;
    // If building materials fails, the mesh is released and no output is set.
    if (ppMaterials) {
        hr = xfile::CreateMaterialBuffer(all.materials, &mats);
        if (FAILED(hr)) {
            mesh->Release();
            return hr;
        }
    }
    if (ppAdjacency) {
        std::vector<DWORD> adj = xfile::ComputeAdjacency(all);
        ID3DXBuffer* b = nullptr;
        hr = D3DXCreateBuffer(static_cast<DWORD>(adj.size() * sizeof(DWORD)), &b);
        if (FAILED(hr)) {
            mesh->Release();
            if (mats) mats->Release();
            return hr;
        }
        // Skipped for zero faces, whose zero-size buffer returns a null pointer.
        if (!adj.empty()) std::memcpy(b->GetBufferPointer(), adj.data(), adj.size() * sizeof(DWORD));
        *ppAdjacency = b;
    }
    // Set only after every allocation has succeeded, so on failure the caller receives nothing.
    if (ppMaterials) *ppMaterials = mats;
    if (pNumMaterials) *pNumMaterials = static_cast<DWORD>(all.materials.size());
    *ppMesh = mesh;
    return D3D_OK;
}

// Tests the ray against every face and keeps the nearest hit with t >= 0. The hit point is a + u(b
// - a) + v(c - a), and the distance is in units of pRayDir's length, which is not normalised.
// pCountOfHits counts every hit, and ppAllHits stays null.
HRESULT D3DXIntersect(ID3DXBaseMesh* pMesh, const D3DXVECTOR3* pRayPos, const D3DXVECTOR3* pRayDir, BOOL* pHit,
                      DWORD* pFaceIndex, float* pU, float* pV, float* pDist, ID3DXBuffer** ppAllHits,
                      DWORD* pCountOfHits) {
    if (pHit) *pHit = FALSE;
    if (ppAllHits) *ppAllHits = nullptr;
    if (pCountOfHits) *pCountOfHits = 0;
    if (!pMesh || !pRayPos || !pRayDir) return D3DERR_INVALIDCALL;
    DWORD stride = pMesh->GetNumBytesPerVertex();
    DWORD nv = pMesh->GetNumVertices(), nf = pMesh->GetNumFaces();
    void* vp = nullptr;
    void* ip = nullptr;
    // Both buffers are locked read-only. Once the locks succeed, every return unlocks them in
    // reverse order.
    if (FAILED(pMesh->LockVertexBuffer(D3DLOCK_READONLY, &vp))) return D3DERR_INVALIDCALL;
    if (FAILED(pMesh->LockIndexBuffer(D3DLOCK_READONLY, &ip))) {
        pMesh->UnlockVertexBuffer();
        return D3DERR_INVALIDCALL;
    }
    bool idx32 = (pMesh->GetOptions() & D3DXMESH_32BIT) != 0;
    const BYTE* vb = static_cast<const BYTE*>(vp);
    // Copies the position with memcpy, so no alignment is assumed, and widens it to double.
    auto pos = [&](DWORD i, double* out) {
        float f[3];
        std::memcpy(f, vb + size_t(i) * stride, 12);
        out[0] = f[0];
        out[1] = f[1];
        out[2] = f[2];
    };
    auto index = [&](size_t i) -> DWORD {
        if (idx32) return static_cast<const DWORD*>(ip)[i];
        return static_cast<const WORD*>(ip)[i];
    };
    // Moller-Trumbore in double with a small tolerance, so a ray along a shared edge or through a
    // shared vertex is never lost between two triangles.
    const double eps = 1e-7;
    double o[3] = {pRayPos->x, pRayPos->y, pRayPos->z};
    double d[3] = {pRayDir->x, pRayDir->y, pRayDir->z};
    bool hit = false;
    double best = 0, bu = 0, bv = 0;
    DWORD bface = 0, count = 0;
    for (DWORD f = 0; f < nf; ++f) {
        DWORD i0 = index(size_t(f) * 3), i1 = index(size_t(f) * 3 + 1), i2 = index(size_t(f) * 3 + 2);
        // Faces with an index beyond the vertex count are skipped.
        if (i0 >= nv || i1 >= nv || i2 >= nv) continue;
        double a[3], b[3], c[3];
        pos(i0, a);
        pos(i1, b);
        pos(i2, c);
        double e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        double e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        // p = d x e2 and det = e1 . p. A zero det means the ray is parallel to the plane or the
        // triangle is degenerate. The sign of det is not tested, so both windings are hit.
        double p[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2], d[0] * e2[1] - d[1] * e2[0]};
        double det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
        if (det == 0.0 || !std::isfinite(det)) continue;
        double inv = 1.0 / det;
        double s[3] = {o[0] - a[0], o[1] - a[1], o[2] - a[2]};
        double u = (s[0] * p[0] + s[1] * p[1] + s[2] * p[2]) * inv;
        // eps lets a ray lying exactly on an edge count for both triangles that share it.
        if (u < -eps || u > 1.0 + eps) continue;
        double q[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2], s[0] * e1[1] - s[1] * e1[0]};
        double v = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) * inv;
        if (v < -eps || u + v > 1.0 + eps) continue;
        double t = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) * inv;
        // Hits behind the origin are dropped. t = 0, an origin lying on the triangle, still
        // counts.
        if (t < 0.0) continue;
        ++count;
        // Strict < keeps the earliest face among hits at equal distance.
        if (!hit || t < best) {
            hit = true;
            best = t;
            bu = u;
            bv = v;
            bface = f;
        }
    }
    pMesh->UnlockIndexBuffer();
    pMesh->UnlockVertexBuffer();
    if (pHit) *pHit = hit ? TRUE : FALSE;
    if (pCountOfHits) *pCountOfHits = count;
    if (hit) {
        if (pFaceIndex) *pFaceIndex = bface;
        if (pU) *pU = static_cast<float>(bu);
        if (pV) *pV = static_cast<float>(bv);
        if (pDist) *pDist = static_cast<float>(best);
    }
    return D3D_OK;
}

HRESULT D3DXComputeBoundingSphere(const D3DXVECTOR3* pFirstPosition, DWORD NumVertices, DWORD dwStride,
                                  D3DXVECTOR3* pCenter, float* pRadius) {
    // A stride under 12 bytes cannot hold a position.
    if (!pFirstPosition || !pCenter || !pRadius || NumVertices == 0 || dwStride < 12) return D3DERR_INVALIDCALL;
    const BYTE* base = reinterpret_cast<const BYTE*>(pFirstPosition);
    auto at = [&](DWORD i) {
        D3DXVECTOR3 v;
        std::memcpy(&v, base + size_t(i) * dwStride, 12);
        return v;
    };
    // The centre is the mean of the positions and the radius is the farthest distance from it, not
    // the smallest enclosing sphere. For example, (0,0,0), (0,0,0) and (3,0,0) give centre (1,0,0)
    // and radius 2, where 1.5 would suffice.
    float sx = 0.0f, sy = 0.0f, sz = 0.0f;
    for (DWORD i = 0; i < NumVertices; ++i) {
        D3DXVECTOR3 v = at(i);
        sx += v.x;
        sy += v.y;
        sz += v.z;
    }
    float inv = 1.0f / static_cast<float>(NumVertices);
    D3DXVECTOR3 c(sx * inv, sy * inv, sz * inv);
    float r2 = 0.0f;
    for (DWORD i = 0; i < NumVertices; ++i) {
        D3DXVECTOR3 v = at(i);
        float dx = v.x - c.x, dy = v.y - c.y, dz = v.z - c.z;
        r2 = std::max(r2, dx * dx + dy * dy + dz * dz);
    }
    *pCenter = c;
    *pRadius = std::sqrt(r2);
    return D3D_OK;
}

// The adjacency argument is ignored; normals come from positions and winding alone.
HRESULT D3DXComputeNormals(ID3DXBaseMesh* pMesh, const DWORD*) {
    if (!pMesh) return D3DERR_INVALIDCALL;
    d3dcompat::FvfLayout l = xfile::MeshLayoutOf(pMesh->GetFVF());
    // The layout is needed to find the normal's offset, so a mesh without a normal field is
    // rejected.
    if (!l.valid || l.normal < 0) return D3DERR_INVALIDCALL;
    DWORD nv = pMesh->GetNumVertices(), nf = pMesh->GetNumFaces();
    void* vp = nullptr;
    void* ip = nullptr;
    // The vertex buffer is locked writable because normals are written back. The index buffer is
    // only read.
    if (FAILED(pMesh->LockVertexBuffer(0, &vp))) return D3DERR_INVALIDCALL;
    if (FAILED(pMesh->LockIndexBuffer(D3DLOCK_READONLY, &ip))) {
        pMesh->UnlockVertexBuffer();
        return D3DERR_INVALIDCALL;
    }
    bool idx32 = (pMesh->GetOptions() & D3DXMESH_32BIT) != 0;
    BYTE* vb = static_cast<BYTE*>(vp);
    auto index = [&](size_t i) -> DWORD {
        if (idx32) return static_cast<const DWORD*>(ip)[i];
        return static_cast<const WORD*>(ip)[i];
    };
    auto pos = [&](DWORD i) {
        D3DXVECTOR3 v;
        std::memcpy(&v, vb + size_t(i) * l.stride, 12);
        return v;
    };
    std::vector<D3DXVECTOR3> acc(nv, D3DXVECTOR3(0, 0, 0));
    for (DWORD f = 0; f < nf; ++f) {
        DWORD id[3] = {index(size_t(f) * 3), index(size_t(f) * 3 + 1), index(size_t(f) * 3 + 2)};
        if (id[0] >= nv || id[1] >= nv || id[2] >= nv) continue;
        D3DXVECTOR3 p[3] = {pos(id[0]), pos(id[1]), pos(id[2])};
        D3DXVECTOR3 e1 = p[1] - p[0], e2 = p[2] - p[0];
        // The face normal is (p1 - p0) x (p2 - p0), so its direction follows the winding.
        D3DXVECTOR3 n(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x);
        float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        // Skips zero-area faces, and NaN lengths through the negated test.
        if (!(len > 0.0f)) continue;
        n = n * (1.0f / len);
        // Each corner adds the face normal weighted by the corner's angle.
        for (int k = 0; k < 3; ++k) {
            // a and b run from corner k to the other two corners. For example, a right-angled
            // corner adds the face normal times pi/2, so the result does not depend on how finely
            // a face is split.
            D3DXVECTOR3 a = p[(k + 1) % 3] - p[k], b = p[(k + 2) % 3] - p[k];
            float la = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z), lb = std::sqrt(b.x * b.x + b.y * b.y + b.z * b.z);
            if (!(la > 0.0f) || !(lb > 0.0f)) continue;
            float c = (a.x * b.x + a.y * b.y + a.z * b.z) / (la * lb);
            // Rounding can push the cosine just outside [-1, 1], which would make acos return NaN,
            // so it is clamped first.
            float angle = std::acos(std::min(1.0f, std::max(-1.0f, c)));
            acc[id[k]] += n * angle;
        }
    }
    for (DWORD v = 0; v < nv; ++v) {
        D3DXVECTOR3 n = acc[v];
        float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        // A vertex used by no face keeps a zero accumulator and gets a zero normal.
        if (len > 0.0f) n = n * (1.0f / len);
        std::memcpy(vb + size_t(v) * l.stride + l.normal, &n, 12);
    }
    pMesh->UnlockIndexBuffer();
    pMesh->UnlockVertexBuffer();
    return D3D_OK;
}

// Takes the general FVF layout, so it covers any FVF, not only those a mesh accepts.
UINT D3DXGetFVFVertexSize(DWORD FVF) { return d3dcompat::FvfLayoutOf(FVF).stride; }
