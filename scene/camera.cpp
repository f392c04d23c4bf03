// Camera helpers: the eye around a look point, and the skill camera's step toward its goal.
#include "match/match.h"
#include "scene/draw_device.h"
#include "scene/scene.h"

void CameraPosition(_CAMERA* TmpCamera, D3DXVECTOR3 LookPos) {
    D3DXMATRIX turn;
    D3DXMatrixRotationYawPitchRoll(&turn, (float)TmpCamera->Degree_Y * DEG_TO_RAD, 0.0f, 0.0f);
    D3DXVECTOR3 offset = TmpCamera->Pos;
    D3DXVec3TransformCoord(&TmpCamera->Pos, &offset, &turn);
    TmpCamera->Pos += LookPos;
}

void MoveToPoint(D3DXVECTOR3* MyPos, D3DXVECTOR3 GoalPos, int32_t* Degree_Y) {
    D3DXVECTOR3 diff = GoalPos - *MyPos;
    D3DXVECTOR3 step;
    D3DXVec3Normalize(&step, &diff);
    step *= 0.9f;
    MyPos->x += step.x;
    MyPos->z += step.z;
    int32_t heading = GetDegree(GoalPos, *MyPos);
    if (heading < 0) heading += 360;
    if (heading > 360) heading -= 360;
    *Degree_Y = heading;
}
