"""A small mesh builder and the text .x writer.

Triangles are stored so that cross(b - a, c - a) points out of the solid: that is
clockwise as seen from outside in left-handed space, the front face Direct3D keeps."""
import math
from common import f6


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def mul(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def norm(a):
    l = math.sqrt(dot(a, a))
    return (a[0] / l, a[1] / l, a[2] / l) if l > 1e-12 else (0.0, 1.0, 0.0)


class Material:
    def __init__(self, diffuse, power=8.0, specular=(0.2, 0.2, 0.2), emissive=(0.0, 0.0, 0.0), texture=None):
        self.diffuse = diffuse if len(diffuse) == 4 else tuple(diffuse) + (1.0,)
        self.power = power
        self.specular = specular
        self.emissive = emissive
        self.texture = texture


class Mesh:
    def __init__(self, name):
        self.name = name
        self.pos, self.nrm, self.uv = [], [], []
        self.tris, self.mat = [], []
        self.materials = []

    def material(self, m):
        self.materials.append(m)
        return len(self.materials) - 1

    def vertex(self, p, n, uv):
        self.pos.append(tuple(p))
        self.nrm.append(tuple(n))
        self.uv.append(tuple(uv))
        return len(self.pos) - 1

    def poly(self, pts, mat, outward=None, uvs=None, uvscale=0.5, normal=None, uvoff=0.0):
        """A flat convex polygon with its own vertices. When `outward` is given the order is
        turned so the face looks that way."""
        pts = [tuple(p) for p in pts]
        n = (0.0, 0.0, 0.0)
        for i in range(1, len(pts) - 1):
            n = add(n, cross(sub(pts[i], pts[0]), sub(pts[i + 1], pts[0])))
        if outward is not None and dot(n, outward) < 0:
            pts = pts[::-1]
            if uvs:
                uvs = uvs[::-1]
            n = mul(n, -1.0)
        n = norm(n) if normal is None else normal
        if uvs is None:
            # planar mapping along the dominant axis of the normal
            ax = max(range(3), key=lambda i: abs(n[i]))
            u_i, v_i = {0: (2, 1), 1: (0, 2), 2: (0, 1)}[ax]
            uvs = [(p[u_i] * uvscale + uvoff, -p[v_i] * uvscale + uvoff) for p in pts]
        idx = [self.vertex(p, n, uv) for p, uv in zip(pts, uvs)]
        for i in range(1, len(idx) - 1):
            self.tris.append((idx[0], idx[i], idx[i + 1]))
            self.mat.append(mat)

    def tri(self, a, b, c, mat, outward=None):
        """A triangle of existing vertices, turned to face `outward` when given."""
        if outward is not None:
            pa, pb, pc = self.pos[a], self.pos[b], self.pos[c]
            if dot(cross(sub(pb, pa), sub(pc, pa)), outward) < 0:
                b, c = c, b
        self.tris.append((a, b, c))
        self.mat.append(mat)

    def convex(self, faces, mat, center=None, uvscale=0.5, uvoff=0.0):
        """A convex solid given as a list of polygons (any order of points)."""
        allp = [p for f in faces for p in f]
        if center is None:
            center = mul(tuple(sum(p[i] for p in allp) for i in range(3)), 1.0 / len(allp))
        for f in faces:
            fc = mul(tuple(sum(p[i] for p in f) for i in range(3)), 1.0 / len(f))
            self.poly(f, mat, outward=sub(fc, center), uvscale=uvscale, uvoff=uvoff)

    def box(self, lo, hi, mat, uvscale=0.5, uvoff=0.0):
        x0, y0, z0 = lo
        x1, y1, z1 = hi
        self.convex(box_faces(lo, hi), mat, center=((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2),
                    uvscale=uvscale, uvoff=uvoff)

    def transformed_box(self, lo, hi, mat, fn):
        """A box whose corners are mapped through fn (an affine map keeps it convex)."""
        faces = [[fn(p) for p in f] for f in box_faces(lo, hi)]
        self.convex(faces, mat)

    def beam(self, a, b, half, mat):
        """A square beam of half-thickness `half` from a to b (ends extended by half)."""
        d = norm(sub(b, a))
        up = (0.0, 1.0, 0.0) if abs(d[1]) < 0.9 else (1.0, 0.0, 0.0)
        s = norm(cross(d, up))
        t = norm(cross(s, d))
        a2 = sub(a, mul(d, half))
        b2 = add(b, mul(d, half))
        corners = []
        for p in (a2, b2):
            corners.append([add(add(p, mul(s, sx * half)), mul(t, ty * half)) for sx, ty in ((-1, -1), (1, -1), (1, 1), (-1, 1))])
        ca, cb = corners
        faces = [ca, cb] + [[ca[i], ca[(i + 1) % 4], cb[(i + 1) % 4], cb[i]] for i in range(4)]
        self.convex(faces, mat)

    def append(self, other, fn=None):
        """Copies another mesh's geometry (materials matched by object identity)."""
        base = len(self.pos)
        mmap = {}
        for i, m in enumerate(other.materials):
            if m in self.materials:
                mmap[i] = self.materials.index(m)
            else:
                mmap[i] = self.material(m)
        for p, n, uv in zip(other.pos, other.nrm, other.uv):
            self.vertex(fn(p) if fn else p, n, uv)
        for t, m in zip(other.tris, other.mat):
            self.tris.append((t[0] + base, t[1] + base, t[2] + base))
            self.mat.append(mmap[m])


def box_faces(lo, hi):
    x0, y0, z0 = lo
    x1, y1, z1 = hi
    return [
        [(x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1)],
        [(x0, y1, z0), (x1, y1, z0), (x1, y1, z1), (x0, y1, z1)],
        [(x0, y0, z0), (x1, y0, z0), (x1, y1, z0), (x0, y1, z0)],
        [(x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)],
        [(x0, y0, z0), (x0, y1, z0), (x0, y1, z1), (x0, y0, z1)],
        [(x1, y0, z0), (x1, y1, z0), (x1, y1, z1), (x1, y0, z1)],
    ]


HEADER = "xof 0303txt 0032\n"


def _vecs(vals, fmt):
    return ",\n".join("  " + fmt(v) for v in vals) + ";\n"


def mesh_body(m, indent="", extra=""):
    """The Mesh object of a mesh in text form (without the closing brace's newline)."""
    o = []
    o.append("%sMesh %s {\n" % (indent, m.name))
    o.append(" %d;\n" % len(m.pos))
    o.append(_vecs(m.pos, lambda p: "%s;%s;%s;" % (f6(p[0]), f6(p[1]), f6(p[2]))))
    o.append(" %d;\n" % len(m.tris))
    o.append(_vecs(m.tris, lambda t: "3;%d,%d,%d;" % t))
    o.append(" MeshNormals {\n  %d;\n" % len(m.nrm))
    o.append(_vecs(m.nrm, lambda p: "%s;%s;%s;" % (f6(p[0]), f6(p[1]), f6(p[2]))))
    o.append("  %d;\n" % len(m.tris))
    o.append(_vecs(m.tris, lambda t: "3;%d,%d,%d;" % t))
    o.append(" }\n")
    o.append(" MeshTextureCoords {\n  %d;\n" % len(m.uv))
    o.append(_vecs(m.uv, lambda p: "%s;%s;" % (f6(p[0]), f6(p[1]))))
    o.append(" }\n")
    o.append(" MeshMaterialList {\n  %d;\n  %d;\n" % (len(m.materials), len(m.tris)))
    o.append(",\n".join("  %d" % i for i in m.mat) + ";\n")
    for mt in m.materials:
        d = mt.diffuse
        o.append("  Material {\n   %s;%s;%s;%s;;\n   %s;\n   %s;%s;%s;;\n   %s;%s;%s;;\n" % (
            f6(d[0]), f6(d[1]), f6(d[2]), f6(d[3]), f6(mt.power),
            f6(mt.specular[0]), f6(mt.specular[1]), f6(mt.specular[2]),
            f6(mt.emissive[0]), f6(mt.emissive[1]), f6(mt.emissive[2])))
        if mt.texture:
            o.append('   TextureFilename {\n    "%s";\n   }\n' % mt.texture)
        o.append("  }\n")
    o.append(" }\n")
    o.append(extra)
    o.append("}\n")
    return "".join(o)


def write_static(m):
    return (HEADER + "\n" + mesh_body(m)).encode("utf-8")
