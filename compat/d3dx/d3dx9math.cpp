// D3DX math in single precision: row vectors (a point is (x, y, z, 1) times the matrix), left-handed.
#include "compat/d3dx/d3dx9math.h"

#include <cmath>

// ---- Matrix and colour members ----
D3DXMATRIX::D3DXMATRIX(float f11, float f12, float f13, float f14, float f21, float f22, float f23, float f24,
                       float f31, float f32, float f33, float f34, float f41, float f42, float f43, float f44) {
    // The fields are row-major, with _rc meaning row r and column c. With row vectors the fourth
    // row (_41, _42, _43) carries the translation, which is what D3DXMatrixTranslation fills in.
    _11 = f11; _12 = f12; _13 = f13; _14 = f14;
    _21 = f21; _22 = f22; _23 = f23; _24 = f24;
    _31 = f31; _32 = f32; _33 = f33; _34 = f34;
    _41 = f41; _42 = f42; _43 = f43; _44 = f44;
}

// Computes this = this * mat, so for row vectors mat's transform applies after this one's. Passing
// this as both output and input is fine because D3DXMatrixMultiply builds the product in a
// temporary first.
D3DXMATRIX& D3DXMATRIX::operator*=(const D3DXMATRIX& mat) {
    D3DXMatrixMultiply(this, this, &mat);
    return *this;
}

D3DXMATRIX& D3DXMATRIX::operator+=(const D3DXMATRIX& mat) {
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) m[i][j] += mat.m[i][j];
    return *this;
}

// a * b applies a first and then b. For example, scaling * translation scales a point and then
// moves it.
D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& mat) const {
    D3DXMATRIX out;
    D3DXMatrixMultiply(&out, this, &mat);
    return out;
}

D3DXMATRIX D3DXMATRIX::operator+(const D3DXMATRIX& mat) const {
    D3DXMATRIX out(*this);
    out += mat;
    return out;
}

D3DXMATRIX D3DXMATRIX::operator-(const D3DXMATRIX& mat) const {
    D3DXMATRIX out(*this);
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) out.m[i][j] -= mat.m[i][j];
    return out;
}

// All 16 entries are scaled, including the fourth column and row, so the w a point gets from this
// matrix is scaled as well.
D3DXMATRIX D3DXMATRIX::operator*(float f) const {
    D3DXMATRIX out(*this);
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) out.m[i][j] *= f;
    return out;
}

// Entries are compared exactly as floats. Two products that differ only by rounding compare
// unequal, and any NaN entry makes the matrix unequal even to itself.
bool D3DXMATRIX::operator==(const D3DXMATRIX& mat) const {
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            if (m[i][j] != mat.m[i][j]) return false;
    return true;
}

// Takes A from bits 31-24, R from 23-16, G from 15-8 and B from 7-0, and scales each to 0..1. For
// example, 0x80FF0000 gives a about 0.502, r = 1 and g = b = 0.
D3DXCOLOR::D3DXCOLOR(D3DCOLOR argb) {
    const float f = 1.0f / 255.0f;
    r = f * (float)((argb >> 16) & 0xff);
    g = f * (float)((argb >> 8) & 0xff);
    b = f * (float)(argb & 0xff);
    a = f * (float)((argb >> 24) & 0xff);
}

// Clamps to 0..1 and then rounds to the nearest byte. For example, 0.5 becomes 127.5 + 0.5 = 128.
static DWORD ColorByte(float c) {
    if (c >= 1.0f) return 0xff;
    if (c <= 0.0f) return 0;
    return (DWORD)(c * 255.0f + 0.5f);
}

// Repacks in ARGB order, the reverse of the constructor up to rounding. Because ColorByte clamps,
// components above 1 or below 0 saturate instead of spilling into the neighbouring byte.
D3DXCOLOR::operator D3DCOLOR() const {
    return (ColorByte(a) << 24) | (ColorByte(r) << 16) | (ColorByte(g) << 8) | ColorByte(b);
}

// ---- Vectors ----
float D3DXVec3LengthSq(const D3DXVECTOR3* v) { return v->x * v->x + v->y * v->y + v->z * v->z; }

float D3DXVec3Length(const D3DXVECTOR3* v) { return sqrtf(D3DXVec3LengthSq(v)); }

float D3DXVec3Dot(const D3DXVECTOR3* a, const D3DXVECTOR3* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }

// The result is built in r before it is written, so out may be the same object as a or b. For
// example, (1,0,0) x (0,1,0) gives (0,0,1).
D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
    D3DXVECTOR3 r(a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x);
    *out = r;
    return out;
}

D3DXVECTOR3* D3DXVec3Add(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
    *out = D3DXVECTOR3(a->x + b->x, a->y + b->y, a->z + b->z);
    return out;
}

D3DXVECTOR3* D3DXVec3Subtract(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
    *out = D3DXVECTOR3(a->x - b->x, a->y - b->y, a->z - b->z);
    return out;
}

D3DXVECTOR3* D3DXVec3Scale(D3DXVECTOR3* out, const D3DXVECTOR3* v, float s) {
    *out = D3DXVECTOR3(v->x * s, v->y * s, v->z * s);
    return out;
}

// A zero-length input gives the zero vector instead of dividing by zero. There is no epsilon, so
// any nonzero length, however tiny, is divided through.
D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v) {
    float len = D3DXVec3Length(v);
    if (len == 0.0f) {
        *out = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    } else {
        *out = D3DXVECTOR3(v->x / len, v->y / len, v->z / len);
    }
    return out;
}

// s = 0 gives a and s = 1 gives b. s is not clamped, so values outside 0..1 extrapolate along the
// line.
D3DXVECTOR3* D3DXVec3Lerp(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b, float s) {
    *out = D3DXVECTOR3(a->x + s * (b->x - a->x), a->y + s * (b->y - a->y), a->z + s * (b->z - a->z));
    return out;
}

// Treats v as (x, y, z, 1), so the fourth row adds the translation. The resulting w is 1 for
// affine matrices and the clip-space w for a projection.
D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
    D3DXVECTOR4 r(v->x * m->_11 + v->y * m->_21 + v->z * m->_31 + m->_41,
                  v->x * m->_12 + v->y * m->_22 + v->z * m->_32 + m->_42,
                  v->x * m->_13 + v->y * m->_23 + v->z * m->_33 + m->_43,
                  v->x * m->_14 + v->y * m->_24 + v->z * m->_34 + m->_44);
    *out = r;
    return out;
}

// Divides by w to bring the point back to w = 1. For affine matrices w is already 1, so the result
// is a plain transformed point.
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
    D3DXVECTOR4 r;
    D3DXVec3Transform(&r, v, m);
    *out = D3DXVECTOR3(r.x / r.w, r.y / r.w, r.z / r.w);
    return out;
}

// Treats v as (x, y, z, 0), so the fourth row is skipped and translation does not move directions.
// The result is not renormalised, so a scaling matrix changes the vector's length.
D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
    D3DXVECTOR3 r(v->x * m->_11 + v->y * m->_21 + v->z * m->_31, v->x * m->_12 + v->y * m->_22 + v->z * m->_32,
                  v->x * m->_13 + v->y * m->_23 + v->z * m->_33);
    *out = r;
    return out;
}

// ---- Matrices ----
D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out) {
    *out = D3DXMATRIX(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    return out;
}

// Exact comparison against 1 on the diagonal and 0 elsewhere, so a rotation composed with its
// inverse can fail this test through rounding alone.
BOOL D3DXMatrixIsIdentity(const D3DXMATRIX* m) {
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            if (m->m[i][j] != (i == j ? 1.0f : 0.0f)) return FALSE;
    return TRUE;
}

// Entry (i, j) is row i of a dotted with column j of b. The temporary r lets out be the same
// object as a or b, and operator*= depends on that.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
    D3DXMATRIX r;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            r.m[i][j] = a->m[i][0] * b->m[0][j] + a->m[i][1] * b->m[1][j] + a->m[i][2] * b->m[2][j] +
                        a->m[i][3] * b->m[3][j];
    *out = r;
    return out;
}

// The temporary r makes an in-place transpose (out == m) work.
D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m) {
    D3DXMATRIX r;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) r.m[i][j] = m->m[j][i];
    *out = r;
    return out;
}

// General inverse by cofactors; null (out untouched) when the determinant is zero.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* mat) {
    // Views the matrix as 16 row-major floats, so a[4*r + c] is m[r][c].
    const float* a = &mat->m[0][0];
    float inv[16];
    // Each inv[k] is a signed 3x3 cofactor, stored transposed so that inv forms the adjugate. For
    // example, inv[4] is the cofactor of a[1], at row 0 and column 1.
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Laplace expansion along row 0, reusing the cofactors already computed for the first column
    // of inv.
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // The determinant is reported before the singular check, so the caller gets it even when the
    // call returns null.
    if (determinant) *determinant = det;
    // Only an exact zero is rejected. Nearly singular matrices still invert and produce very large
    // entries.
    if (det == 0.0f) return nullptr;
    float invDet = 1.0f / det;
    // out is written only after every cofactor has been read from mat, so out may be the same
    // object as mat.
    for (int i = 0; i < 16; i++) (&out->m[0][0])[i] = inv[i] * invDet;
    return out;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z) {
    D3DXMatrixIdentity(out);
    out->_41 = x;
    out->_42 = y;
    out->_43 = z;
    return out;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz) {
    D3DXMatrixIdentity(out);
    out->_11 = sx;
    out->_22 = sy;
    out->_33 = sz;
    return out;
}

// With row vectors, (0,1,0) maps to (0, c, s). At angle pi/2, +Y turns to +Z.
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle) {
    float c = cosf(angle), s = sinf(angle);
    D3DXMatrixIdentity(out);
    out->_22 = c;
    out->_23 = s;
    out->_32 = -s;
    out->_33 = c;
    return out;
}

// (1,0,0) maps to (c, 0, -s) and (0,0,1) maps to (s, 0, c). At pi/2, +X goes to -Z and +Z goes to
// +X.
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle) {
    float c = cosf(angle), s = sinf(angle);
    D3DXMatrixIdentity(out);
    out->_11 = c;
    out->_13 = -s;
    out->_31 = s;
    out->_33 = c;
    return out;
}

// (1,0,0) maps to (c, s, 0). At pi/2, +X turns to +Y.
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle) {
    float c = cosf(angle), s = sinf(angle);
    D3DXMatrixIdentity(out);
    out->_11 = c;
    out->_12 = s;
    out->_21 = -s;
    out->_22 = c;
    return out;
}

// The axis is normalised first, so any nonzero length works. A zero axis normalises to zero, which
// leaves c on the 3x3 diagonal and zeros elsewhere.
D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, float angle) {
    D3DXVECTOR3 v;
    D3DXVec3Normalize(&v, axis);
    float c = cosf(angle), s = sinf(angle), t = 1.0f - c;
    D3DXMatrixIdentity(out);
    out->_11 = t * v.x * v.x + c;
    out->_12 = t * v.x * v.y + s * v.z;
    out->_13 = t * v.x * v.z - s * v.y;
    out->_21 = t * v.x * v.y - s * v.z;
    out->_22 = t * v.y * v.y + c;
    out->_23 = t * v.y * v.z + s * v.x;
    out->_31 = t * v.x * v.z + s * v.y;
    out->_32 = t * v.y * v.z - s * v.x;
    out->_33 = t * v.z * v.z + c;
    return out;
}

// The quaternion is not normalised. A non-unit input therefore adds scaling and shear to the
// rotation. The identity (0,0,0,1) gives the identity matrix.
D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q) {
    float x = q->x, y = q->y, z = q->z, w = q->w;
    D3DXMatrixIdentity(out);
    out->_11 = 1.0f - 2.0f * (y * y + z * z);
    out->_12 = 2.0f * (x * y + z * w);
    out->_13 = 2.0f * (x * z - y * w);
    out->_21 = 2.0f * (x * y - z * w);
    out->_22 = 1.0f - 2.0f * (x * x + z * z);
    out->_23 = 2.0f * (y * z + x * w);
    out->_31 = 2.0f * (x * z + y * w);
    out->_32 = 2.0f * (y * z - x * w);
    out->_33 = 1.0f - 2.0f * (x * x + y * y);
    return out;
}

// Roll about Z first, then pitch about X, then yaw about Y.
D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, float yaw, float pitch, float roll) {
    // The entries equal RotationZ(roll) * RotationX(pitch) * RotationY(yaw) in row-vector order.
    // With yaw = roll = 0 the result reduces exactly to D3DXMatrixRotationX(pitch).
    float sy = sinf(yaw), cy = cosf(yaw);
    float sp = sinf(pitch), cp = cosf(pitch);
    float sr = sinf(roll), cr = cosf(roll);
    D3DXMatrixIdentity(out);
    out->_11 = cr * cy + sr * sp * sy;
    out->_12 = sr * cp;
    out->_13 = -cr * sy + sr * sp * cy;
    out->_21 = -sr * cy + cr * sp * sy;
    out->_22 = cr * cp;
    out->_23 = sr * sy + cr * sp * cy;
    out->_31 = cp * sy;
    out->_32 = -sp;
    out->_33 = cp * cy;
    return out;
}

// z points from eye to at, x = up x z, and y = z x x. The axes sit in the columns, so a point is
// dotted with each axis, and the fourth row subtracts eye's projections so that eye maps to the
// origin. If up is parallel to at - eye, the cross product is zero and both x and y become zero
// vectors.
D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up) {
    D3DXVECTOR3 zaxis, xaxis, yaxis, d;
    D3DXVec3Subtract(&d, at, eye);
    D3DXVec3Normalize(&zaxis, &d);
    D3DXVec3Cross(&d, up, &zaxis);
    D3DXVec3Normalize(&xaxis, &d);
    D3DXVec3Cross(&yaxis, &zaxis, &xaxis);
    *out = D3DXMATRIX(xaxis.x, yaxis.x, zaxis.x, 0.0f, xaxis.y, yaxis.y, zaxis.y, 0.0f, xaxis.z, yaxis.z, zaxis.z,
                      0.0f, -D3DXVec3Dot(&xaxis, eye), -D3DXVec3Dot(&yaxis, eye), -D3DXVec3Dot(&zaxis, eye), 1.0f);
    return out;
}

// Clip depth runs from 0 at the near plane to w at the far plane.
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovy, float aspect, float zn, float zf) {
    // fovy is the full vertical angle in radians, and yScale = cot(fovy / 2). For example, fovy =
    // pi/2 gives yScale 1.
    float yScale = 1.0f / tanf(fovy / 2.0f);
    // aspect is width over height: 4/3 turns yScale 1 into xScale 0.75. For depth with zn = 1 and
    // zf = 101, z' = 1.01z - 1.01, so z = 1 gives 0 and z = 101 gives 101, which equals w.
    float xScale = yScale / aspect;
    *out = D3DXMATRIX(xScale, 0.0f, 0.0f, 0.0f, 0.0f, yScale, 0.0f, 0.0f, 0.0f, 0.0f, zf / (zf - zn), 1.0f, 0.0f,
                      0.0f, -zn * zf / (zf - zn), 0.0f);
    return out;
}

// Centred volume: x in [-w/2, w/2] maps to [-1, 1], and z maps zn to 0 and zf to 1. For example,
// zn = 1 and zf = 11 give z = 1 -> 0.1 - 0.1 = 0 and z = 11 -> 1.1 - 0.1 = 1.
D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float w, float h, float zn, float zf) {
    *out = D3DXMATRIX(2.0f / w, 0.0f, 0.0f, 0.0f, 0.0f, 2.0f / h, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f / (zf - zn), 0.0f,
                      0.0f, 0.0f, zn / (zn - zf), 1.0f);
    return out;
}

// l maps to -1 and r maps to +1. For example, l = 0 and r = 640 send x = 640 to 2 - 1 = 1. Passing
// b = 480 and t = 0 flips y, so y = 0 goes to +1 and y = 480 goes to -1.
D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* out, float l, float r, float b, float t, float zn, float zf) {
    *out = D3DXMATRIX(2.0f / (r - l), 0.0f, 0.0f, 0.0f, 0.0f, 2.0f / (t - b), 0.0f, 0.0f, 0.0f, 0.0f,
                      1.0f / (zf - zn), 0.0f, (l + r) / (l - r), (t + b) / (b - t), zn / (zn - zf), 1.0f);
    return out;
}

// ---- Quaternions ----
D3DXQUATERNION* D3DXQuaternionIdentity(D3DXQUATERNION* out) {
    *out = D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f);
    return out;
}

// A zero quaternion stays all zeros rather than becoming the identity, because the division is
// skipped.
D3DXQUATERNION* D3DXQuaternionNormalize(D3DXQUATERNION* out, const D3DXQUATERNION* q) {
    float len = sqrtf(q->x * q->x + q->y * q->y + q->z * q->z + q->w * q->w);
    if (len == 0.0f) {
        *out = D3DXQUATERNION(0.0f, 0.0f, 0.0f, 0.0f);
    } else {
        *out = D3DXQUATERNION(q->x / len, q->y / len, q->z / len, q->w / len);
    }
    return out;
}

// Spherical interpolation along the shorter arc; nearly parallel inputs fall back to linear blending.
D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* out, const D3DXQUATERNION* a, const D3DXQUATERNION* b,
                                    float t) {
    // The 4D dot product is the cosine of half the angle between the two rotations.
    float dot = a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
    float sign = 1.0f;
    // q and -q describe the same rotation. Negating b's weight when the dot is negative makes the
    // blend take the shorter arc.
    if (dot < 0.0f) {
        dot = -dot;
        sign = -1.0f;
    }
    float wa, wb;
    // Below 1 - cos = 0.001, theta is under about 0.045 radians. There sin(theta) is near zero, so
    // the code switches to linear weights; that branch does not renormalise the result.
    if (1.0f - dot > 0.001f) {
        float theta = acosf(dot);
        float s = sinf(theta);
        // t = 0 gives wa = 1 and wb = 0, which returns a. t = 1 gives wa = 0 and wb = 1, which
        // returns sign * b.
        wa = sinf((1.0f - t) * theta) / s;
        wb = sinf(t * theta) / s;
    } else {
        wa = 1.0f - t;
        wb = t;
    }
    wb *= sign;
    *out = D3DXQUATERNION(wa * a->x + wb * b->x, wa * a->y + wb * b->y, wa * a->z + wb * b->z, wa * a->w + wb * b->w);
    return out;
}

// Assumes the 3x3 block is a pure rotation. Each branch picks the largest of the trace and the
// diagonal entries, so s stays well away from zero; s equals 4 times the component being solved.
D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* out, const D3DXMATRIX* m) {
    float trace = m->_11 + m->_22 + m->_33;
    D3DXQUATERNION q;
    // For example, the identity has trace 3, so s = 4, w = 1 and x = y = z = 0.
    if (trace > 0.0f) {
        float s = sqrtf(trace + 1.0f) * 2.0f;
        q.w = 0.25f * s;
        // For a rotation matrix, _23 - _32 = 4wx, so dividing by s = 4w leaves x. The other two
        // lines work the same way.
        q.x = (m->_23 - m->_32) / s;
        q.y = (m->_31 - m->_13) / s;
        q.z = (m->_12 - m->_21) / s;
    } else if (m->_11 > m->_22 && m->_11 > m->_33) {
        float s = sqrtf(1.0f + m->_11 - m->_22 - m->_33) * 2.0f;
        q.w = (m->_23 - m->_32) / s;
        q.x = 0.25f * s;
        q.y = (m->_12 + m->_21) / s;
        q.z = (m->_31 + m->_13) / s;
    } else if (m->_22 > m->_33) {
        float s = sqrtf(1.0f + m->_22 - m->_11 - m->_33) * 2.0f;
        q.w = (m->_31 - m->_13) / s;
        q.x = (m->_12 + m->_21) / s;
        q.y = 0.25f * s;
        q.z = (m->_23 + m->_32) / s;
    } else {
        float s = sqrtf(1.0f + m->_33 - m->_11 - m->_22) * 2.0f;
        q.w = (m->_12 - m->_21) / s;
        q.x = (m->_31 + m->_13) / s;
        q.y = (m->_23 + m->_32) / s;
        q.z = 0.25f * s;
    }
    *out = q;
    return out;
}
