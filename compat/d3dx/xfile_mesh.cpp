// Builds drawable meshes from .x Mesh objects.
#include "compat/d3dx/xfile_mesh.h"

#include <strings.h>

#include <cmath>
#include <unordered_map>

#include "compat/d3dx/d3dx9math.h"

namespace xfile {
namespace {

// 1u << 24 is 16,777,216 corners summed over all polygons. Together with Need, this bounds the
// memory a file can make one mesh allocate.
const unsigned kMaxCorners = 1u << 24;  // total polygon corners of one mesh

// Only direct nested objects are searched, and the first match wins. A child given by reference is
// not found here.
const Object* Child(const Object& o, const char* type) {
    for (const Member& m : o.members)
        if (m.object && TypeIs(*m.object, type)) return m.object.get();
    return nullptr;
}

// Reads nFaces polygons (count, then that many indices below limit) into polys.
bool ReadPolygons(NumReader& r, unsigned limit, std::vector<std::vector<DWORD>>* polys) {
    // Need(n) demands one value per polygon before resize, so a count the file cannot back
    // allocates nothing.
    unsigned n = r.Count();
    if (!r.ok() || !r.Need(n)) return false;  // every polygon needs at least its count
    polys->resize(n);
    size_t corners = 0;
    for (unsigned f = 0; f < n; ++f) {
        unsigned c = r.Count();
        // The corners are checked before resize, for the same reason: c = 3 requires three more
        // values.
        if (!r.ok() || !r.Need(c)) return false;
        corners += c;
        if (corners > kMaxCorners) return false;
        auto& p = (*polys)[f];
        p.resize(c);
        for (unsigned k = 0; k < c; ++k) {
            // Any DWORD but the largest passes Count; the real bound is limit, the vertex or
            // normal count.
            unsigned i = r.Count(0xFFFFFFFEu);
            if (!r.ok() || i >= limit) return false;
            p[k] = i;
        }
    }
    return true;
}

// Exactly 11 floats are read: diffuse RGBA, power, specular RGB, emissive RGB; later numbers are
// ignored. The texture is the first string of the first TextureFilename child.
bool ReadMaterial(const Object& m, MeshMaterial* out) {
    NumReader r(m);
    for (float& f : out->diffuse) f = r.Float();
    out->power = r.Float();
    for (float& f : out->specular) f = r.Float();
    for (float& f : out->emissive) f = r.Float();
    // A single check suffices, because a failed read returns 0 and ok() stays false.
    if (!r.ok()) return false;
    const Object* tex = Child(m, "TextureFilename");
    if (tex && !tex->strs.empty()) {
        out->hasTexture = true;
        out->texture = tex->strs[0];
    }
    return true;
}

bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

// Each channel is clamped to [0, 1] and rounded (NaN gives 0): 0.5 gives 127.5 + 0.5, so 128.
// Alpha lands in the top byte, giving ARGB.
DWORD PackColor(float r, float g, float b, float a) {
    auto ch = [](float v) -> DWORD {
        if (!(v > 0.0f)) return 0;
        if (v >= 1.0f) return 255;
        return static_cast<DWORD>(v * 255.0f + 0.5f);
    };
    return (ch(a) << 24) | (ch(r) << 16) | (ch(g) << 8) | ch(b);
}

}  // namespace

bool TypeIs(const Object& o, const char* type) { return strcasecmp(o.type.c_str(), type) == 0; }

// The matrix is read into a temporary, so *m is untouched on failure; extra numbers are ignored.
bool ReadMatrix(const Object& o, D3DMATRIX* m) {
    NumReader r(o);
    D3DMATRIX t;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) t.m[i][j] = r.Float();
    if (!r.ok()) return false;
    *m = t;
    return true;
}

// Order of work: positions and faces from the mesh's own numbers, then the optional normals,
// coordinates and colours, then splitting vertices by normal, materials, fan triangles and skin
// weights. out is reset first; a failure returns its reason and may leave out partly filled.
bool BuildMesh(const Object& mesh, const Document& doc, MeshGeometry* out, std::string* error) {
    *out = MeshGeometry();
    out->name = mesh.name;
    NumReader r(mesh);
    unsigned nv = r.Count();
    // The product is taken in size_t so that nv * 3 cannot wrap for a count near the limit.
    if (!r.ok() || nv == 0 || !r.Need(size_t(nv) * 3)) return Fail(error, "mesh vertex list short or empty");
    std::vector<D3DVECTOR> filePos(nv);
    for (auto& p : filePos) {
        p.x = r.Float();
        p.y = r.Float();
        p.z = r.Float();
    }
    std::vector<std::vector<DWORD>> faces;
    if (!r.ok() || !ReadPolygons(r, nv, &faces) || faces.empty()) return Fail(error, "mesh face list bad or empty");

    // Normals with their own per-face index lists.
    std::vector<D3DVECTOR> fileNormals;
    std::vector<std::vector<DWORD>> faceNormals;
    if (const Object* mn = Child(mesh, "MeshNormals")) {
        NumReader n(*mn);
        unsigned nn = n.Count();
        // MeshNormals carries its own normal array and its own per-face index lists.
        if (!n.ok() || !n.Need(size_t(nn) * 3)) return Fail(error, "normal list short");
        fileNormals.resize(nn);
        for (auto& v : fileNormals) {
            v.x = n.Float();
            v.y = n.Float();
            v.z = n.Float();
        }
        if (!n.ok() || !ReadPolygons(n, nn, &faceNormals)) return Fail(error, "normal face list bad");
        // Equal polygon counts and sizes make faceNormals[f][k] the normal of corner faces[f][k].
        if (faceNormals.size() != faces.size()) return Fail(error, "normal face count differs from faces");
        for (size_t f = 0; f < faces.size(); ++f)
            if (faceNormals[f].size() != faces[f].size()) return Fail(error, "normal face size differs");
        out->hasNormals = true;
    }

    std::vector<float> fileUV;
    if (const Object* mt = Child(mesh, "MeshTextureCoords")) {
        NumReader t(*mt);
        unsigned nt = t.Count();
        // At least nv pairs are required; coordinates beyond nv are ignored.
        if (!t.ok() || nt < nv || !t.Need(size_t(nv) * 2)) return Fail(error, "texture coordinates fewer than vertices");
        fileUV.resize(size_t(nv) * 2);
        for (float& f : fileUV) f = t.Float();
        if (!t.ok()) return Fail(error, "bad texture coordinate");
        out->hasUV = true;
    }

    std::vector<DWORD> fileColor;
    if (const Object* mc = Child(mesh, "MeshVertexColors")) {
        NumReader c(*mc);
        unsigned nc = c.Count();
        // Each entry is an index plus RGBA, five numbers. Vertices not listed stay opaque white,
        // and a later entry for the same vertex overwrites an earlier one.
        if (!c.ok() || !c.Need(size_t(nc) * 5)) return Fail(error, "vertex colour list short");
        fileColor.assign(nv, 0xFFFFFFFFu);
        for (unsigned i = 0; i < nc; ++i) {
            unsigned v = c.Count(0xFFFFFFFEu);
            float cr = c.Float(), cg = c.Float(), cb = c.Float(), ca = c.Float();
            if (!c.ok() || v >= nv) return Fail(error, "bad vertex colour");
            fileColor[v] = PackColor(cr, cg, cb, ca);
        }
        out->hasColors = true;
    }

    // Built vertices: split a file vertex only where it is used with a different normal.
    std::vector<long long> vertexNormal(nv, -1);
    std::unordered_map<unsigned long long, DWORD> dupOf;
    std::vector<std::vector<DWORD>> dupsOfSource(nv);
    out->pos = filePos;
    out->source.resize(nv);
    for (unsigned i = 0; i < nv; ++i) out->source[i] = i;
    std::vector<std::vector<DWORD>> corner(faces.size());
    for (size_t f = 0; f < faces.size(); ++f) {
        corner[f].resize(faces[f].size());
        for (size_t k = 0; k < faces[f].size(); ++k) {
            DWORD p = faces[f][k];
            // Suppose vertex 5 is used with normal 2 and then with normal 7. The first use keeps
            // 5; the second makes a new vertex carrying normal 7; a third use with normal 7 finds
            // that vertex through dupOf.
            DWORD built = p;
            if (out->hasNormals) {
                long long n = faceNormals[f][k];
                if (vertexNormal[p] < 0) {
                    vertexNormal[p] = n;
                } else if (vertexNormal[p] != n) {
                    // The file vertex goes in the high 32 bits and the normal index in the low 32
                    // bits.
                    unsigned long long key = (static_cast<unsigned long long>(p) << 32) | static_cast<DWORD>(n);
                    auto it = dupOf.find(key);
                    if (it != dupOf.end()) {
                        built = it->second;
                    } else {
                        // Duplicates go after all file vertices, so a file vertex keeps its own
                        // index.
                        built = static_cast<DWORD>(out->pos.size());
                        out->pos.push_back(filePos[p]);
                        out->source.push_back(p);
                        vertexNormal.push_back(n);
                        dupOf.emplace(key, built);
                        dupsOfSource[p].push_back(built);
                    }
                }
            }
            corner[f][k] = built;
        }
    }
    size_t total = out->pos.size();
    if (out->hasNormals) {
        out->normal.resize(total);
        for (size_t i = 0; i < total; ++i) {
            // A vertex no face uses keeps -1 and gets a zero normal.
            if (vertexNormal[i] >= 0) out->normal[i] = fileNormals[vertexNormal[i]];
            else out->normal[i] = D3DVECTOR{0, 0, 0};
        }
    }
    if (out->hasUV) {
        out->uv.resize(total * 2);
        for (size_t i = 0; i < total; ++i) {
            // Coordinates and colours follow the source file vertex, so duplicates share them with
            // their original.
            out->uv[i * 2] = fileUV[out->source[i] * 2];
            out->uv[i * 2 + 1] = fileUV[out->source[i] * 2 + 1];
        }
    }
    if (out->hasColors) {
        out->color.resize(total);
        for (size_t i = 0; i < total; ++i) out->color[i] = fileColor[out->source[i]];
    }

    // Materials: one number per polygon; a short list repeats its last entry.
    std::vector<DWORD> faceMaterial(faces.size(), 0);
    if (const Object* ml = Child(mesh, "MeshMaterialList")) {
        NumReader m(*ml);
        // At most 65,536 materials. The face indices then use the default limit, and Need checks
        // they are all present.
        unsigned nm = m.Count(1u << 16);
        unsigned ni = m.Count();
        if (!m.ok() || !m.Need(ni)) return Fail(error, "material list short");
        DWORD last = 0;
        for (unsigned i = 0; i < ni; ++i) {
            unsigned idx = m.Count(0xFFFFFFFEu);
            if (!m.ok() || idx >= nm) return Fail(error, "material index out of range");
            // Indices beyond the face count are read but not stored. With 4 faces and the list
            // "1", face 0 gets 1 and faces 1 to 3 repeat it; an empty list leaves every face at 0.
            if (i < faces.size()) faceMaterial[i] = idx;
            last = idx;
        }
        for (size_t i = ni; i < faces.size(); ++i) faceMaterial[i] = last;
        // Materials come nested or by reference (looked up by name across the document). Members
        // that are not Material are skipped, and reading stops after nm materials.
        for (const Member& mem : ml->members) {
            if (out->materials.size() >= nm) break;
            const Object* mo = mem.object.get();
            if (!mo) mo = doc.FindNamed(mem.ref);
            if (!mo || !TypeIs(*mo, "Material")) continue;
            MeshMaterial mat;
            if (!ReadMaterial(*mo, &mat)) return Fail(error, "bad material");
            out->materials.push_back(std::move(mat));
        }
        // Having nm materials guarantees that every face's material index has a material behind
        // it.
        if (out->materials.size() < nm) return Fail(error, "fewer materials than the material list names");
        out->hasMaterialList = true;
    }

    // Triangles as fans.
    for (size_t f = 0; f < faces.size(); ++f) {
        // A polygon of c corners yields c - 2 triangles (0, k, k + 1): the quad 0 1 2 3 gives
        // (0,1,2) and (0,2,3). A polygon with fewer than 3 corners yields none.
        for (size_t k = 1; k + 1 < corner[f].size(); ++k) {
            out->indices.push_back(corner[f][0]);
            out->indices.push_back(corner[f][k]);
            out->indices.push_back(corner[f][k + 1]);
            out->attrib.push_back(faceMaterial[f]);
        }
    }
    if (out->attrib.empty()) return Fail(error, "mesh without triangles");

    // Skin weights index the file's vertices; duplicates inherit them.
    for (const Member& mem : mesh.members) {
        const Object* sw = mem.object.get();
        if (!sw || !TypeIs(*sw, "SkinWeights")) continue;
        if (sw->strs.empty()) return Fail(error, "skin weights without a bone name");
        NumReader s(*sw);
        unsigned nw = s.Count();
        if (!s.ok() || !s.Need(size_t(nw) * 2 + 16)) return Fail(error, "skin weight list short");
        SkinBone bone;
        bone.name = sw->strs[0];
        std::vector<DWORD> idx(nw);
        // The values are read in file order and checked once afterwards, with a single ok().
        for (auto& i : idx) i = s.Count(0xFFFFFFFEu);
        std::vector<float> w(nw);
        for (float& x : w) x = s.Float();
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) bone.offset.m[i][j] = s.Float();
        if (!s.ok()) return Fail(error, "bad skin weights");
        for (unsigned i = 0; i < nw; ++i) {
            if (idx[i] >= nv) continue;  // a weight for a vertex the mesh does not have
            bone.vertices.push_back(idx[i]);
            bone.weights.push_back(w[i]);
            // Each duplicate gets the same weight, so a vertex split by its normal deforms like
            // its original.
            for (DWORD d : dupsOfSource[idx[i]]) {
                bone.vertices.push_back(d);
                bone.weights.push_back(w[i]);
            }
        }
        out->bones.push_back(std::move(bone));
    }
    out->skinned = !out->bones.empty();
    return true;
}

void TransformMesh(MeshGeometry* g, const D3DXMATRIX& m) {
    for (auto& p : g->pos) {
        D3DXVECTOR3 v(p);
        D3DXVECTOR4 h;
        // The vector is taken as a point with w = 1, so the translation row applies.
        D3DXVec3Transform(&h, &v, &m);
        // Divided by w as D3DXVec3TransformCoord does, except that a point with w zero keeps x, y, z.
        float w = h.w != 0.0f ? h.w : 1.0f;
        p.x = h.x / w;
        p.y = h.y / w;
        p.z = h.z / w;
    }
    if (!g->hasNormals) return;
    // Inverse transpose of the 3 x 3 part: its cofactor matrix, signed by the determinant (the scale
    // does not matter, the normals are renormalised).
    float a = m._11, b = m._12, c = m._13, d = m._21, e = m._22, f = m._23, gg = m._31, h = m._32, i = m._33;
    // Row i, column j holds the cofactor C_ij, which equals the transposed adjugate; that is the
    // inverse transpose times det.
    D3DXMATRIX cof(e * i - f * h, -(d * i - f * gg), d * h - e * gg, 0.0f,
                   -(b * i - c * h), a * i - c * gg, -(a * h - b * gg), 0.0f,
                   b * f - c * e, -(a * f - c * d), a * e - b * d, 0.0f,
                   0.0f, 0.0f, 0.0f, 1.0f);
    // The determinant is expanded along the first row. The sign undoes a negative det: for a scale
    // of (-1, 1, 1), cof is diag(1, -1, -1) and det is -1, so the normals transform by diag(-1, 1,
    // 1).
    float det = a * cof._11 + b * cof._12 + c * cof._13;
    float sign = det < 0.0f ? -1.0f : 1.0f;
    for (auto& n : g->normal) {
        D3DXVECTOR3 v(n), o;
        D3DXVec3TransformNormal(&o, &v, &cof);
        o *= sign;
        // A degenerate normal stays as it is rather than becoming zero.
        if (D3DXVec3Length(&o) > 0.0f) D3DXVec3Normalize(&o, &o);
        n = o;
    }
}

// src's vertex numbers are shifted by base, which is dst's vertex count before the append.
void AppendMesh(MeshGeometry* dst, const MeshGeometry& src) {
    DWORD base = dst->NumVertices();
    DWORD matBase = static_cast<DWORD>(dst->materials.size());
    size_t oldCount = dst->pos.size();
    size_t total = oldCount + src.pos.size();
    // A component one side lacks is filled with defaults: zero normal, zero uv, white.
    if (src.hasNormals && !dst->hasNormals) dst->normal.assign(oldCount, D3DVECTOR{0, 0, 0});
    if (src.hasUV && !dst->hasUV) dst->uv.assign(oldCount * 2, 0.0f);
    if (src.hasColors && !dst->hasColors) dst->color.assign(oldCount, 0xFFFFFFFFu);
    // The flags are ORed only after dst's existing vertices have been given defaults.
    dst->hasNormals = dst->hasNormals || src.hasNormals;
    dst->hasUV = dst->hasUV || src.hasUV;
    dst->hasColors = dst->hasColors || src.hasColors;
    dst->pos.insert(dst->pos.end(), src.pos.begin(), src.pos.end());
    // After the positions are appended, each component present on either side ends with exactly
    // total entries.
    if (dst->hasNormals) {
        if (src.hasNormals) dst->normal.insert(dst->normal.end(), src.normal.begin(), src.normal.end());
        else dst->normal.resize(total, D3DVECTOR{0, 0, 0});
    }
    if (dst->hasUV) {
        if (src.hasUV) dst->uv.insert(dst->uv.end(), src.uv.begin(), src.uv.end());
        else dst->uv.resize(total * 2, 0.0f);
    }
    if (dst->hasColors) {
        if (src.hasColors) dst->color.insert(dst->color.end(), src.color.begin(), src.color.end());
        else dst->color.resize(total, 0xFFFFFFFFu);
    }
    for (DWORD s : src.source) dst->source.push_back(s + base);
    for (DWORD i : src.indices) dst->indices.push_back(i + base);
    // With 2 materials already in dst, src's material 0 becomes 2, so its triangles keep pointing
    // at their own materials once those are appended.
    for (DWORD a : src.attrib) dst->attrib.push_back(a + matBase);
    dst->materials.insert(dst->materials.end(), src.materials.begin(), src.materials.end());
    dst->hasMaterialList = dst->hasMaterialList || src.hasMaterialList;
}

}  // namespace xfile
