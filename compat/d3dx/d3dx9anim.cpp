// Frame hierarchies with skinned meshes and keyframed animation from text .x files.
#include "compat/d3dx/d3dx9anim.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "compat/d3dx/xfile_d3dx.h"

namespace {

// Ticks per second used when the file has no usable AnimTicksPerSecond object, for example when
// its value falls outside 1 to 1e9. Key times are divided by it to get seconds.
const double kDefaultTicksPerSecond = 4800.0;
// The loader's controller gets two tracks. Track 0 plays set 0, and track 1 starts empty and
// disabled.
const UINT kLoaderTracks = 2;
// Only reported through GetMaxNumEvents; nothing in this file schedules events.
const UINT kMaxEvents = 30;

// ---------------------------------------------------------------- skin information

class SkinInfo : public d3dcompat::RefCounted<ID3DXSkinInfo> {
public:
    // The bone data is copied from the geometry. It is then regrouped by vertex with a counting
    // sort, so that each vertex's influences sit in one contiguous run of influence_.
    SkinInfo(const xfile::MeshGeometry& g, DWORD fvf) : numVertices_(g.NumVertices()), fvf_(fvf) {
        for (const xfile::SkinBone& b : g.bones) {
            Bone bone;
            bone.name = b.name;
            bone.offset = b.offset;
            bone.vertices = b.vertices;
            bone.weights = b.weights;
            bones_.push_back(std::move(bone));
        }
        // Influences per vertex, for one pass over the vertices when skinning.
        first_.assign(numVertices_ + 1, 0);
        // First pass: count the influences of each vertex into slot v + 1. For example, bone 0 on
        // vertices {0, 2} and bone 1 on {2}, with 3 vertices, give first_ = [0, 1, 0, 2].
        for (const Bone& b : bones_)
            for (DWORD v : b.vertices) ++first_[v + 1];
        // Prefix sum: first_[v] becomes the start of vertex v's run and first_[v + 1] its end. The
        // example becomes [0, 1, 1, 3], so vertex 2 owns entries 1 and 2.
        for (DWORD v = 0; v < numVertices_; ++v) first_[v + 1] += first_[v];
        // The last prefix value is the total number of influences over all bones.
        influence_.resize(first_[numVertices_]);
        // Next free slot for each vertex. The bones are visited in index order, so within a run
        // the influences are ordered by bone index.
        std::vector<DWORD> fill(first_.begin(), first_.end() - 1);
        for (DWORD bi = 0; bi < bones_.size(); ++bi)
            for (size_t k = 0; k < bones_[bi].vertices.size(); ++k)
                influence_[fill[bones_[bi].vertices[k]]++] = Influence{bi, bones_[bi].weights[k]};
    }

    DWORD GetNumBones() override { return static_cast<DWORD>(bones_.size()); }
    // Out-of-range bone indices give null, or 0 influences, instead of failing.
    LPCSTR GetBoneName(DWORD b) override { return b < bones_.size() ? bones_[b].name.c_str() : nullptr; }
    D3DXMATRIX* GetBoneOffsetMatrix(DWORD b) override { return b < bones_.size() ? &bones_[b].offset : nullptr; }
    DWORD GetNumBoneInfluences(DWORD b) override {
        return b < bones_.size() ? static_cast<DWORD>(bones_[b].vertices.size()) : 0;
    }
    HRESULT GetBoneInfluence(DWORD b, DWORD* vertices, FLOAT* weights) override {
        // The caller's arrays must hold at least GetNumBoneInfluences(b) entries, because both
        // vectors are copied whole.
        if (b >= bones_.size() || !vertices || !weights) return D3DERR_INVALIDCALL;
        std::copy(bones_[b].vertices.begin(), bones_[b].vertices.end(), vertices);
        std::copy(bones_[b].weights.begin(), bones_[b].weights.end(), weights);
        return D3D_OK;
    }
    DWORD GetFVF() override { return fvf_; }
    // Only a layout that MeshLayoutOf accepts is stored. On failure the previous FVF stays.
    HRESULT SetFVF(DWORD fvf) override {
        if (!xfile::MeshLayoutOf(fvf).valid) return D3DERR_INVALIDCALL;
        fvf_ = fvf;
        return D3D_OK;
    }

    // The inverse-transpose argument is not read. Normals use the upper 3x3 of the same bone
    // matrices and are not renormalized afterwards. Each vertex is read into locals before it is
    // written, so src and dst may be the same buffer.
    HRESULT UpdateSkinnedMesh(const D3DXMATRIX* bones, const D3DXMATRIX*, LPCVOID src, LPVOID dst) override {
        if (!bones || !src || !dst) return D3DERR_INVALIDCALL;
        d3dcompat::FvfLayout l = xfile::MeshLayoutOf(fvf_);
        if (!l.valid) return D3DERR_INVALIDCALL;
        const BYTE* s = static_cast<const BYTE*>(src);
        BYTE* d = static_cast<BYTE*>(dst);
        for (DWORD v = 0; v < numVertices_; ++v) {
            const BYTE* sv = s + size_t(v) * l.stride;
            BYTE* dv = d + size_t(v) * l.stride;
            float p[3], n[3] = {0, 0, 0};
            // The position is taken from the first 12 bytes of each vertex. Everything else about
            // the layout comes from MeshLayoutOf(fvf_).
            std::memcpy(p, sv, 12);
            if (l.normal >= 0) std::memcpy(n, sv + l.normal, 12);
            if (first_[v] == first_[v + 1]) {
                // No bone moves this vertex: it keeps its place.
                if (sv != dv) {
                    std::memcpy(dv, p, 12);
                    if (l.normal >= 0) std::memcpy(dv + l.normal, n, 12);
                }
                continue;
            }
            // Weighted sum over the vertex's run. With weights 0.5 and 0.5 and bones that move x
            // by +2 and +4, a vertex at x = 0 ends at x = 3.
            float op[3] = {0, 0, 0}, on[3] = {0, 0, 0};
            for (DWORD k = first_[v]; k < first_[v + 1]; ++k) {
                const D3DXMATRIX& m = bones[influence_[k].bone];
                float w = influence_[k].weight;
                op[0] += w * (p[0] * m._11 + p[1] * m._21 + p[2] * m._31 + m._41);
                op[1] += w * (p[0] * m._12 + p[1] * m._22 + p[2] * m._32 + m._42);
                op[2] += w * (p[0] * m._13 + p[1] * m._23 + p[2] * m._33 + m._43);
                // No _4x row is added for the normal: a direction takes no translation.
                on[0] += w * (n[0] * m._11 + n[1] * m._21 + n[2] * m._31);
                on[1] += w * (n[0] * m._12 + n[1] * m._22 + n[2] * m._32);
                on[2] += w * (n[0] * m._13 + n[1] * m._23 + n[2] * m._33);
            }
            std::memcpy(dv, op, 12);
            if (l.normal >= 0) std::memcpy(dv + l.normal, on, 12);
        }
        return D3D_OK;
    }

private:
    // One bone as read from the file: its offset matrix and a list of vertex indices, with one
    // weight for each index at the same position.
    struct Bone {
        std::string name;
        D3DXMATRIX offset;
        std::vector<DWORD> vertices;
        std::vector<float> weights;
    };
    // One entry of a vertex's run: which bone and with what weight.
    struct Influence {
        DWORD bone;
        float weight;
    };
    DWORD numVertices_;
    DWORD fvf_;
    std::vector<Bone> bones_;
    // Size numVertices_ + 1. Vertex v's influences are influence_[first_[v]] up to, but not
    // including, influence_[first_[v + 1]].
    std::vector<DWORD> first_;
    std::vector<Influence> influence_;
};

// ---------------------------------------------------------------- animation sets

struct VecKey {
    double time;
    D3DXVECTOR3 v;
};
struct QuatKey {
    double time;
    D3DXQUATERNION q;
};
struct FrameAnimation {
    std::string frame;
    std::vector<VecKey> scale, translation;
    std::vector<QuatKey> rotation;
};

// Binary search, O(log n), over keys sorted by time. For times [0, 10, 20] and t = 15, lo moves 0
// → 1, hi drops 3 → 2, and key 1 is returned. Among keys with equal times it returns the last one.
template <class K>
size_t KeyBefore(const std::vector<K>& keys, double t) {
    // The last key at or before t (0 when t is before the first).
    size_t lo = 0, hi = keys.size();
    while (hi - lo > 1) {
        size_t mid = (lo + hi) / 2;
        if (keys[mid].time <= t) lo = mid;
        else hi = mid;
    }
    return lo;
}

// Linear interpolation between the keys around t. Before the first key or after the last, the end
// key is held. With no keys the given default is returned.
D3DXVECTOR3 SampleVec(const std::vector<VecKey>& keys, double t, const D3DXVECTOR3& none) {
    if (keys.empty()) return none;
    if (t <= keys.front().time) return keys.front().v;
    if (t >= keys.back().time) return keys.back().v;
    size_t k = KeyBefore(keys, t);
    const VecKey& a = keys[k];
    const VecKey& b = keys[k + 1];
    // Here keys.front().time < t < keys.back().time, so b.time > t >= a.time and the divisor is
    // never zero. For keys at 0 and 10 with t = 2.5, s = 0.25.
    float s = static_cast<float>((t - a.time) / (b.time - a.time));
    return a.v + (b.v - a.v) * s;
}

// Same key search as SampleVec, with spherical interpolation. With no keys it returns the identity
// rotation.
D3DXQUATERNION SampleQuat(const std::vector<QuatKey>& keys, double t) {
    if (keys.empty()) return D3DXQUATERNION(0, 0, 0, 1);
    if (t <= keys.front().time) return keys.front().q;
    if (t >= keys.back().time) return keys.back().q;
    size_t k = KeyBefore(keys, t);
    const QuatKey& a = keys[k];
    const QuatKey& b = keys[k + 1];
    D3DXQUATERNION q;
    D3DXQuaternionSlerp(&q, &a.q, &b.q, static_cast<float>((t - a.time) / (b.time - a.time)));
    return q;
}

class AnimationSet : public d3dcompat::RefCounted<ID3DXKeyframedAnimationSet> {
public:
    // The period is the latest key time over every channel of every animation, divided by ticks
    // per second. With no keys at all it is 0.
    AnimationSet(std::string name, double ticksPerSecond, std::vector<FrameAnimation> anims)
        : name_(std::move(name)), tps_(ticksPerSecond), anims_(std::move(anims)) {
        double last = 0.0;
        for (const FrameAnimation& a : anims_) {
            if (!a.scale.empty()) last = std::max(last, a.scale.back().time);
            if (!a.rotation.empty()) last = std::max(last, a.rotation.back().time);
            if (!a.translation.empty()) last = std::max(last, a.translation.back().time);
        }
        // For example, a last key at 9600 ticks with 4800 ticks per second gives a period of 2
        // seconds.
        period_ = last / tps_;
    }

    LPCSTR GetName() override { return name_.c_str(); }
    DOUBLE GetPeriod() override { return period_; }
    // A zero or NaN period, or a non-finite position, gives 0. Otherwise the result lies in [0,
    // period).
    DOUBLE GetPeriodicPosition(DOUBLE pos) override {
        if (!(period_ > 0.0) || !std::isfinite(pos)) return 0.0;
        double p = std::fmod(pos, period_);
        // fmod keeps the sign of pos. With pos = -0.25 and period 1, fmod gives -0.25, and this
        // moves it to 0.75.
        if (p < 0.0) p += period_;
        return p;
    }
    UINT GetNumAnimations() override { return static_cast<UINT>(anims_.size()); }
    HRESULT GetAnimationNameByIndex(UINT i, LPCSTR* pp) override {
        if (!pp || i >= anims_.size()) return D3DERR_INVALIDCALL;
        *pp = anims_[i].frame.c_str();
        return D3D_OK;
    }
    HRESULT GetAnimationIndexByName(LPCSTR name, UINT* index) override {
        if (!name || !index) return D3DERR_INVALIDCALL;
        for (UINT i = 0; i < anims_.size(); ++i)
            if (anims_[i].frame == name) {
                *index = i;
                return D3D_OK;
            }
        return D3DERR_NOTFOUND;
    }
    // pos is in seconds and is turned into file ticks for sampling. Empty channels yield scale 1,
    // identity rotation and zero translation.
    HRESULT GetSRT(DOUBLE pos, UINT i, D3DXVECTOR3* s, D3DXQUATERNION* r, D3DXVECTOR3* t) override {
        if (i >= anims_.size() || !s || !r || !t) return D3DERR_INVALIDCALL;
        double ticks = pos * tps_;
        const FrameAnimation& a = anims_[i];
        *s = SampleVec(a.scale, ticks, D3DXVECTOR3(1, 1, 1));
        *r = SampleQuat(a.rotation, ticks);
        *t = SampleVec(a.translation, ticks, D3DXVECTOR3(0, 0, 0));
        return D3D_OK;
    }
    DOUBLE GetSourceTicksPerSecond() override { return tps_; }
    UINT GetNumScaleKeys(UINT i) override { return i < anims_.size() ? UINT(anims_[i].scale.size()) : 0; }
    UINT GetNumRotationKeys(UINT i) override { return i < anims_.size() ? UINT(anims_[i].rotation.size()) : 0; }
    UINT GetNumTranslationKeys(UINT i) override {
        return i < anims_.size() ? UINT(anims_[i].translation.size()) : 0;
    }

    // Whether each channel of animation i has keys (a channel without keys leaves the frame's part alone).
    bool HasScale(UINT i) const { return !anims_[i].scale.empty(); }
    bool HasRotation(UINT i) const { return !anims_[i].rotation.empty(); }
    bool HasTranslation(UINT i) const { return !anims_[i].translation.empty(); }

private:
    std::string name_;
    double tps_;
    double period_ = 0.0;
    std::vector<FrameAnimation> anims_;
};

// ---------------------------------------------------------------- controller

struct Output {
    // A frame the controller writes: its name and its TransformationMatrix inside the loaded
    // hierarchy. That hierarchy must outlive every controller that shares these bindings.
    std::string name;
    D3DXMATRIX* matrix;
};

// What the loader and its clones share: the sets and the frames they drive.
struct Bindings {
    std::vector<AnimationSet*> sets;       // one reference each
    std::vector<Output> outputs;
    std::vector<std::vector<int>> outputOf;  // per set, per animation: output index or -1
    // Drops the references held in sets once the last controller sharing the bindings lets them
    // go.
    ~Bindings() {
        for (AnimationSet* s : sets) s->Release();
    }
};

class Controller : public d3dcompat::RefCounted<ID3DXAnimationController> {
public:
    // Clones pass the same Bindings, so every clone drives the same frames. accum_ gets one slot
    // for each output.
    Controller(std::shared_ptr<Bindings> b, UINT maxOutputs, UINT maxSets, UINT maxTracks, UINT maxEvents)
        : b_(std::move(b)), maxOutputs_(maxOutputs), maxSets_(maxSets), maxEvents_(maxEvents), tracks_(maxTracks) {
        accum_.resize(b_->outputs.size());
    }
    ~Controller() override {
        for (Track& t : tracks_)
            if (t.set) t.set->Release();
    }

    UINT GetMaxNumAnimationOutputs() override { return maxOutputs_; }
    UINT GetMaxNumAnimationSets() override { return maxSets_; }
    UINT GetMaxNumTracks() override { return static_cast<UINT>(tracks_.size()); }
    UINT GetMaxNumEvents() override { return maxEvents_; }
    UINT GetNumAnimationSets() override { return static_cast<UINT>(b_->sets.size()); }
    HRESULT GetAnimationSet(UINT i, LPD3DXANIMATIONSET* pp) override {
        if (!pp) return D3DERR_INVALIDCALL;
        *pp = nullptr;
        if (i >= b_->sets.size()) return D3DERR_INVALIDCALL;
        b_->sets[i]->AddRef();
        *pp = b_->sets[i];
        return D3D_OK;
    }

    // Enabled tracks move on by delta x speed; then every frame that an enabled track animates gets
    // its matrix from the tracks' sets at their positions, blended by weight.
    HRESULT AdvanceTime(DOUBLE delta, LPD3DXANIMATIONCALLBACKHANDLER) override {
        // A non-finite delta is rejected before anything changes.
        if (!std::isfinite(delta)) return D3DERR_INVALIDCALL;
        // The controller clock moves by the raw delta, even when no track is enabled.
        time_ += delta;
        for (Track& t : tracks_)
            if (t.desc.Enable) t.desc.Position += delta * t.desc.Speed;
        for (Accum& a : accum_) a = Accum();
        for (Track& t : tracks_) {
            // Disabled, empty and zero-weight tracks add nothing. A NaN weight also fails the > 0
            // test.
            if (!t.desc.Enable || !t.set || !(t.desc.Weight > 0.0f)) continue;
            // Only sets in the shared bindings have outputs. A set assigned from elsewhere plays
            // nothing.
            int si = SetIndex(t.set);
            if (si < 0) continue;
            AnimationSet* set = b_->sets[si];
            // The track position wraps into the set's period, so sets loop.
            double pos = set->GetPeriodicPosition(t.desc.Position);
            const std::vector<int>& outs = b_->outputOf[si];
            for (UINT i = 0; i < outs.size(); ++i) {
                if (outs[i] < 0) continue;
                D3DXVECTOR3 s, tr;
                D3DXQUATERNION r;
                set->GetSRT(pos, i, &s, &r, &tr);
                Blend(&accum_[outs[i]], set, i, s, r, tr, t.desc.Weight);
            }
        }
        // Outputs that no contributing track touched keep their matrix as it was.
        for (size_t o = 0; o < accum_.size(); ++o) {
            const Accum& a = accum_[o];
            if (a.weight <= 0.0f) continue;
            D3DXMATRIX* m = b_->outputs[o].matrix;
            // Channels no track animates keep what the frame's matrix holds.
            D3DXVECTOR3 s(1, 1, 1), tr(0, 0, 0);
            D3DXQUATERNION r(0, 0, 0, 1);
            // Decomposing is needed only when some channel must be kept from the current matrix.
            // When all three are animated the old matrix is ignored.
            if (!(a.hasS && a.hasR && a.hasT)) Decompose(*m, &s, &r, &tr);
            if (a.hasS) s = a.s;
            if (a.hasR) r = a.r;
            if (a.hasT) tr = a.t;
            Compose(s, r, tr, m);
        }
        return D3D_OK;
    }
    HRESULT ResetTime() override {
        time_ = 0.0;
        return D3D_OK;
    }
    DOUBLE GetTime() override { return time_; }

    // AddRef comes before Release, so assigning the track's current set again never drops its
    // count to zero in between. A null set clears the track.
    HRESULT SetTrackAnimationSet(UINT track, LPD3DXANIMATIONSET set) override {
        if (track >= tracks_.size()) return D3DERR_INVALIDCALL;
        if (set) set->AddRef();
        if (tracks_[track].set) tracks_[track].set->Release();
        tracks_[track].set = set;
        return D3D_OK;
    }
    HRESULT GetTrackAnimationSet(UINT track, LPD3DXANIMATIONSET* pp) override {
        if (!pp) return D3DERR_INVALIDCALL;
        *pp = nullptr;
        if (track >= tracks_.size() || !tracks_[track].set) return D3DERR_INVALIDCALL;
        tracks_[track].set->AddRef();
        *pp = tracks_[track].set;
        return D3D_OK;
    }
    HRESULT SetTrackPriority(UINT track, D3DXPRIORITY_TYPE p) override {
        if (track >= tracks_.size()) return D3DERR_INVALIDCALL;
        tracks_[track].desc.Priority = p;
        return D3D_OK;
    }
    HRESULT SetTrackSpeed(UINT track, FLOAT speed) override {
        if (track >= tracks_.size()) return D3DERR_INVALIDCALL;
        tracks_[track].desc.Speed = speed;
        return D3D_OK;
    }
    HRESULT SetTrackWeight(UINT track, FLOAT weight) override {
        if (track >= tracks_.size()) return D3DERR_INVALIDCALL;
        tracks_[track].desc.Weight = weight;
        return D3D_OK;
    }
    HRESULT SetTrackPosition(UINT track, DOUBLE pos) override {
        if (track >= tracks_.size()) return D3DERR_INVALIDCALL;
        tracks_[track].desc.Position = pos;
        return D3D_OK;
    }
    HRESULT SetTrackEnable(UINT track, BOOL enable) override {
        if (track >= tracks_.size()) return D3DERR_INVALIDCALL;
        tracks_[track].desc.Enable = enable ? TRUE : FALSE;
        return D3D_OK;
    }
    HRESULT SetTrackDesc(UINT track, LPD3DXTRACK_DESC d) override {
        if (track >= tracks_.size() || !d) return D3DERR_INVALIDCALL;
        tracks_[track].desc = *d;
        return D3D_OK;
    }
    HRESULT GetTrackDesc(UINT track, LPD3DXTRACK_DESC d) override {
        if (track >= tracks_.size() || !d) return D3DERR_INVALIDCALL;
        *d = tracks_[track].desc;
        return D3D_OK;
    }
    // The clone shares the sets and frame outputs. It copies the track settings, the set
    // assignments and the clock, and later changes to one controller's tracks do not affect the
    // other.
    HRESULT CloneAnimationController(UINT maxOutputs, UINT maxSets, UINT maxTracks, UINT maxEvents,
                                     ID3DXAnimationController** pp) override {
        if (!pp) return D3DERR_INVALIDCALL;
        *pp = nullptr;
        // The clone must have room for every existing set and output and take 1 to 4096 tracks.
        if (maxSets < b_->sets.size() || maxOutputs < b_->outputs.size() || maxTracks == 0 || maxTracks > 4096)
            return D3DERR_INVALIDCALL;
        Controller* c = new (std::nothrow) Controller(b_, maxOutputs, maxSets, maxTracks, maxEvents);
        if (!c) return E_OUTOFMEMORY;
        // With fewer tracks only the first ones are copied. Extra tracks keep the Track defaults.
        for (UINT i = 0; i < maxTracks && i < tracks_.size(); ++i) {
            c->tracks_[i].desc = tracks_[i].desc;
            c->SetTrackAnimationSet(i, tracks_[i].set);
        }
        c->time_ = time_;
        *pp = c;
        return D3D_OK;
    }

private:
    struct Track {
        ID3DXAnimationSet* set = nullptr;
        // Default track: low priority, weight 1, speed 1, position 0, disabled.
        D3DXTRACK_DESC desc{D3DXPRIORITY_LOW, 1.0f, 1.0f, 0.0, FALSE};
    };
    // Running blend of one output for a single AdvanceTime. weight sums all contributing tracks,
    // while sw, rw and tw sum only the tracks that have keys for that channel.
    struct Accum {
        float weight = 0.0f, sw = 0.0f, rw = 0.0f, tw = 0.0f;
        bool hasS = false, hasR = false, hasT = false;
        D3DXVECTOR3 s{0, 0, 0}, t{0, 0, 0};
        D3DXQUATERNION r{0, 0, 0, 1};
    };

    // Linear search by pointer identity. It returns -1 for a set not in the bindings.
    int SetIndex(ID3DXAnimationSet* set) const {
        for (size_t i = 0; i < b_->sets.size(); ++i)
            if (b_->sets[i] == set) return static_cast<int>(i);
        return -1;
    }

    // Incremental weighted average. For scale weights 1 then 3, the second step gives s1 + (s2 -
    // s1) × 3/4, which is 0.25 s1 + 0.75 s2. Rotation follows the same steps using slerp.
    static void Blend(Accum* a, AnimationSet* set, UINT i, const D3DXVECTOR3& s, const D3DXQUATERNION& r,
                      const D3DXVECTOR3& t, float w) {
        a->weight += w;
        if (set->HasScale(i)) {
            a->sw += w;
            a->s = a->hasS ? a->s + (s - a->s) * (w / a->sw) : s;
            a->hasS = true;
        }
        if (set->HasRotation(i)) {
            a->rw += w;
            // The first rotation is taken as is. Each later one is slerped in by its share w / rw
            // of the weight so far.
            if (a->hasR) D3DXQuaternionSlerp(&a->r, &a->r, &r, w / a->rw);
            else a->r = r;
            a->hasR = true;
        }
        if (set->HasTranslation(i)) {
            a->tw += w;
            a->t = a->hasT ? a->t + (t - a->t) * (w / a->tw) : t;
            a->hasT = true;
        }
    }

    std::shared_ptr<Bindings> b_;
    UINT maxOutputs_, maxSets_, maxEvents_;
    std::vector<Track> tracks_;
    std::vector<Accum> accum_;
    double time_ = 0.0;

public:
    // The frame matrix of scale, rotation and translation: S x R x T for row vectors.
    static void Compose(const D3DXVECTOR3& s, const D3DXQUATERNION& r, const D3DXVECTOR3& t, D3DXMATRIX* m) {
        // Normalizing lets blended or non-unit quaternions still give a pure rotation.
        D3DXQUATERNION q;
        D3DXQuaternionNormalize(&q, &r);
        D3DXMatrixRotationQuaternion(m, &q);
        // Scaling row i by component i equals S × R for row vectors.
        m->_11 *= s.x; m->_12 *= s.x; m->_13 *= s.x;
        m->_21 *= s.y; m->_22 *= s.y; m->_23 *= s.y;
        m->_31 *= s.z; m->_32 *= s.z; m->_33 *= s.z;
        // Row 4 takes the translation, which replaces anything left in it by the rotation matrix.
        m->_41 = t.x;
        m->_42 = t.y;
        m->_43 = t.z;
    }
    // Inverse of Compose: the translation comes from row 4 and each axis scale is the length of
    // its row.
    static void Decompose(const D3DXMATRIX& m, D3DXVECTOR3* s, D3DXQUATERNION* r, D3DXVECTOR3* t) {
        *t = D3DXVECTOR3(m._41, m._42, m._43);
        float sx = std::sqrt(m._11 * m._11 + m._12 * m._12 + m._13 * m._13);
        float sy = std::sqrt(m._21 * m._21 + m._22 * m._22 + m._23 * m._23);
        float sz = std::sqrt(m._31 * m._31 + m._32 * m._32 + m._33 * m._33);
        float det = m._11 * (m._22 * m._33 - m._23 * m._32) - m._12 * (m._21 * m._33 - m._23 * m._31) +
                    m._13 * (m._21 * m._32 - m._22 * m._31);
        // A negative determinant means a mirroring. It is put on the x scale so that the rows
        // divided by the scales form a proper rotation.
        if (det < 0.0f) sx = -sx;
        *s = D3DXVECTOR3(sx, sy, sz);
        D3DXMATRIX rot;
        D3DXMatrixIdentity(&rot);
        // If any scale is zero, the rows cannot be normalized, and the rotation falls back to
        // identity.
        if (sx != 0.0f && sy != 0.0f && sz != 0.0f) {
            rot._11 = m._11 / sx; rot._12 = m._12 / sx; rot._13 = m._13 / sx;
            rot._21 = m._21 / sy; rot._22 = m._22 / sy; rot._23 = m._23 / sy;
            rot._31 = m._31 / sz; rot._32 = m._32 / sz; rot._33 = m._33 / sz;
        }
        D3DXQuaternionRotationMatrix(r, &rot);
    }
};

// ---------------------------------------------------------------- reading animation sets

void SortKeys(std::vector<VecKey>* k) {
    // A stable sort keeps keys with equal times in file order, so KeyBefore lands on the later
    // one.
    std::stable_sort(k->begin(), k->end(), [](const VecKey& a, const VecKey& b) { return a.time < b.time; });
}

// Reads one Animation object; false only when it cannot be used at all (then it is skipped).
bool ReadAnimation(const xfile::Object& o, FrameAnimation* out) {
    // The frame name is the reference member. If there are several, the last one wins.
    for (const xfile::Member& m : o.members)
        if (!m.object && !m.ref.empty()) out->frame = m.ref;
    // An animation that names no frame cannot be bound and is dropped by the caller.
    if (out->frame.empty()) return false;
    for (const xfile::Member& m : o.members) {
        if (!m.object || !xfile::TypeIs(*m.object, "AnimationKey")) continue;
        xfile::NumReader r(*m.object);
        unsigned type = r.Count(16);
        unsigned n = r.Count();
        if (!r.ok() || !r.Need(size_t(n) * 2)) continue;  // a bad key list is skipped
        std::vector<VecKey> s, t;
        std::vector<QuatKey> q;
        bool ok = true;
        for (unsigned k = 0; k < n && ok; ++k) {
            double time = r.Count(0xFFFFFFFEu);
            unsigned nv = r.Count(64);
            if (!r.ok() || !r.Need(nv)) {
                ok = false;
                break;
            }
            // Values past the sixteenth are read, to keep the reader in step, but dropped. Their
            // key then fails the count checks below.
            float v[16] = {};
            for (unsigned i = 0; i < nv; ++i) {
                float f = r.Float();
                if (i < 16) v[i] = f;
            }
            // Key types: 0 is a rotation stored w, x, y, z; 1 is scale; 2 is translation; 3 and 4
            // are full matrices. Any other type or value count discards this whole key list.
            if (!r.ok()) ok = false;
            else if (type == 0 && nv == 4) q.push_back(QuatKey{time, D3DXQUATERNION(v[1], v[2], v[3], v[0])});
            else if (type == 1 && nv == 3) s.push_back(VecKey{time, D3DXVECTOR3(v[0], v[1], v[2])});
            else if (type == 2 && nv == 3) t.push_back(VecKey{time, D3DXVECTOR3(v[0], v[1], v[2])});
            else if ((type == 3 || type == 4) && nv == 16) {
                // A matrix key is split into scale, rotation and translation keys with the same
                // time, so it fills all three channels.
                D3DXMATRIX mk;
                std::memcpy(&mk, v, sizeof v);
                D3DXVECTOR3 ks, kt;
                D3DXQUATERNION kr;
                Controller::Decompose(mk, &ks, &kr, &kt);
                s.push_back(VecKey{time, ks});
                q.push_back(QuatKey{time, kr});
                t.push_back(VecKey{time, kt});
            } else {
                ok = false;
            }
        }
        // A list that failed partway leaves out untouched, so the channels of earlier lists stay.
        if (!ok) continue;
        SortKeys(&s);
        SortKeys(&t);
        std::stable_sort(q.begin(), q.end(), [](const QuatKey& a, const QuatKey& b) { return a.time < b.time; });
        // A later key list for the same channel replaces the earlier one, but only when it has
        // keys.
        if (!s.empty()) out->scale = std::move(s);
        if (!q.empty()) out->rotation = std::move(q);
        if (!t.empty()) out->translation = std::move(t);
    }
    return true;
}

// ---------------------------------------------------------------- hierarchy loading

struct HierarchyLoader {
    // Context for one load. hr keeps the last result, and callers read it when BuildFrame or
    // AddMesh returns false.
    const xfile::Document& doc;
    DWORD options;
    IDirect3DDevice9* device;
    ID3DXAllocateHierarchy* alloc;
    HRESULT hr = D3D_OK;

    // Creates a frame for a Frame object (or a nameless one around a top-level mesh) and links it.
    bool BuildFrame(const xfile::Object& o, D3DXFRAME** out) {
        *out = nullptr;
        // A top-level Mesh also comes here. It gets a nameless frame that holds only that mesh.
        bool isFrame = xfile::TypeIs(o, "Frame");
        D3DXFRAME* f = nullptr;
        hr = alloc->CreateFrame(isFrame && !o.name.empty() ? o.name.c_str() : nullptr, &f);
        if (FAILED(hr) || !f) {
            if (SUCCEEDED(hr)) hr = E_FAIL;
            return false;
        }
        // The links and the matrix are set here, whatever the allocator left in them.
        f->pMeshContainer = nullptr;
        f->pFrameSibling = nullptr;
        f->pFrameFirstChild = nullptr;
        D3DXMatrixIdentity(&f->TransformationMatrix);
        *out = f;
        if (!isFrame) return AddMesh(o, f);
        // Only the first FrameTransformMatrix counts; later ones are skipped.
        bool haveMatrix = false;
        D3DXFRAME** nextChild = &f->pFrameFirstChild;
        for (const xfile::Member& m : o.members) {
            if (!m.object) continue;
            const xfile::Object& c = *m.object;
            if (xfile::TypeIs(c, "FrameTransformMatrix") && !haveMatrix) {
                D3DMATRIX mt;
                if (!xfile::ReadMatrix(c, &mt)) {
                    hr = D3DXERR_INVALIDDATA;
                    return false;
                }
                f->TransformationMatrix = mt;
                haveMatrix = true;
            } else if (xfile::TypeIs(c, "Mesh")) {
                if (!AddMesh(c, f)) return false;
            } else if (xfile::TypeIs(c, "Frame")) {
                D3DXFRAME* child = nullptr;
                bool ok = BuildFrame(c, &child);
                // A child is linked even when building it failed, so that destroying the root also
                // returns the partial child.
                if (child) {
                    *nextChild = child;
                    nextChild = &child->pFrameSibling;
                }
                if (!ok) return false;
            }
        }
        return true;
    }

    bool AddMesh(const xfile::Object& o, D3DXFRAME* frame) {
        // err is filled by BuildMesh but not passed on; any failure becomes D3DXERR_INVALIDDATA.
        std::string err;
        xfile::MeshGeometry g;
        if (!xfile::BuildMesh(o, doc, &g, &err)) {
            hr = D3DXERR_INVALIDDATA;
            return false;
        }
        xfile::SortFaces(&g);
        ID3DXMesh* mesh = nullptr;
        hr = xfile::CreateMeshFromGeometry(g, options, device, &mesh);
        if (FAILED(hr)) return false;
        std::vector<DWORD> adjacency = xfile::ComputeAdjacency(g);
        // pTextureFilename points into g, which lives only until AddMesh returns. The allocator
        // has to copy the names during CreateMeshContainer.
        std::vector<D3DXMATERIAL> mats(g.materials.size());
        for (size_t i = 0; i < mats.size(); ++i) {
            mats[i].MatD3D = xfile::ToD3DMaterial(g.materials[i]);
            mats[i].pTextureFilename = g.materials[i].hasTexture ? &g.materials[i].texture[0] : nullptr;
        }
        // Skin information is made only for skinned geometry. Its FVF matches the created mesh's.
        SkinInfo* skin = nullptr;
        if (g.skinned) {
            skin = new (std::nothrow) SkinInfo(g, mesh->GetFVF());
            if (!skin) {
                mesh->Release();
                hr = E_OUTOFMEMORY;
                return false;
            }
        }
        D3DXMESHDATA data;
        data.Type = D3DXMESHTYPE_MESH;
        data.pMesh = mesh;
        D3DXMESHCONTAINER* c = nullptr;
        hr = alloc->CreateMeshContainer(o.name.empty() ? nullptr : o.name.c_str(), &data,
                                        mats.empty() ? nullptr : mats.data(), nullptr,
                                        static_cast<DWORD>(mats.size()), adjacency.data(), skin, &c);
        // The loader drops its own mesh and skin references after the call. A container that keeps
        // them must hold its own.
        mesh->Release();
        if (skin) skin->Release();
        if (FAILED(hr)) return false;
        // An allocator that succeeds but returns no container just adds nothing to the frame.
        if (!c) return true;
        c->pNextMeshContainer = nullptr;
        // The container is appended at the end, so the frame's meshes keep file order.
        D3DXMESHCONTAINER** tail = &frame->pMeshContainer;
        while (*tail) tail = &(*tail)->pNextMeshContainer;
        *tail = c;
        return true;
    }
};

// Pre-order walk: a frame, then its whole subtree, then its siblings and their subtrees.
void CollectFrames(D3DXFRAME* f, std::vector<D3DXFRAME*>* out) {
    for (; f; f = f->pFrameSibling) {
        out->push_back(f);
        CollectFrames(f->pFrameFirstChild, out);
    }
}

// Builds the animation sets and binds their animations to frames by name. With no AnimationSet it
// succeeds and leaves *out null.
HRESULT BuildController(const xfile::Document& doc, D3DXFRAME* root, ID3DXAnimationController** out) {
    *out = nullptr;
    // The last valid AnimTicksPerSecond in the file wins, and it applies to every set.
    double tps = kDefaultTicksPerSecond;
    std::vector<const xfile::Object*> setObjects;
    for (const auto& o : doc.top) {
        if (xfile::TypeIs(*o, "AnimTicksPerSecond") && !o->nums.empty() && o->nums[0] >= 1.0 &&
            o->nums[0] <= 1e9)
            tps = o->nums[0];
        if (xfile::TypeIs(*o, "AnimationSet")) setObjects.push_back(o.get());
    }
    if (setObjects.empty()) return D3D_OK;

    // If allocation fails later, b releases the sets already pushed as it goes out of scope.
    auto b = std::make_shared<Bindings>();
    std::vector<D3DXFRAME*> frames;
    // The frames are listed once to resolve names. A duplicate frame name binds to the first one
    // in pre-order.
    CollectFrames(root, &frames);
    // The last set of the file is set 0.
    for (auto it = setObjects.rbegin(); it != setObjects.rend(); ++it) {
        std::vector<FrameAnimation> anims;
        for (const xfile::Member& m : (*it)->members) {
            if (!m.object || !xfile::TypeIs(*m.object, "Animation")) continue;
            FrameAnimation a;
            if (ReadAnimation(*m.object, &a)) anims.push_back(std::move(a));
        }
        AnimationSet* set = new (std::nothrow) AnimationSet((*it)->name, tps, std::move(anims));
        if (!set) return E_OUTOFMEMORY;
        b->sets.push_back(set);
        std::vector<int> outs;
        // Outputs are shared across sets. An animation naming a frame that is already bound reuses
        // its index, so each frame has at most one output.
        for (UINT i = 0; i < set->GetNumAnimations(); ++i) {
            LPCSTR name = nullptr;
            set->GetAnimationNameByIndex(i, &name);
            int index = -1;
            for (size_t k = 0; k < b->outputs.size() && index < 0; ++k)
                if (b->outputs[k].name == name) index = static_cast<int>(k);
            if (index < 0) {
                // An animation of a frame the hierarchy does not have drives nothing.
                for (D3DXFRAME* f : frames)
                    if (f->Name && std::strcmp(f->Name, name) == 0) {
                        b->outputs.push_back(Output{name, &f->TransformationMatrix});
                        index = static_cast<int>(b->outputs.size() - 1);
                        break;
                    }
            }
            outs.push_back(index);
        }
        b->outputOf.push_back(std::move(outs));
    }
    UINT numSets = static_cast<UINT>(b->sets.size());
    UINT numOutputs = static_cast<UINT>(b->outputs.size());
    // The limits are the exact set and output counts, so a clone can only keep or grow them.
    Controller* c = new (std::nothrow) Controller(b, numOutputs, numSets, kLoaderTracks, kMaxEvents);
    if (!c) return E_OUTOFMEMORY;
    // Only track 0 plays, showing set 0, which is the file's last AnimationSet.
    c->SetTrackAnimationSet(0, b->sets[0]);
    c->SetTrackEnable(0, TRUE);
    *out = c;
    return D3D_OK;
}

}  // namespace

// Parses the file, builds the frame tree through the allocator, then the controller. The user-data
// loader argument is not read.
HRESULT D3DXLoadMeshHierarchyFromXA(LPCSTR Filename, DWORD MeshOptions, IDirect3DDevice9* pDevice,
                                    LPD3DXALLOCATEHIERARCHY pAlloc, LPD3DXLOADUSERDATA,
                                    LPD3DXFRAME* ppFrameHierarchy, LPD3DXANIMATIONCONTROLLER* ppAnimController) {
    // Both outputs are cleared first, so every early return leaves them null.
    if (ppFrameHierarchy) *ppFrameHierarchy = nullptr;
    if (ppAnimController) *ppAnimController = nullptr;
    if (!pAlloc || !ppFrameHierarchy) return D3DERR_INVALIDCALL;
    xfile::Document doc;
    std::string error;
    if (!xfile::ParseFile(Filename, &doc, &error)) return D3DXERR_INVALIDDATA;

    // Top-level frames (and meshes, each in a nameless frame) become the root and its siblings.
    HierarchyLoader loader{doc, MeshOptions, pDevice, pAlloc};
    D3DXFRAME* root = nullptr;
    D3DXFRAME** next = &root;
    // Only top-level Frame and Mesh objects make frames; other top-level objects are used only by
    // the controller.
    for (const auto& o : doc.top) {
        if (!xfile::TypeIs(*o, "Frame") && !xfile::TypeIs(*o, "Mesh")) continue;
        D3DXFRAME* f = nullptr;
        bool ok = loader.BuildFrame(*o, &f);
        // A partly built frame is linked before the check, so D3DXFrameDestroy returns it along
        // with the rest.
        if (f) {
            *next = f;
            next = &f->pFrameSibling;
        }
        if (!ok) {
            D3DXFrameDestroy(root, pAlloc);
            return FAILED(loader.hr) ? loader.hr : E_FAIL;
        }
    }
    // A file with no top-level frame or mesh is treated as invalid data.
    if (!root) return D3DXERR_INVALIDDATA;

    ID3DXAnimationController* controller = nullptr;
    HRESULT hr = BuildController(doc, root, &controller);
    if (FAILED(hr)) {
        D3DXFrameDestroy(root, pAlloc);
        return hr;
    }
    *ppFrameHierarchy = root;
    // When the caller does not ask for the controller, it is released at once.
    if (ppAnimController) *ppAnimController = controller;
    else if (controller) controller->Release();
    return D3D_OK;
}

// Sibling chains are walked in a loop and children by recursion, so recursion depth follows tree
// depth. A null root does nothing and returns D3D_OK.
HRESULT D3DXFrameDestroy(LPD3DXFRAME pFrameRoot, LPD3DXALLOCATEHIERARCHY pAlloc) {
    if (!pAlloc) return D3DERR_INVALIDCALL;
    while (pFrameRoot) {
        // Read every link before the record that holds it is handed back.
        D3DXFRAME* sibling = pFrameRoot->pFrameSibling;
        D3DXFRAME* child = pFrameRoot->pFrameFirstChild;
        D3DXMESHCONTAINER* c = pFrameRoot->pMeshContainer;
        while (c) {
            D3DXMESHCONTAINER* nextContainer = c->pNextMeshContainer;
            pAlloc->DestroyMeshContainer(c);
            c = nextContainer;
        }
        // The children go first, then the frame itself, after all its containers are gone.
        D3DXFrameDestroy(child, pAlloc);
        pAlloc->DestroyFrame(pFrameRoot);
        pFrameRoot = sibling;
    }
    return D3D_OK;
}

// Depth-first in pre-order, so the first match in that order is returned. A null Name finds
// nothing, and frames without a name never match.
LPD3DXFRAME D3DXFrameFind(const D3DXFRAME* pFrameRoot, LPCSTR Name) {
    for (const D3DXFRAME* f = pFrameRoot; f && Name; f = f->pFrameSibling) {
        if (f->Name && std::strcmp(f->Name, Name) == 0) return const_cast<D3DXFRAME*>(f);
        if (LPD3DXFRAME found = D3DXFrameFind(f->pFrameFirstChild, Name)) return found;
    }
    return nullptr;
}
