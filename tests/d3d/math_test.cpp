// D3DX math against hand-computed values, in single precision.
#include <gtest/gtest.h>

#include <cmath>

#include "compat/d3dx/d3dx9math.h"

namespace {

void ExpectMatrixNear(const D3DXMATRIX& m, const float (&want)[16], float tol = 1e-6f) {
    for (int i = 0; i < 16; i++) EXPECT_NEAR((&m._11)[i], want[i], tol) << "element " << i / 4 + 1 << i % 4 + 1;
}

TEST(D3DXMath, YawPitchRollAppliesRollThenPitchThenYaw) {
    // Each single angle matches its own axis rotation, and the triple is RotZ x RotX x RotY.
    const float yaw = 0.7f, pitch = -0.4f, roll = 1.1f;
    D3DXMATRIX ypr, rz, rx, ry;
    D3DXMatrixRotationYawPitchRoll(&ypr, yaw, pitch, roll);
    D3DXMatrixRotationZ(&rz, roll);
    D3DXMatrixRotationX(&rx, pitch);
    D3DXMatrixRotationY(&ry, yaw);
    D3DXMATRIX want = rz * rx * ry;
    ExpectMatrixNear(ypr, {want._11, want._12, want._13, want._14, want._21, want._22, want._23, want._24, want._31,
                           want._32, want._33, want._34, want._41, want._42, want._43, want._44});
    // The other order differs, so the test can tell them apart.
    D3DXMATRIX wrong = ry * rx * rz;
    EXPECT_GT(fabsf(wrong._12 - ypr._12) + fabsf(wrong._31 - ypr._31), 0.1f);

    // Yaw 90 degrees turns +z to +x: heading 0 faces +z, 90 faces +x.
    D3DXMatrixRotationYawPitchRoll(&ypr, 90 * 0.017453292f, 0.0f, 0.0f);
    D3DXVECTOR3 v(0, 0, 1), out;
    D3DXVec3TransformCoord(&out, &v, &ypr);
    EXPECT_NEAR(out.x, 1.0f, 1e-6f);
    EXPECT_NEAR(out.z, 0.0f, 1e-6f);
    // cos of the float radian is a tiny negative residue, not zero.
    EXPECT_NE(out.z, 0.0f);
}

TEST(D3DXMath, AxisRotationsFollowRowVectorConvention) {
    D3DXMATRIX m;
    D3DXVECTOR3 out, v(1, 0, 0);
    D3DXMatrixRotationZ(&m, 1.5707964f);  // (x, y) -> (-y, x)
    D3DXVec3TransformCoord(&out, &v, &m);
    EXPECT_NEAR(out.x, 0.0f, 1e-6f);
    EXPECT_NEAR(out.y, 1.0f, 1e-6f);
    D3DXMatrixRotationX(&m, 1.5707964f);  // y -> z
    v = D3DXVECTOR3(0, 1, 0);
    D3DXVec3TransformCoord(&out, &v, &m);
    EXPECT_NEAR(out.z, 1.0f, 1e-6f);
    D3DXVECTOR3 axis(0, 2, 0);
    D3DXMATRIX ra, ry;
    D3DXMatrixRotationAxis(&ra, &axis, 0.8f);
    D3DXMatrixRotationY(&ry, 0.8f);
    ExpectMatrixNear(ra, {ry._11, ry._12, ry._13, 0, ry._21, ry._22, ry._23, 0, ry._31, ry._32, ry._33, 0, 0, 0, 0, 1});
}

TEST(D3DXMath, LookAtLH) {
    // Eye at (0, 0, -10) looking at the origin: identity axes, translation +10 on z.
    D3DXVECTOR3 eye(0, 0, -10), at(0, 0, 0), up(0, 1, 0);
    D3DXMATRIX m;
    D3DXMatrixLookAtLH(&m, &eye, &at, &up);
    ExpectMatrixNear(m, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 10, 1});
    // Eye at (10, 0, 0) looking at the origin, hand-computed:
    // z = (-1, 0, 0); x = normalise(up x z) = (0, 0, 1); y = z x x = (0, 1, 0).
    eye = D3DXVECTOR3(10, 0, 0);
    D3DXMatrixLookAtLH(&m, &eye, &at, &up);
    ExpectMatrixNear(m, {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 10, 1});
    // A point in front of the eye lands on +z of view space.
    D3DXVECTOR3 p(5, 0, 0), out;
    D3DXVec3TransformCoord(&out, &p, &m);
    EXPECT_NEAR(out.z, 5.0f, 1e-5f);
}

TEST(D3DXMath, PerspectiveFovLHMapsNearToZeroAndFarToOne) {
    D3DXMATRIX m;
    D3DXMatrixPerspectiveFovLH(&m, 1.0471976f, 1.3333334f, 1.0f, 1000.0f);
    float yS = 1.0f / tanf(1.0471976f / 2.0f);  // 1.7320508
    ExpectMatrixNear(m, {yS / 1.3333334f, 0, 0, 0, 0, yS, 0, 0, 0, 0, 1000.0f / 999.0f, 1, 0, 0,
                         -1000.0f / 999.0f, 0});
    EXPECT_NEAR(m._22, 1.7320508f, 1e-6f);
    D3DXVECTOR3 n(0, 0, 1), f(0, 0, 1000), out;
    D3DXVec3TransformCoord(&out, &n, &m);
    EXPECT_NEAR(out.z, 0.0f, 1e-6f);
    D3DXVec3TransformCoord(&out, &f, &m);
    EXPECT_NEAR(out.z, 1.0f, 1e-6f);
}

TEST(D3DXMath, TransformCoordDividesByW) {
    // The summed count-down matrix: scaling (0.5, 0.5, 1) plus translation (-488, 337, 0) has w = 2.
    D3DXMATRIX s, t;
    D3DXMatrixScaling(&s, 0.5f, 0.5f, 1.0f);
    D3DXMatrixTranslation(&t, -488.0f, 337.0f, 0.0f);
    D3DXMATRIX sum = s + t;
    EXPECT_EQ(sum._44, 2.0f);
    D3DXVECTOR3 v(100, 200, 0), out;
    D3DXVec3TransformCoord(&out, &v, &sum);
    EXPECT_FLOAT_EQ(out.x, (1.5f * 100 - 488) / 2);
    EXPECT_FLOAT_EQ(out.y, (1.5f * 200 + 337) / 2);
    D3DXVec3TransformNormal(&out, &v, &t);  // normals ignore translation
    EXPECT_EQ(out, v);
}

TEST(D3DXMath, NormalizeOfZeroIsZero) {
    D3DXVECTOR3 zero(0, 0, 0), out(5, 5, 5);
    D3DXVec3Normalize(&out, &zero);
    EXPECT_EQ(out, zero);
    D3DXVECTOR3 v(1, -1, -2);
    D3DXVec3Normalize(&out, &v);
    EXPECT_NEAR(out.x, 0.40824829f, 1e-6f);
    EXPECT_NEAR(out.z, -0.81649658f, 1e-6f);
    EXPECT_NEAR(D3DXVec3Length(&out), 1.0f, 1e-6f);
}

TEST(D3DXMath, SinglePrecisionTruncations) {
    // Degrees from acos in float: the product rounds to exactly 90 and 180 only in single precision.
    struct Case {
        float cosine;
        int degrees;
    } cases[] = {{0.0f, 90}, {-1.0f, 180}, {1.0f, 0}};
    for (const Case& c : cases) {
        float deg = acosf(c.cosine) * 57.295776f;
        EXPECT_EQ((int)deg, c.degrees) << c.cosine;
    }
    D3DXVECTOR3 a(0, 0, 1), b(1, 0, 0);
    EXPECT_EQ((int)(acosf(D3DXVec3Dot(&a, &b)) * 57.295776f), 90);
}

TEST(D3DXMath, MultiplyInverseAndAliasing) {
    D3DXMATRIX r, t, m, inv, prod;
    D3DXMatrixRotationYawPitchRoll(&r, 0.3f, 0.2f, 0.1f);
    D3DXMatrixTranslation(&t, 3, -4, 5);
    m = r * t;
    ASSERT_NE(D3DXMatrixInverse(&inv, nullptr, &m), nullptr);
    D3DXMatrixMultiply(&prod, &m, &inv);
    ExpectMatrixNear(prod, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 1e-5f);
    // out may alias an input.
    D3DXMATRIX alias = r;
    D3DXMatrixMultiply(&alias, &alias, &t);
    EXPECT_EQ(alias, m);
    // A singular matrix gives null and reports a zero determinant.
    D3DXMATRIX zero;
    D3DXMatrixScaling(&zero, 1, 0, 1);
    float det = 1;
    EXPECT_EQ(D3DXMatrixInverse(&inv, &det, &zero), nullptr);
    EXPECT_EQ(det, 0.0f);
    D3DXMATRIX id;
    D3DXMatrixIdentity(&id);
    EXPECT_TRUE(D3DXMatrixIsIdentity(&id));
    EXPECT_FALSE(D3DXMatrixIsIdentity(&t));
}

TEST(D3DXMath, OrthoOffCenterMapsRectangleToClipSquare) {
    D3DXMATRIX m;
    D3DXMatrixOrthoOffCenterLH(&m, 512, 1024, 768, 0, 0, 1);
    D3DXVECTOR3 tl(512, 0, 0), br(1024, 768, 1), out;
    D3DXVec3TransformCoord(&out, &tl, &m);
    EXPECT_NEAR(out.x, -1, 1e-6f);
    EXPECT_NEAR(out.y, 1, 1e-6f);
    D3DXVec3TransformCoord(&out, &br, &m);
    EXPECT_NEAR(out.x, 1, 1e-6f);
    EXPECT_NEAR(out.y, -1, 1e-6f);
    EXPECT_NEAR(out.z, 1, 1e-6f);
}

TEST(D3DXMath, QuaternionsMatchAxisRotations) {
    D3DXMATRIX ry, mq;
    D3DXMatrixRotationY(&ry, 0.6f);
    D3DXQUATERNION q, id, half;
    D3DXQuaternionRotationMatrix(&q, &ry);
    D3DXMatrixRotationQuaternion(&mq, &q);
    ExpectMatrixNear(mq, {ry._11, ry._12, ry._13, 0, ry._21, ry._22, ry._23, 0, ry._31, ry._32, ry._33, 0, 0, 0, 0, 1},
                     1e-5f);
    D3DXQuaternionIdentity(&id);
    D3DXQuaternionSlerp(&half, &id, &q, 0.5f);
    D3DXMatrixRotationQuaternion(&mq, &half);
    D3DXMatrixRotationY(&ry, 0.3f);
    EXPECT_NEAR(mq._13, ry._13, 1e-5f);
    EXPECT_NEAR(mq._11, ry._11, 1e-5f);
}

TEST(D3DXMath, ColorConversions) {
    D3DXCOLOR c(0x80FF4000u);
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    EXPECT_FLOAT_EQ(c.g, 64 / 255.0f);
    EXPECT_FLOAT_EQ(c.a, 128 / 255.0f);
    EXPECT_EQ((D3DCOLOR)c, 0x80FF4000u);
    EXPECT_EQ((D3DCOLOR)D3DXCOLOR(2.0f, -1.0f, 0.5f, 1.0f), 0xFFFF0080u);
}

}  // namespace
