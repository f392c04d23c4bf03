// Sphere contact, headings, ray tests against placed meshes, bounding spheres.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "harness.h"

namespace {

_SPHERE Sphere(D3DXVECTOR3 pos, float radius) {
    _SPHERE s;
    memset(static_cast<void*>(&s), 0, sizeof(s));
    s.Pos = pos;
    s.Radius = radius;
    return s;
}

TEST(Collision, TouchingAtExactlyTheRadiiSum) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        D3DXVECTOR3 a, b;
        float ra, rb;
        int expected;
    } cases[] = {
        {{0, 0, 0}, {3, 0, 0}, 1, 2, 1},         // exactly the sum apart
        {{0, 0, 0}, {3.01f, 0, 0}, 1, 2, 0},     // a hundredth further
        {{1, 2, 3}, {1, 2, 3}, 0, 0, 1},         // radius 0: only the same point
        {{0, 0, 0}, {0.001f, 0, 0}, 0, 0, 0},
        {{0, 0, 0}, {nan, 0, 0}, 5, 5, 0},       // no number never touches
        {{0, 0, 0}, {0, 2, 2}, 1.5f, 1.5f, 1},   // all three axes count
    };
    for (const Case& c : cases) {
        _SPHERE a = Sphere(c.a, c.ra), b = Sphere(c.b, c.rb);
        EXPECT_EQ(Collision(&a, &b), c.expected) << c.b.x << " " << c.b.y;
        EXPECT_EQ(Collision(&b, &a), c.expected);
    }
}

TEST(GetDegree, HeadingsInWholeDegrees) {
    struct Case {
        D3DXVECTOR3 from, to;
        int expected;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 10}, 0},
        {{0, 0, 0}, {10, 0, 0}, 90},  // straight to the side is a whole right angle
        {{0, 0, 0}, {-10, 0, 0}, -90},
        {{0, 0, 0}, {0, 0, -10}, -180},  // straight behind is -180, never 180
        {{0, 0, 0}, {0, 0, 0}, -90},     // a point to itself
        {{0, 0, 0}, {3, 0, 4}, 36},      // truncated toward zero from 36.87
        {{0, 0, 0}, {-3, 0, 4}, -36},
        {{5, 1, 5}, {15, 1, 5}, 90},
        {{0, 0, 0}, {0, 5, 5}, -45},     // height pulls the heading toward 90
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetDegree(c.from, c.to), c.expected) << c.to.x << "," << c.to.y << "," << c.to.z;
}

TEST(GetDegree, PositionWithoutANumberGivesAHeading) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    int h = GetDegree(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(nan, 0, 0));
    EXPECT_GE(h, -180);
    EXPECT_LE(h, 180);
}

TEST(GetTurnCharaMatrix, TurnThenMove) {
    _CHARA c;
    memset(static_cast<void*>(&c), 0, sizeof(c));
    c.Degree_Y = 90;
    c.Pos = D3DXVECTOR3(1, 2, 3);
    D3DXMATRIX m;
    GetTurnCharaMatrix(&m, c);
    D3DXVECTOR3 ahead(0, 0, 1), out;
    D3DXVec3TransformCoord(&out, &ahead, &m);
    EXPECT_NEAR(out.x, 2.0f, 1e-5f);
    EXPECT_NEAR(out.y, 2.0f, 1e-5f);
    EXPECT_NEAR(out.z, 3.0f, 1e-5f);
}

class MeshGeometry : public ::testing::Test {
protected:
    void TearDown() override { harness::Put(&mesh_, nullptr); }
    XFILE mesh_;
};

TEST_F(MeshGeometry, RayHitsAPlacedMeshAtTheWorldDistance) {
    // Top face at mesh height 2, placed 3 higher: a ray from 10 down meets it at 5.
    harness::Put(&mesh_, harness::MakeBox(D3DXVECTOR3(-1, 0, -1), D3DXVECTOR3(1, 2, 1)));
    D3DXMATRIX place;
    D3DXMatrixTranslation(&place, 0, 3, 0);
    float dist = 123.0f;
    EXPECT_EQ(Ray_PosToMesh(D3DXVECTOR3(0, 10, 0), D3DXVECTOR3(0, -5, 0), place, mesh_, &dist), 1);
    EXPECT_NEAR(dist, 5.0f, 1e-4f);

    // Beside the mesh: a miss leaves the distance as it was.
    dist = 123.0f;
    EXPECT_EQ(Ray_PosToMesh(D3DXVECTOR3(5, 10, 0), D3DXVECTOR3(0, -1, 0), place, mesh_, &dist), 0);
    EXPECT_EQ(dist, 123.0f);
}

TEST_F(MeshGeometry, RayThroughATurnedMeshIsMeasuredInWorldUnits) {
    harness::Put(&mesh_, harness::MakeBox(D3DXVECTOR3(-1, -1, -1), D3DXVECTOR3(1, 1, 1)));
    D3DXMATRIX rot, trans, place;
    D3DXMatrixRotationY(&rot, 90 * 0.017453292f);
    D3DXMatrixTranslation(&trans, 5, 0, 0);
    D3DXMatrixMultiply(&place, &rot, &trans);
    float dist = 0;
    EXPECT_EQ(Ray_PosToMesh(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(2, 0, 0), place, mesh_, &dist), 1);
    EXPECT_NEAR(dist, 4.0f, 1e-4f);
    // From inside the box the far face is met.
    EXPECT_EQ(Ray_PosToMesh(D3DXVECTOR3(5, 0, 0), D3DXVECTOR3(0, -1, 0), place, mesh_, &dist), 1);
    EXPECT_NEAR(dist, 1.0f, 1e-4f);
}

TEST_F(MeshGeometry, AbsentMeshNeverHitsAndBuildsNoSphere) {
    float dist = 7.0f;
    D3DXMATRIX id;
    D3DXMatrixIdentity(&id);
    EXPECT_EQ(Ray_PosToMesh(D3DXVECTOR3(0, 10, 0), D3DXVECTOR3(0, -1, 0), id, mesh_, &dist), 0);
    EXPECT_EQ(dist, 7.0f);

    _SPHERE s = Sphere(D3DXVECTOR3(4, 5, 6), 9.0f);
    s.Center = D3DXVECTOR3(1, 1, 1);
    _SPHERE before = s;
    EXPECT_TRUE(FAILED(CreateSphere(&mesh_, &s)));
    EXPECT_EQ(memcmp(&s, &before, sizeof(s)), 0);
}

TEST_F(MeshGeometry, BoundingSphereOfACube) {
    harness::Put(&mesh_, harness::MakeBox(D3DXVECTOR3(-1, -1, -1), D3DXVECTOR3(1, 1, 1)));
    _SPHERE s = Sphere(D3DXVECTOR3(7, 8, 9), 0);
    EXPECT_EQ(CreateSphere(&mesh_, &s), 1);
    EXPECT_NEAR(s.Radius, sqrtf(3.0f), 1e-5f);
    EXPECT_NEAR(s.Center.x, 0.0f, 1e-6f);
    EXPECT_NEAR(s.Center.y, 0.0f, 1e-6f);
    EXPECT_NEAR(s.Center.z, 0.0f, 1e-6f);
    EXPECT_EQ(s.Pos, D3DXVECTOR3(7, 8, 9));  // the world centre is the owner's business
}

}  // namespace
