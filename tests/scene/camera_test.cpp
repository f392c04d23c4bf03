// The camera helpers: the eye offset turned by the yaw, and the skill camera's step toward a goal.
#include <gtest/gtest.h>

#include "scene/scene.h"

namespace {

TEST(CameraPosition, TurnsTheOffsetByTheYawAndMovesItToTheLookPoint) {
    struct Case {
        int32_t yaw;
        D3DXVECTOR3 look;
        D3DXVECTOR3 eye;
    };
    const Case cases[] = {
        {0, {1, 2, 3}, {1, 5, -12}},
        {90, {1, 2, 3}, {-14, 5, 3}},
        {180, {0, 0, 0}, {0, 3, 15}},
        {-90, {0, 0, 0}, {15, 3, 0}},
    };
    for (const Case& c : cases) {
        _CAMERA cam = {};
        cam.Pos = D3DXVECTOR3(0, 3, -15);
        cam.Degree_Y = c.yaw;
        CameraPosition(&cam, c.look);
        EXPECT_NEAR(cam.Pos.x, c.eye.x, 1e-4f) << "yaw " << c.yaw;
        EXPECT_NEAR(cam.Pos.y, c.eye.y, 1e-4f) << "yaw " << c.yaw;
        EXPECT_NEAR(cam.Pos.z, c.eye.z, 1e-4f) << "yaw " << c.yaw;
        EXPECT_EQ(cam.Degree_Y, c.yaw);
    }
}

TEST(MoveToPoint, StepsPointNineInXAndZOnlyAlongTheFullDifference) {
    D3DXVECTOR3 pos(0, 0, 0);
    int32_t heading = -1;
    MoveToPoint(&pos, D3DXVECTOR3(3, 4, 0), &heading);
    // The 3-D direction is (0.6, 0.8, 0); only its x and z are used, so y stays.
    EXPECT_NEAR(pos.x, 0.54f, 1e-5f);
    EXPECT_EQ(pos.y, 0.0f);
    EXPECT_EQ(pos.z, 0.0f);
    EXPECT_GE(heading, 0);
    EXPECT_LE(heading, 360);
}

TEST(MoveToPoint, OvershootsAGoalCloserThanTheStepAndSurvivesAGoalItStandsOn) {
    D3DXVECTOR3 pos(0, 0, 0);
    int32_t heading = 0;
    MoveToPoint(&pos, D3DXVECTOR3(0, 0, 0.5f), &heading);
    EXPECT_NEAR(pos.z, 0.9f, 1e-6f);

    D3DXVECTOR3 still(2, 1, 2);
    MoveToPoint(&still, D3DXVECTOR3(2, 1, 2), &heading);
    EXPECT_EQ(still, D3DXVECTOR3(2, 1, 2));
}

}  // namespace
