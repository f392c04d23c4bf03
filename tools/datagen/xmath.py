"""Matrix helpers with the conventions of the game's math library: row vectors,
left-handed, 4 x 4 row-major, a point is transformed as p * M."""
import math


def identity():
    return (1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0)


def mul(a, b):
    a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15 = a
    b0, b1, b2, b3, b4, b5, b6, b7, b8, b9, b10, b11, b12, b13, b14, b15 = b
    return (a0 * b0 + a1 * b4 + a2 * b8 + a3 * b12, a0 * b1 + a1 * b5 + a2 * b9 + a3 * b13,
            a0 * b2 + a1 * b6 + a2 * b10 + a3 * b14, a0 * b3 + a1 * b7 + a2 * b11 + a3 * b15,
            a4 * b0 + a5 * b4 + a6 * b8 + a7 * b12, a4 * b1 + a5 * b5 + a6 * b9 + a7 * b13,
            a4 * b2 + a5 * b6 + a6 * b10 + a7 * b14, a4 * b3 + a5 * b7 + a6 * b11 + a7 * b15,
            a8 * b0 + a9 * b4 + a10 * b8 + a11 * b12, a8 * b1 + a9 * b5 + a10 * b9 + a11 * b13,
            a8 * b2 + a9 * b6 + a10 * b10 + a11 * b14, a8 * b3 + a9 * b7 + a10 * b11 + a11 * b15,
            a12 * b0 + a13 * b4 + a14 * b8 + a15 * b12, a12 * b1 + a13 * b5 + a14 * b9 + a15 * b13,
            a12 * b2 + a13 * b6 + a14 * b10 + a15 * b14, a12 * b3 + a13 * b7 + a14 * b11 + a15 * b15)


def translation(x, y, z):
    return (1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, x, y, z, 1.0)


def rot_x(a):
    c, s = math.cos(a), math.sin(a)
    return (1.0, 0.0, 0.0, 0.0, 0.0, c, s, 0.0, 0.0, -s, c, 0.0, 0.0, 0.0, 0.0, 1.0)


def rot_y(a):
    c, s = math.cos(a), math.sin(a)
    return (c, 0.0, -s, 0.0, 0.0, 1.0, 0.0, 0.0, s, 0.0, c, 0.0, 0.0, 0.0, 0.0, 1.0)


def rot_z(a):
    c, s = math.cos(a), math.sin(a)
    return (c, s, 0.0, 0.0, -s, c, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0)


def yaw_pitch_roll_deg(rx, ry, rz):
    """Roll about z, then pitch about x, then yaw about y (degrees)."""
    d = math.pi / 180.0
    return mul(mul(rot_z(rz * d), rot_x(rx * d)), rot_y(ry * d))


def transform(p, m):
    x, y, z = p
    return (x * m[0] + y * m[4] + z * m[8] + m[12],
            x * m[1] + y * m[5] + z * m[9] + m[13],
            x * m[2] + y * m[6] + z * m[10] + m[14])


def rotate_vec(p, m):
    x, y, z = p
    return (x * m[0] + y * m[4] + z * m[8], x * m[1] + y * m[5] + z * m[9], x * m[2] + y * m[6] + z * m[10])


def inverse_rigid(m):
    """Inverse of rotation times translation."""
    r = (m[0], m[4], m[8], 0.0, m[1], m[5], m[9], 0.0, m[2], m[6], m[10], 0.0, 0.0, 0.0, 0.0, 1.0)
    t = rotate_vec((-m[12], -m[13], -m[14]), r)
    return r[:12] + (t[0], t[1], t[2], 1.0)


def quat_from_matrix(m):
    """(w, x, y, z) of the unit quaternion whose rotation matrix (as the library builds it from
    a quaternion) is the rotation part of m."""
    m11, m12, m13 = m[0], m[1], m[2]
    m21, m22, m23 = m[4], m[5], m[6]
    m31, m32, m33 = m[8], m[9], m[10]
    tr = m11 + m22 + m33
    if tr > 0:
        s = math.sqrt(tr + 1.0) * 2
        w, x, y, z = 0.25 * s, (m23 - m32) / s, (m31 - m13) / s, (m12 - m21) / s
    elif m11 > m22 and m11 > m33:
        s = math.sqrt(1.0 + m11 - m22 - m33) * 2
        w, x, y, z = (m23 - m32) / s, 0.25 * s, (m12 + m21) / s, (m31 + m13) / s
    elif m22 > m33:
        s = math.sqrt(1.0 + m22 - m11 - m33) * 2
        w, x, y, z = (m31 - m13) / s, (m12 + m21) / s, 0.25 * s, (m23 + m32) / s
    else:
        s = math.sqrt(1.0 + m33 - m11 - m22) * 2
        w, x, y, z = (m12 - m21) / s, (m31 + m13) / s, (m23 + m32) / s, 0.25 * s
    if w < 0:
        w, x, y, z = -w, -x, -y, -z
    return (w, x, y, z)


def matrix_from_quat(q):
    """The library's rotation matrix of a quaternion (w, x, y, z)."""
    w, x, y, z = q
    return (1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w), 0.0,
            2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w), 0.0,
            2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y), 0.0,
            0.0, 0.0, 0.0, 1.0)
