"""Static meshes: parts, frames, bases, stages, surroundings, sky, signs, the dizzy ducks
and the characters' collision bodies."""
import math
import font
from common import Rng, smooth
from meshbuild import Mesh, Material, add, sub, mul, norm, cross, dot

TEX = "Data/Texture/"

YELLOW = (1.0, 0.82, 0.12, 1.0)
GREEN = (0.22, 0.80, 0.28, 1.0)
BLUE = (0.22, 0.46, 1.0, 1.0)
RED = (0.95, 0.12, 0.10, 1.0)


# ---------------------------------------------------------------- part shapes
def part_faces(kind, s=1.0):
    """Faces of a part shape spanning -s..s; kind 0 box, 1 square pyramid (apex +y),
    2 triangular prism (ridge along x at the top)."""
    if kind == 0:
        from meshbuild import box_faces
        return box_faces((-s, -s, -s), (s, s, s))
    if kind == 1:
        b = [(-s, -s, -s), (s, -s, -s), (s, -s, s), (-s, -s, s)]
        apex = (0.0, s, 0.0)
        return [b] + [[b[i], b[(i + 1) % 4], apex] for i in range(4)]
    # prism
    faces = []
    for x in (-s, s):
        faces.append([(x, -s, -s), (x, -s, s), (x, s, 0.0)])
    faces.append([(-s, -s, -s), (s, -s, -s), (s, s, 0.0), (-s, s, 0.0)])
    faces.append([(-s, -s, s), (s, -s, s), (s, s, 0.0), (-s, s, 0.0)])
    faces.append([(-s, -s, -s), (s, -s, -s), (s, -s, s), (-s, -s, s)])
    return faces


def part_edges(kind, s):
    if kind == 0:
        c = [(x, y, z) for x in (-s, s) for y in (-s, s) for z in (-s, s)]
        return [(a, b) for i, a in enumerate(c) for b in c[i + 1:] if sum(1 for k in range(3) if a[k] != b[k]) == 1]
    if kind == 1:
        b = [(-s, -s, -s), (s, -s, -s), (s, -s, s), (-s, -s, s)]
        apex = (0.0, s, 0.0)
        return [(b[i], b[(i + 1) % 4]) for i in range(4)] + [(p, apex) for p in b]
    e = []
    for x in (-s, s):
        t = [(x, -s, -s), (x, -s, s), (x, s, 0.0)]
        e += [(t[0], t[1]), (t[1], t[2]), (t[2], t[0])]
    e += [((-s, -s, -s), (s, -s, -s)), ((-s, -s, s), (s, -s, s)), ((-s, s, 0.0), (s, s, 0.0))]
    return e


def part_mesh(kind, colour, emissive=(0.0, 0.0, 0.0), name="Part"):
    m = Mesh(name)
    mat = m.material(Material(colour, power=20.0, specular=(0.35, 0.35, 0.35), emissive=emissive,
                              texture=TEX + "tx_brick.bmp"))
    m.convex(part_faces(kind), mat, center=(0.0, 0.0, 0.0), uvscale=0.5, uvoff=0.5)
    return m


def frame_mesh(kind, colour, name="Frame"):
    m = Mesh(name)
    em = (colour[0] * 0.45, colour[1] * 0.45, colour[2] * 0.45)
    mat = m.material(Material(colour, power=10.0, emissive=em))
    for a, b in part_edges(kind, 1.05):
        m.beam(a, b, 0.05, mat)
    return m


# ---------------------------------------------------------------- bases
def base_mesh(colour, name):
    """A flat plate: top at local y -1.0 (12 x 12), bevelled down to -1.5."""
    m = Mesh(name)
    top = m.material(Material(colour, power=12.0, specular=(0.3, 0.3, 0.3),
                              emissive=(colour[0] * 0.15, colour[1] * 0.15, colour[2] * 0.15),
                              texture=TEX + "tx_base.bmp"))
    side = m.material(Material((colour[0] * 0.55, colour[1] * 0.55, colour[2] * 0.55, 1.0), power=6.0))
    t, b = 6.0, 6.4
    ty, by = -1.0, -1.5
    T = [(-t, ty, -t), (t, ty, -t), (t, ty, t), (-t, ty, t)]
    B = [(-b, by, -b), (b, by, -b), (b, by, b), (-b, by, b)]
    m.poly(T, top, outward=(0, 1, 0), uvs=[((p[0] + t) / 12.0, (t - p[2]) / 12.0) for p in T])
    m.poly(B, side, outward=(0, -1, 0))
    for i in range(4):
        j = (i + 1) % 4
        f = [T[i], T[j], B[j], B[i]]
        c = mul(add(add(T[i], T[j]), add(B[i], B[j])), 0.25)
        m.poly(f, side, outward=(c[0], 0.0, c[2]))
    return m


# ---------------------------------------------------------------- height-field solids
def heightfield_solid(m, xs, zs, h, has_cell, top_mat, side_mat, bottom_y, uvscale, fan_bottom):
    """A closed solid: a smooth top surface over the grid cells that exist, straight walls on
    every outer edge and a flat bottom."""
    nx, nz = len(xs), len(zs)

    def cell(i, j):
        return 0 <= i < nx - 1 and 0 <= j < nz - 1 and has_cell(i, j)

    idx = {}

    def top_vertex(i, j):
        if (i, j) not in idx:
            x, z = xs[i], zs[j]
            e = 0.5
            n = norm((-(h(x + e, z) - h(x - e, z)) / (2 * e), 1.0, -(h(x, z + e) - h(x, z - e)) / (2 * e)))
            idx[(i, j)] = m.vertex((x, h(x, z), z), n, (x * uvscale, -z * uvscale))
        return idx[(i, j)]

    for i in range(nx - 1):
        for j in range(nz - 1):
            if not cell(i, j):
                continue
            a, b, c, d = top_vertex(i, j), top_vertex(i + 1, j), top_vertex(i + 1, j + 1), top_vertex(i, j + 1)
            mat = top_mat(i, j)
            m.tri(a, b, c, mat, outward=(0, 1, 0))
            m.tri(a, c, d, mat, outward=(0, 1, 0))
    # walls on the outer edges of the cell set
    edges = []
    for i in range(nx - 1):
        for j in range(nz - 1):
            if not cell(i, j):
                continue
            for (di, dj, p, q) in ((-1, 0, (i, j), (i, j + 1)), (1, 0, (i + 1, j), (i + 1, j + 1)),
                                   (0, -1, (i, j), (i + 1, j)), (0, 1, (i, j + 1), (i + 1, j + 1))):
                if not cell(i + di, j + dj):
                    edges.append((p, q, (di, 0.0, dj)))
    for p, q, out in edges:
        pa = (xs[p[0]], h(xs[p[0]], zs[p[1]]), zs[p[1]])
        pb = (xs[q[0]], h(xs[q[0]], zs[q[1]]), zs[q[1]])
        ba = (pa[0], bottom_y, pa[2])
        bb = (pb[0], bottom_y, pb[2])
        along = abs(pa[0] - pb[0]) + abs(pa[2] - pb[2])
        u0 = (pa[0] + pa[2]) * uvscale
        u1 = u0 + along * uvscale * (1 if (pb[0] + pb[2]) > (pa[0] + pa[2]) else -1)
        m.poly([pa, pb, bb, ba], side_mat, outward=out,
               uvs=[(u0, -pa[1] * uvscale), (u1, -pb[1] * uvscale), (u1, -bottom_y * uvscale), (u0, -bottom_y * uvscale)])
    if fan_bottom:
        c = m.vertex((0.0, bottom_y, 0.0), (0.0, -1.0, 0.0), (0.0, 0.0))
        for p, q, out in edges:
            a = m.vertex((xs[p[0]], bottom_y, zs[p[1]]), (0.0, -1.0, 0.0), (0.0, 0.0))
            b = m.vertex((xs[q[0]], bottom_y, zs[q[1]]), (0.0, -1.0, 0.0), (0.0, 0.0))
            m.tri(c, a, b, side_mat, outward=(0, -1, 0))
    else:
        for i in range(nx - 1):
            for j in range(nz - 1):
                if cell(i, j):
                    m.poly([(xs[i], bottom_y, zs[j]), (xs[i + 1], bottom_y, zs[j]), (xs[i + 1], bottom_y, zs[j + 1]),
                            (xs[i], bottom_y, zs[j + 1])], side_mat, outward=(0, -1, 0))


STAGE_EXTENT = 64.0
STAGE_CELLS = 16
STAGE_BOTTOM = -16.0


def _bump(x, z, cx, cz, r, a):
    d2 = ((x - cx) ** 2 + (z - cz) ** 2) / (r * r)
    return a * (1.0 - d2) ** 2 if d2 < 1.0 else 0.0


STAGES = {
    # name: texture, bumps (x, z, radius, height), ripple amplitude, tint
    "Field2.x": ("tx_grass.bmp", [(-30, 25, 18, 3.0), (32, -28, 20, 2.5), (30, 30, 14, -1.5), (-28, -30, 16, 2.0)], 0.0,
                 (0.85, 1.0, 0.8)),
    "Field3.x": ("tx_meadow.bmp", [(-34, -34, 22, 4.0), (34, 34, 22, 4.0), (36, -30, 16, 2.0), (-30, 36, 16, -1.8)], 0.0,
                 (1.0, 1.0, 1.0)),
    "Ground2.x": ("tx_sand.bmp", [(0, 38, 24, 2.5), (-38, 0, 20, 2.0), (36, -6, 16, 1.5)], 0.5, (1.0, 0.97, 0.9)),
    "Field5.x": ("tx_snow.bmp", [(28, 28, 20, 3.5), (-30, -24, 18, -1.8), (-26, 30, 14, 2.5), (30, -32, 15, 2.0)], 0.0,
                 (0.95, 0.97, 1.0)),
}


def stage_height(name):
    _, bumps, ripple, _ = STAGES[name]

    def h(x, z):
        r = math.sqrt(x * x + z * z)
        inner = smooth((r - 12.0) / 10.0)
        e = max(abs(x), abs(z))
        outer = smooth((58.0 - e) / 8.0)
        v = sum(_bump(x, z, *b) for b in bumps)
        if ripple:
            v += ripple * math.sin(x * 0.35 + z * 0.12) * math.sin(z * 0.21 - x * 0.05)
        return round(v * inner * outer, 6)
    return h


def stage_mesh(name):
    tex, bumps, ripple, tint = STAGES[name]
    h = stage_height(name)
    m = Mesh("Stage")
    ground = m.material(Material(tint + (1.0,), power=4.0, specular=(0.05, 0.05, 0.05), texture=TEX + tex))
    border = m.material(Material((tint[0] * 0.55, tint[1] * 0.5, tint[2] * 0.45, 1.0), power=4.0,
                                 specular=(0.05, 0.05, 0.05), texture=TEX + tex))
    side = m.material(Material((0.62, 0.48, 0.34, 1.0), power=4.0, specular=(0.0, 0.0, 0.0), texture=TEX + "tx_rock.bmp"))
    step = 2 * STAGE_EXTENT / STAGE_CELLS
    xs = [-STAGE_EXTENT + step * i for i in range(STAGE_CELLS + 1)]

    def top_mat(i, j):
        # the ring of cells just outside the playing field (48..56) is darker
        cx, cz = (xs[i] + xs[i + 1]) / 2, (xs[j] + xs[j + 1]) / 2
        e = max(abs(cx), abs(cz))
        return border if 48.0 < e < 56.0 else ground
    heightfield_solid(m, xs, xs, h, lambda i, j: True, top_mat, side, STAGE_BOTTOM, 1.0 / 8.0, True)
    return m


def around_height(x, z):
    e = max(abs(x), abs(z))
    rise = smooth((e - 80.0) / 260.0)
    hills = (math.sin(x * 0.021) * math.cos(z * 0.017) + 0.6 * math.sin(x * 0.047 + 1.3) * math.sin(z * 0.039 + 0.4))
    return round(-0.05 + rise * (18.0 + 14.0 * hills), 6)


def around_mesh():
    m = Mesh("Around")
    grass = m.material(Material((0.75, 0.9, 0.7, 1.0), power=4.0, specular=(0.0, 0.0, 0.0), texture=TEX + "tx_around.bmp"))
    earth = m.material(Material((0.5, 0.4, 0.3, 1.0), power=4.0, specular=(0.0, 0.0, 0.0)))
    coords = [-448.0, -384.0, -320.0, -256.0, -200.0, -150.0, -110.0, -84.0, -72.0, -62.0,
              62.0, 72.0, 84.0, 110.0, 150.0, 200.0, 256.0, 320.0, 384.0, 448.0]
    hole = coords.index(-62.0)

    def has(i, j):
        return not (i == hole and j == hole)
    heightfield_solid(m, coords, coords, around_height, has, lambda i, j: grass, earth, -24.0, 1.0 / 16.0, False)
    # trees and rocks around the field, outside the range any part or character reaches
    bark = m.material(Material((0.45, 0.3, 0.18, 1.0), power=4.0, specular=(0.0, 0.0, 0.0)))
    leaves = [m.material(Material(c, power=6.0, specular=(0.05, 0.05, 0.05))) for c in
              ((0.16, 0.55, 0.2, 1.0), (0.25, 0.65, 0.18, 1.0), (0.12, 0.45, 0.25, 1.0))]
    stone = m.material(Material((0.62, 0.62, 0.66, 1.0), power=8.0, specular=(0.1, 0.1, 0.1), texture=TEX + "tx_rock.bmp"))
    rng = Rng(77)
    placed = 0
    while placed < 70:
        x = rng.uniform(-330.0, 330.0)
        z = rng.uniform(-330.0, 330.0)
        if max(abs(x), abs(z)) < 70.0:
            continue
        y = around_height(x, z)
        s = rng.uniform(0.8, 1.6)
        if rng.next() % 4:
            m.box((x - 0.5 * s, y - 1.0, z - 0.5 * s), (x + 0.5 * s, y + 3.0 * s, z + 0.5 * s), bark)
            lm = leaves[rng.next() % 3]
            for k, (w, y0, y1) in enumerate(((3.2, 2.2, 6.5), (2.4, 5.0, 8.8), (1.6, 7.4, 10.6))):
                w *= s
                base = [(x - w, y + y0 * s, z - w), (x + w, y + y0 * s, z - w), (x + w, y + y0 * s, z + w), (x - w, y + y0 * s, z + w)]
                apex = (x, y + y1 * s, z)
                m.convex([base] + [[base[i], base[(i + 1) % 4], apex] for i in range(4)], lm)
        else:
            # a rock: a box turned about y, leaning, half sunk into the ground
            a = rng.uniform(0.0, 6.28)
            ca, sa = math.cos(a), math.sin(a)
            w, hgt, d = 2.5 * s, 0.9 * s, 1.8 * s

            def rock(p, x=x, y=y, z=z, ca=ca, sa=sa, w=w, hgt=hgt, d=d):
                px, py, pz = p[0] * w, (p[1] + 0.2) * hgt, p[2] * d
                px += 0.3 * py
                return (x + px * ca - pz * sa, y + py, z + px * sa + pz * ca)
            m.convex([[rock(p) for p in f] for f in part_faces(0)], stone)
        placed += 1
    return m


def sky_mesh():
    """A dome seen from inside, radius 450, reaching a little below the horizon, closed
    underneath."""
    m = Mesh("Sky")
    mat = m.material(Material((0.0, 0.0, 0.0, 1.0), power=1.0, specular=(0.0, 0.0, 0.0), emissive=(1.0, 1.0, 1.0),
                              texture=TEX + "tx_sky.bmp"))
    R = 450.0
    lats = [-8.0, 0.0, 8.0, 18.0, 30.0, 44.0, 60.0, 76.0]
    nlon = 24
    rings = []
    for la in lats:
        r = R * math.cos(math.radians(la))
        y = R * math.sin(math.radians(la))
        rings.append([(r * math.sin(2 * math.pi * k / nlon), y, r * math.cos(2 * math.pi * k / nlon)) for k in range(nlon)])
    top = (0.0, R, 0.0)

    def uv(p, k):
        el = math.degrees(math.asin(max(-1.0, min(1.0, p[1] / R))))
        return (k * 4.0 / nlon, min(0.98, max(0.02, 1.0 - (el + 8.0) / 98.0)))
    for a in range(len(lats) - 1):
        for k in range(nlon):
            k2 = k + 1
            p = [rings[a][k], rings[a][k2 % nlon], rings[a + 1][k2 % nlon], rings[a + 1][k]]
            c = mul(add(add(p[0], p[1]), add(p[2], p[3])), 0.25)
            m.poly(p, mat, outward=mul(c, -1.0), uvs=[uv(p[0], k), uv(p[1], k2), uv(p[2], k2), uv(p[3], k)],
                   normal=None)
    for k in range(nlon):
        k2 = k + 1
        p = [rings[-1][k], rings[-1][k2 % nlon], top]
        c = mul(add(add(p[0], p[1]), p[2]), 1.0 / 3)
        m.poly(p, mat, outward=mul(c, -1.0), uvs=[uv(p[0], k), uv(p[1], k2), (k * 4.0 / nlon, 0.02)])
    # the floor of the dome, below the surroundings, facing up into the dome
    bottom = rings[0]
    cb = (0.0, bottom[0][1], 0.0)
    for k in range(nlon):
        m.poly([bottom[k], bottom[(k + 1) % nlon], cb], mat, outward=(0.0, 1.0, 0.0),
               uvs=[(0.5, 0.98), (0.5, 0.98), (0.5, 0.98)])
    return m


# ---------------------------------------------------------------- signs
def sign_mesh(text, board, letters, name):
    """Letters standing out of a board, readable from local -z; local x -0.75..0.75, y 0..0.45
    (the game scales it by 5 and hangs it 5 above the base, where the result camera still sees
    all of it)."""
    m = Mesh(name)
    bm = m.material(Material(board, power=8.0, emissive=(board[0] * 0.7, board[1] * 0.7, board[2] * 0.7)))
    lm = m.material(Material(letters, power=30.0, specular=(0.6, 0.6, 0.6),
                             emissive=(letters[0] * 0.85, letters[1] * 0.85, letters[2] * 0.85)))
    m.box((-0.75, 0.0, 0.0), (0.75, 0.45, 0.05), bm)
    pts, w, hgt = font.text_pixels7(text)
    px = 0.055
    x0 = -w * px / 2.0
    y0 = 0.225 + hgt * px / 2.0
    rows = {}
    for c, r in pts:
        rows.setdefault(r, []).append(c)
    for r, cols in sorted(rows.items()):
        cols.sort()
        start = prev = cols[0]
        for c in cols[1:] + [None]:
            if c is not None and c == prev + 1:
                prev = c
                continue
            m.box((x0 + start * px, y0 - (r + 1) * px, -0.05), (x0 + (prev + 1) * px, y0 - r * px, 0.0), lm)
            if c is not None:
                start = prev = c
    return m


# ---------------------------------------------------------------- stun indicator
def duck_mesh():
    """Three toy ducks circling on a ring of radius 1.0; bottom at local y 0."""
    m = Mesh("Ducks")
    body = m.material(Material((1.0, 0.88, 0.1, 1.0), power=20.0, specular=(0.4, 0.4, 0.4), emissive=(0.3, 0.25, 0.0)))
    beak = m.material(Material((1.0, 0.45, 0.05, 1.0), power=10.0, emissive=(0.3, 0.1, 0.0)))
    eye = m.material(Material((0.05, 0.05, 0.05, 1.0), power=10.0))
    for k in range(3):
        a = 2.0 * math.pi * k / 3.0
        ca, sa = math.cos(a), math.sin(a)

        def place(p, ca=ca, sa=sa):
            # local duck space: +z is where the duck looks (along the ring), x outward
            x, y, z = p
            x += 1.0
            return (x * ca + z * sa, y, -x * sa + z * ca)
        m.transformed_box((-0.16, 0.0, -0.26), (0.16, 0.28, 0.2), body, place)
        m.transformed_box((-0.06, 0.18, -0.32), (0.06, 0.3, -0.2), body, place)
        m.transformed_box((-0.12, 0.28, 0.04), (0.12, 0.52, 0.28), body, place)
        m.transformed_box((-0.06, 0.34, 0.28), (0.06, 0.42, 0.4), beak, place)
        for ex in (-0.125, 0.085):
            m.transformed_box((ex, 0.42, 0.16), (ex + 0.04, 0.47, 0.22), eye, place)
    return m


def body_mesh():
    """Collision body of a character: a block centred on its own origin (radius 1.82)."""
    m = Mesh("Body")
    mat = m.material(Material((0.5, 0.5, 0.5, 1.0)))
    m.box((-0.7, -1.6, -0.5), (0.7, 1.6, 0.5), mat)
    return m


def all_static():
    """(path below Data, mesh, description)"""
    out = []
    out.append(("Xfile/BOX_YELLOEW_BIG.x", part_mesh(0, YELLOW), "yellow box part"))
    out.append(("Xfile/SIKAKUSUI_GREEN_BIG.x", part_mesh(1, GREEN), "green square pyramid part"))
    out.append(("Xfile/SANKAKUCHU_BLUE_BIG.x", part_mesh(2, BLUE), "blue triangular prism part"))
    out.append(("Xfile/BOX_RED.x", part_mesh(0, RED, emissive=(0.35, 0.0, 0.0)), "red rare box"))
    out.append(("Xfile/SIKAKUSUI_RED.x", part_mesh(1, RED, emissive=(0.35, 0.0, 0.0)), "red rare pyramid"))
    out.append(("Xfile/SANKAKUCHU_RED.x", part_mesh(2, RED, emissive=(0.35, 0.0, 0.0)), "red rare prism"))
    out.append(("Xfile/BOX_YELLOW_FRAME_BIG.x", frame_mesh(0, YELLOW), "box slot frame"))
    out.append(("Xfile/SIKAKUSUI_GREEN_FRAME_BIG.x", frame_mesh(1, GREEN), "pyramid slot frame"))
    out.append(("Xfile/SANKAKUCHU_FRAME_BLUE_BIG.x", frame_mesh(2, BLUE), "prism slot frame"))
    out.append(("Xfile/Base1p.x", base_mesh((0.3, 0.5, 1.0, 1.0), "Base1"), "side 0 base plate (blue)"))
    out.append(("Xfile/Base2p.x", base_mesh((1.0, 0.35, 0.3, 1.0), "Base2"), "side 1 base plate (red)"))
    for name in ("Field2.x", "Field3.x", "Ground2.x", "Field5.x"):
        out.append(("Xfile/" + name, stage_mesh(name), "stage " + STAGES[name][0][3:-4]))
    out.append(("Xfile/GroundAround.x", around_mesh(), "land around the field with trees and rocks"))
    out.append(("Xfile/doom.x", sky_mesh(), "sky dome"))
    out.append(("Xfile/Win.x", sign_mesh("WIN", (0.15, 0.25, 0.75, 1.0), (1.0, 0.85, 0.2, 1.0), "Win"), "result sign WIN"))
    out.append(("Xfile/Lose.x", sign_mesh("LOSE", (0.25, 0.2, 0.3, 1.0), (0.7, 0.72, 0.8, 1.0), "Lose"), "result sign LOSE"))
    out.append(("Xfile/Ahiru.x", duck_mesh(), "ring of ducks over a dizzy character"))
    for n in (1, 2, 3):
        out.append(("Xfile/chara%d.x" % n, body_mesh(), "collision body of a character"))
    return out
