"""Self-checks of the generated Data folder: every file present and readable, and the sizes
the game's rules rely on."""
import math
import os
import re
import struct

import blueprints
import chara
import xmath
from canvas import read_bmp

# Every file the game opens by name, spelled as the game spells it.
REQUIRED = [
    "Object/TEST_OBJECT04.txt", "Object/TEST_OBJECT02.txt", "Object/TEST_OBJECT01.txt", "Object/Brickmoor4.txt",
    "Object/Start.txt", "Object/Config.txt", "Object/Exit.txt",
    "Xfile/chara1.x", "Xfile/chara2.x", "Xfile/chara3.x", "Xfile/Base1p.x", "Xfile/Base2p.x", "Xfile/Win.x",
    "Xfile/Lose.x", "Xfile/doom.x", "Xfile/GroundAround.x", "Xfile/Ahiru.x", "Xfile/Field2.x", "Xfile/Field3.x",
    "Xfile/Ground2.x", "Xfile/Field5.x", "Xfile/BOX_YELLOEW_BIG.x", "Xfile/SIKAKUSUI_GREEN_BIG.x",
    "Xfile/SANKAKUCHU_BLUE_BIG.x", "Xfile/BOX_RED.x", "Xfile/SANKAKUCHU_RED.x", "Xfile/SIKAKUSUI_RED.x",
    "Xfile/BOX_YELLOW_FRAME_BIG.x", "Xfile/SIKAKUSUI_GREEN_FRAME_BIG.x", "Xfile/SANKAKUCHU_FRAME_BLUE_BIG.x",
    "Xfile/Chara0Skin0.003_070222.x", "Xfile/Chara1Skin0.003_070222.x",
    "Texture/ステータス.bmp", "Texture/ステータスウィンドウ2.bmp", "Texture/Jet.bmp", "Texture/name.bmp",
    "Texture/Sprite2.bmp", "Texture/キャラ_レーダー.bmp", "Texture/煙.bmp", "Texture/キャラ_レーダーウィンドウ.bmp",
    "Texture/star.bmp", "Texture/カウントダウン2.bmp", "Texture/Pose.bmp", "Texture/びりびり.bmp", "Texture/Base.bmp",
    "Texture/WindowDevideLine.bmp", "Texture/Arrow.bmp", "Texture/Option2.bmp", "Texture/Config.bmp",
    "Sound/puni.wav", "Sound/poi2.wav", "Sound/poi2re.wav", "Sound/bupyo2.wav", "Sound/seikai.wav", "Sound/bui.wav",
    "Sound/b_009.wav", "Sound/ok1a.wav", "Sound/r01.wav", "Sound/notennki2.wav", "Sound/loop_12.wav",
    "Sound/loop_18.wav", "Sound/synth-sweep2.wav", "Sound/b_002.wav", "Sound/b_003.wav", "Sound/b_008.wav",
]

TEXTURE_SIZES = {
    "ステータス.bmp": (512, 0xFF000000), "ステータスウィンドウ2.bmp": (256, 0xFF000000), "Jet.bmp": (128, 0),
    "name.bmp": (512, 0xFFFF00FF), "Sprite2.bmp": (128, 0xFFFFFFFF), "キャラ_レーダー.bmp": (16, 0xFF000000),
    "煙.bmp": (256, 0xFF000000), "キャラ_レーダーウィンドウ.bmp": (1, 0), "star.bmp": (64, 0),
    "カウントダウン2.bmp": (2048, 0xFF000000), "Pose.bmp": (512, 0xFF000000), "びりびり.bmp": (512, 0xFF000000),
    "Base.bmp": (16, 0xFF000000), "WindowDevideLine.bmp": (64, 0xFF000000), "Arrow.bmp": (128, 0xFF000000),
    "Option2.bmp": (512, 0xFF000000), "Config.bmp": (512, 0),
}


class Fail(Exception):
    pass


def need(cond, msg):
    if not cond:
        raise Fail(msg)


# ---------------------------------------------------------------- .x reading
_TOKEN = re.compile(r'"[^"]*"|[{}]|[A-Za-z_][A-Za-z0-9_.\-]*|[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?|[;,]')


class XObj:
    def __init__(self, typ, name):
        self.type, self.name = typ, name
        self.nums, self.strs, self.kids, self.refs = [], [], [], []


def parse_x(data):
    """A small reader of the text .x form: a tree of objects with their numbers."""
    text = data.decode("utf-8")
    need(text.startswith("xof 0303txt 0032"), "bad header")
    toks = _TOKEN.findall(text[16:])
    root = XObj("root", "")
    stack = [root]
    i = 0
    while i < len(toks):
        t = toks[i]
        if t == "}":
            stack.pop()
            need(stack, "unbalanced braces")
        elif t == "{":
            # a reference { Name }
            need(toks[i + 2] == "}", "bad reference")
            stack[-1].refs.append(toks[i + 1])
            i += 2
        elif t[0].isalpha() or t[0] == "_":
            if toks[i + 1] == "{":
                o = XObj(t, "")
                i += 1
            else:
                need(toks[i + 2] == "{", "object without body: %s" % t)
                o = XObj(t, toks[i + 1])
                i += 2
            stack[-1].kids.append(o)
            stack.append(o)
        elif t[0] == '"':
            stack[-1].strs.append(t[1:-1])
        elif t in ";,":
            pass
        else:
            stack[-1].nums.append(float(t))
        i += 1
    need(len(stack) == 1, "unclosed object")
    return root


def walk(o, typ):
    for k in o.kids:
        if k.type == typ:
            yield k
        yield from walk(k, typ)


def mesh_data(mobj):
    n = mobj.nums
    nv = int(n[0])
    pos = [tuple(n[1 + 3 * i:4 + 3 * i]) for i in range(nv)]
    p = 1 + 3 * nv
    nf = int(n[p])
    p += 1
    faces = []
    for _ in range(nf):
        k = int(n[p])
        need(k == 3, "only triangles are written")
        faces.append(tuple(int(v) for v in n[p + 1:p + 1 + k]))
        p += 1 + k
    need(p == len(n), "trailing numbers in the mesh")
    kids = {k.type: k for k in mobj.kids}
    need("MeshNormals" in kids and int(kids["MeshNormals"].nums[0]) == nv, "one normal per vertex")
    need("MeshTextureCoords" in kids and int(kids["MeshTextureCoords"].nums[0]) == nv, "one uv per vertex")
    ml = kids.get("MeshMaterialList")
    need(ml is not None, "material list")
    nm, nfm = int(ml.nums[0]), int(ml.nums[1])
    need(nfm == nf and len(ml.nums) == 2 + nf, "one material index per face")
    need(all(0 <= int(v) < nm for v in ml.nums[2:]), "material index in range")
    mats = [k for k in ml.kids if k.type == "Material"]
    need(len(mats) == nm, "materials listed")
    return pos, faces, mats


def closed_and_volume(pos, faces):
    key = lambda p: (round(p[0], 4), round(p[1], 4), round(p[2], 4))
    count = {}
    vol = 0.0
    for a, b, c in faces:
        A, B, C = pos[a], pos[b], pos[c]
        for u, v in ((A, B), (B, C), (C, A)):
            e = (key(u), key(v))
            count[e] = count.get(e, 0) + 1
        vol += (A[0] * (B[1] * C[2] - B[2] * C[1]) - A[1] * (B[0] * C[2] - B[2] * C[0]) +
                A[2] * (B[0] * C[1] - B[1] * C[0])) / 6.0
    open_edges = sum(1 for (u, v), n in count.items() if count.get((v, u), 0) != n)
    return open_edges, vol


def sphere_radius(pos):
    """Mean of all vertex positions and the largest distance from it."""
    c = [sum(p[i] for p in pos) / len(pos) for i in range(3)]
    return max(math.dist(p, c) for p in pos), max(math.dist(p, (0, 0, 0)) for p in pos)


def ray_hits(pos, faces, org, d):
    """Distances of every hit of a ray (either face side), Moller-Trumbore."""
    hits = []
    for a, b, c in faces:
        A, B, C = pos[a], pos[b], pos[c]
        e1 = [B[i] - A[i] for i in range(3)]
        e2 = [C[i] - A[i] for i in range(3)]
        p = (d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2], d[0] * e2[1] - d[1] * e2[0])
        det = sum(e1[i] * p[i] for i in range(3))
        if abs(det) < 1e-12:
            continue
        inv = 1.0 / det
        s = [org[i] - A[i] for i in range(3)]
        u = sum(s[i] * p[i] for i in range(3)) * inv
        if u < -1e-7 or u > 1 + 1e-7:
            continue
        q = (s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2], s[0] * e1[1] - s[1] * e1[0])
        v = sum(d[i] * q[i] for i in range(3)) * inv
        if v < -1e-7 or u + v > 1 + 1e-7:
            continue
        t = sum(e2[i] * q[i] for i in range(3)) * inv
        if t >= 0:
            hits.append(t)
    return sorted(hits)


# ---------------------------------------------------------------- checks per group
def check_present(root, files):
    for rel in REQUIRED:
        need(os.path.isfile(os.path.join(root, rel)), "missing file " + rel)
    for rel, _ in files:
        need(os.path.isfile(os.path.join(root, rel)), "missing file " + rel)


def fill_probability(k, n=64):
    """Probability that each of three equally likely kinds occurs at least k times among n."""
    total = 0
    for a in range(k, n + 1):
        for b in range(k, n - a + 1):
            c = n - a - b
            if c >= k:
                total += math.comb(n, a) * math.comb(n - a, b)
    return total / 3 ** n


def check_blueprints(root, files):
    parsed = {}
    for path, slots, desc in blueprints.all_blueprints():
        with open(os.path.join(root, path), "rb") as fh:
            raw = fh.read()
        need(raw == blueprints.render(slots, desc), path + " differs from what the generator makes")
        lines = raw.decode("ascii").split("\n")
        need(all(len(l) <= 254 for l in lines), path + " has an over-long line")
        need(lines[0].startswith("PartsNum=") and len(lines[0]) > 9, path + " header")
        got = blueprints.parse(raw)
        need(len(got) == len(slots), path + " count")
        for g, s in zip(got, slots):
            need(g is not None and g[:4] == s[:4] and all(abs(g[4 + i] - s[4 + i]) < 1e-6 for i in range(3)),
                 path + " reads back differently")
            need(g[0] in (0, 1, 2), path + " kind")
        parsed[path] = got
    for name, count in blueprints.TITLE_COUNTS.items():
        need(len(parsed["Object/" + name]) == count, name + " must hold %d entries" % count)
    side0, side1 = parsed["Object/TEST_OBJECT04.txt"], parsed["Object/TEST_OBJECT02.txt"]
    kinds = lambda s: sorted(x[0] for x in s)
    need(len(side0) == len(side1) and kinds(side0) == kinds(side1), "the sides' blueprints differ in size or kinds")
    need(sorted(x[5] for x in side0) == sorted(x[5] for x in side1), "the sides' blueprints differ in height")
    for path in ("Object/TEST_OBJECT04.txt", "Object/TEST_OBJECT02.txt", "Object/TEST_OBJECT01.txt"):
        s = parsed[path]
        need(s, path + " is empty")
        ys = sorted(set(x[5] for x in s))
        need(ys[0] == 0.0 and all(y in (0.0, 2.0, 4.0) for y in ys), path + " layers must be at y 0, 2, 4")
        for x in s:
            need(abs(x[4]) <= 4.0 and abs(x[6]) <= 4.0, path + " slot outside the base top")
            need(abs(x[4] - round(x[4])) < 1e-9 and abs(x[6] - round(x[6])) < 1e-9, path + " off the grid")
        for i in range(len(s)):
            for j in range(i + 1, len(s)):
                need(math.dist(s[i][4:], s[j][4:]) >= 2.0 - 1e-6, path + " slots closer than 2.0")
        need([x[5] for x in s] == sorted(x[5] for x in s), path + " lower layers must come first")
        # an upper slot stands over a slot of the layer below, a pyramid tip never carries one
        for x in s:
            if x[5] > 0:
                need(any(y[5] == x[5] - 2.0 and abs(y[4] - x[4]) < 2.0 and abs(y[6] - x[6]) < 2.0 for y in s),
                     path + " upper slot over nothing")
                need(not any(y[5] == x[5] - 2.0 and y[4] == x[4] and y[6] == x[6] and y[0] == 1 for y in s),
                     path + " slot on a pyramid's tip")
        # the computer walks straight at a slot and is stopped 2.5 from a fitted part in its
        # way; it puts the part down from 5.0 away: keep the footprint to 2 x 2 cells
        spread = max(math.dist((a[4], a[6]), (b[4], b[6])) for a in s for b in s)
        need(spread + 2.5 <= 5.5, path + " too wide for the computer to reach every slot")
    # fillability: both sides plus one skill of the larger size
    per_kind = max(kinds(side0).count(k) + kinds(side1).count(k) + kinds(side1).count(k) for k in range(3))
    need(fill_probability(per_kind) > 0.95, "blueprints not fillable with high probability")
    need(len(parsed["Object/TEST_OBJECT01.txt"]) <= 5, "the first skill blueprint should be small")
    # title words on screen: depth z at 50 (words) or 0 (logo) seen from (0, 0, -100)
    place = {"Brickmoor4.txt": (-22, 20, 0), "Start.txt": (10, -10, 50), "Config.txt": (-10, -30, 50),
             "Exit.txt": (-5, -55, 50)}
    rows = {"Start.txt": 404, "Config.txt": 497, "Exit.txt": 590}
    for name, (px, py, pz) in place.items():
        sx, sy = [], []
        for x in parsed["Object/" + name]:
            X, Y, Z = x[4] + px, x[5] + py, x[6] + pz
            sx.append(512 + 665.1 * X / (Z + 100))
            sy.append(384 - 665.1 * Y / (Z + 100))
        need(min(sx) > 20 and max(sx) < 1004 and min(sy) > 20 and max(sy) < 748, name + " off screen")
        if name in rows:
            mid = (min(sy) + max(sy)) / 2
            need(abs(mid - rows[name]) < 12, name + " not on its cursor row (%.0f)" % mid)
            need(min(sx) > 290, name + " under the cursor")
        else:
            need(max(sy) < 330, "logo runs into the menu")


def load_mesh(root, rel):
    with open(os.path.join(root, rel), "rb") as fh:
        x = parse_x(fh.read())
    ms = list(walk(x, "Mesh"))
    need(len(ms) == 1, rel + " must hold one mesh")
    return mesh_data(ms[0])


def check_meshes(root, files):
    import meshes
    for path, group in files:
        if group != "mesh":
            continue
        pos, faces, mats = load_mesh(root, path)
        open_edges, vol = closed_and_volume(pos, faces)
        need(open_edges == 0, path + " is not closed (%d open edges)" % open_edges)
        if path.endswith("doom.x"):
            need(vol < 0, path + " must face inwards")
        else:
            need(vol > 0, path + " must face outwards (clockwise)")
        for m in mats:
            for t in walk(m, "TextureFilename"):
                need(os.path.isfile(os.path.join(os.path.dirname(root), t.strs[0])), path + " names a missing texture " + t.strs[0])
    # parts: exactly -1..1 on every axis, apex of the pyramid at +y
    radii = {}
    for kind, (plain, red) in enumerate((("BOX_YELLOEW_BIG.x", "BOX_RED.x"), ("SIKAKUSUI_GREEN_BIG.x", "SIKAKUSUI_RED.x"),
                                         ("SANKAKUCHU_BLUE_BIG.x", "SANKAKUCHU_RED.x"))):
        pos, faces, _ = load_mesh(root, "Xfile/" + plain)
        for i in range(3):
            need(min(p[i] for p in pos) == -1.0 and max(p[i] for p in pos) == 1.0, plain + " must span -1..1")
        r_mean, r_origin = sphere_radius(pos)
        need(1.5 - 1e-6 <= r_mean <= 1.8, plain + " sphere radius %.3f" % r_mean)
        radii[kind] = r_mean
        rpos, rfaces, _ = load_mesh(root, "Xfile/" + red)
        need(rpos == pos and rfaces == faces, red + " must have the geometry of " + plain)
    pos, _, _ = load_mesh(root, "Xfile/SIKAKUSUI_GREEN_BIG.x")
    need([p for p in pos if p[1] == 1.0] and all(p[0] == 0 and p[2] == 0 for p in pos if p[1] == 1.0), "pyramid apex at +y")
    # characters' collision bodies
    for n in (1, 2, 3):
        pos, _, _ = load_mesh(root, "Xfile/chara%d.x" % n)
        r_mean, r_origin = sphere_radius(pos)
        need(1.6 <= r_mean <= 2.0 and abs(r_mean - r_origin) < 1e-6, "chara%d.x radius %.3f" % (n, r_mean))
        need(r_mean + min(radii.values()) > 2.7, "character and part spheres too small to touch after push-out")
    # bases: top plane at -1.0 covering the slots, nothing above it
    for b in ("Base1p.x", "Base2p.x"):
        pos, faces, _ = load_mesh(root, "Xfile/" + b)
        need(max(p[1] for p in pos) == -1.0, b + " top must be at local y -1")
        for x in range(-5, 6, 2):
            for z in range(-5, 6, 2):
                h = ray_hits(pos, faces, (x, 2.0, z), (0, -1, 0))
                need(h and abs(h[0] - 3.0) < 1e-5, b + " top not hit at %d %d" % (x, z))
    # stages: one surface, hit from below and from above at the same height, flat at the centre
    for s in ("Field2.x", "Field3.x", "Ground2.x", "Field5.x"):
        pos, faces, _ = load_mesh(root, "Xfile/" + s)
        need(len(faces) <= 2100, s + " has too many triangles for the rays")
        need(min(p[0] for p in pos) <= -64 and max(p[0] for p in pos) >= 64, s + " too small")
        for x in range(-49, 50, 7):
            for z in range(-49, 50, 7):
                up = ray_hits(pos, faces, (x + 0.37, -10.0, z + 0.21), (0, 1, 0))
                down = ray_hits(pos, faces, (x + 0.37, 50.0, z + 0.21), (0, -1, 0))
                need(up and down, s + " not hit at %d %d" % (x, z))
                hu, hd = up[0] - 10.0, 50.0 - down[0]
                need(abs(hu - hd) < 1e-4, s + " two surfaces at %d %d" % (x, z))
                need(-2.5 <= hu <= 4.5, s + " height %.2f out of range" % hu)
                if x * x + z * z < 100:
                    need(abs(hu) < 1e-6, s + " not flat at the centre")


def check_models(root, files):
    for path, side, _ in chara.all_models():
        with open(os.path.join(root, path), "rb") as fh:
            x = parse_x(fh.read())
        frames = {f.name: f for f in walk(x, "Frame")}
        need(len(frames) == len(list(walk(x, "Frame"))), path + " frame names must be unique")
        for h in chara.HAND_NAMES[side]:
            need(h in frames, path + " lacks hand frame " + h)
        sets = [k for k in x.kids if k.type == "AnimationSet"]
        need(len(sets) == 10, path + " must hold ten animation sets")
        order = chara.set_order(side)
        tps = [k for k in x.kids if k.type == "AnimTicksPerSecond"]
        ticks = tps[0].nums[0] if tps else 4800.0
        animated = None
        for file_index, s in enumerate(sets):
            number = len(sets) - 1 - file_index  # the last set in the file is set 0
            need(s.name == "Motion%d_%s" % (number, order[number]), path + " set order: " + s.name)
            names = set()
            ends = set()
            for a in s.kids:
                need(len(a.refs) == 1 and a.refs[0] in frames, path + " animation of an unknown frame")
                names.add(a.refs[0])
                for key in a.kids:
                    n = key.nums
                    kt, nk = int(n[0]), int(n[1])
                    times = []
                    p = 2
                    for _ in range(nk):
                        times.append(n[p])
                        p += 2 + int(n[p + 1])
                    need(p == len(n), path + " key data")
                    need(times[0] == 0 and times == sorted(times), path + " key times")
                    ends.add(times[-1])
            need(len(ends) == 1, path + " set %s: keys end at different times" % s.name)
            period = ends.pop() / ticks
            need(abs(period - chara.PERIODS[order[number]]) < 1e-6, path + " period of " + s.name)
            animated = animated or names
            need(names == animated, path + " every set must animate the same frames")
        # bones name frames
        for sw in walk(x, "SkinWeights"):
            need(sw.strs[0] in frames, path + " bone without frame " + sw.strs[0])
        # forward kinematics of the file's own keys: carry poses and feet
        for number, mot in enumerate(order):
            s = sets[len(sets) - 1 - number]
            for t_key in (0,):
                w = pose_from_file(frames, s, t_key, x)
                hands = [xmath.transform((0, 0, 0), w[h]) for h in chara.HAND_NAMES[side]]
                if mot in ("CarryStand", "CarryWalk"):
                    d = math.dist(hands[0], hands[1])
                    mid = [(hands[0][i] + hands[1][i]) / 2 for i in range(3)]
                    need(abs(d - 2.0) < 0.1, path + " %s: hands %.2f apart" % (mot, d))
                    need(3.9 < mid[1] < 4.7 and abs(mid[0]) < 0.05, path + " %s: part not above the head" % mot)
                if mot in ("Stand", "Walk", "CarryStand"):
                    foot = min(xmath.transform((0, -0.1, 0), w["Foot_R"])[1], xmath.transform((0, -0.1, 0), w["Foot_L"])[1])
                    need(abs(foot) < 0.02, path + " %s: feet not on the ground (%.3f)" % (mot, foot))


def sample_keys(keys, tick, rotation):
    """Value of a key track at a time: linear between keys (normalised for rotations)."""
    if tick <= keys[0][0]:
        return keys[0][1]
    for (t0, v0), (t1, v1) in zip(keys, keys[1:]):
        if t0 <= tick <= t1:
            f = (tick - t0) / (t1 - t0) if t1 > t0 else 0.0
            if rotation and sum(a * b for a, b in zip(v0, v1)) < 0:
                v1 = tuple(-v for v in v1)
            v = tuple(a + (b - a) * f for a, b in zip(v0, v1))
            if rotation:
                l = math.sqrt(sum(c * c for c in v))
                v = tuple(c / l for c in v)
            return v
    return keys[-1][1]


def pose_from_file(frames, aset, tick, x):
    """World matrices of every frame at a key time, from the file's frames and keys."""
    local = {}
    for name, f in frames.items():
        ftm = [k for k in f.kids if k.type == "FrameTransformMatrix"][0]
        local[name] = tuple(ftm.nums)
    for a in aset.kids:
        name = a.refs[0]
        S, R, T = (1, 1, 1), (1, 0, 0, 0), (0, 0, 0)
        for key in a.kids:
            n = key.nums
            kt, nk = int(n[0]), int(n[1])
            p = 2
            keys = []
            for _ in range(nk):
                t, cnt = n[p], int(n[p + 1])
                keys.append((t, tuple(n[p + 2:p + 2 + cnt])))
                p += 2 + cnt
            val = sample_keys(keys, tick, kt == 0)
            if kt == 0:
                R = val
            elif kt == 1:
                S = val
            elif kt == 2:
                T = val
        m = xmath.matrix_from_quat(R)
        m = tuple(m[i] * S[i // 4] if i < 12 and i % 4 < 3 else m[i] for i in range(16))
        local[name] = m[:12] + (T[0], T[1], T[2], 1.0)
    world = {}

    def rec(f, parent):
        m = local[f.name] if parent is None else xmath.mul(local[f.name], parent)
        world[f.name] = m
        for k in f.kids:
            if k.type == "Frame":
                rec(k, m)
    for top in x.kids:
        if top.type == "Frame":
            rec(top, None)
    return world


def check_textures(root, files):
    for name, (size, key) in TEXTURE_SIZES.items():
        with open(os.path.join(root, "Texture", name), "rb") as fh:
            w, h, px = read_bmp(fh.read())
        need(w == size and h == size, name + " must be %d x %d" % (size, size))
        if key == 0xFFFFFFFF:
            need(all(px[i:i + 3] != b"\xff\xff\xff" for i in range(0, len(px), 3)), name + " holds the white key")
    with open(os.path.join(root, "Texture", "キャラ_レーダーウィンドウ.bmp"), "rb") as fh:
        w, h, px = read_bmp(fh.read())
    need(bytes(px) == b"\xff\xff\xff", "the 1 x 1 picture must be white")
    with open(os.path.join(root, "Texture", "Base.bmp"), "rb") as fh:
        w, h, px = read_bmp(fh.read())
    for i in range(16):
        need(px[(i * 16 + 15) * 3:(i * 16 + 16) * 3] == b"\0\0\0" and px[(15 * 16 + i) * 3:(15 * 16 + i + 1) * 3] == b"\0\0\0",
             "Base.bmp column 15 and row 15 must be black")
    with open(os.path.join(root, "Texture", "ステータス.bmp"), "rb") as fh:
        w, h, px = read_bmp(fh.read())
    for y in range(0, 120):
        for x in range(0, 255, 5):
            need(px[(y * 512 + x) * 3] > 120, "status window must be light where the gauge is drawn")
    with open(os.path.join(root, "Texture", "Config.bmp"), "rb") as fh:
        w, h, px = read_bmp(fh.read())


def read_wav(data):
    need(data[:4] == b"RIFF" and data[8:12] == b"WAVE", "RIFF/WAVE")
    p = 12
    fmt = pcm = None
    while p + 8 <= len(data):
        cid, size = data[p:p + 4], struct.unpack_from("<I", data, p + 4)[0]
        body = data[p + 8:p + 8 + size]
        if cid == b"fmt ":
            fmt = struct.unpack_from("<HHIIHH", body)
        elif cid == b"data":
            pcm = body
        p += 8 + size + (size & 1)
    need(fmt and pcm is not None, "fmt and data chunks")
    need(fmt[0] == 1 and fmt[5] == 16, "16-bit PCM")
    return fmt, struct.unpack("<%dh" % (len(pcm) // 2), pcm)


def check_sounds(root, files):
    import sounds
    for path, _, kind, _ in sounds.SOUNDS:
        with open(os.path.join(root, path), "rb") as fh:
            fmt, s = read_wav(fh.read())
        dur = len(s) / fmt[2]
        peak = max(abs(v) for v in s)
        need(peak > 3000, path + " is silent")
        if kind == "music":
            steps = sorted(abs(s[i + 1] - s[i]) for i in range(0, len(s) - 1))
            typical = steps[int(len(steps) * 0.999)]
            need(abs(s[0] - s[-1]) <= typical, path + " clicks at the loop point")
            need(abs(dur * 1000 - round(dur * 1000)) < 1 and dur >= 8.0, path + " length")
        else:
            need(dur <= 1.05, path + " too long")
    for path, lim in (("Sound/b_009.wav", 0.4), ("Sound/puni.wav", 0.25)):
        with open(os.path.join(root, path), "rb") as fh:
            fmt, s = read_wav(fh.read())
        need(len(s) / fmt[2] < lim, path + " too long")


CHECKS = [check_present, check_blueprints, check_meshes, check_models, check_textures, check_sounds]


def run_all(root, files, only=None):
    failures = []
    for c in CHECKS:
        if only and c.__name__ not in only:
            continue
        try:
            c(root, files)
        except Fail as e:
            failures.append("%s: %s" % (c.__name__, e))
    return failures
