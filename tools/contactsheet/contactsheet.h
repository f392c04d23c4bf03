// Renders of the game's meshes and character motions, drawn through the game's own device.
#pragma once

#include <string>

#include "compat/d3dx/d3dx9math.h"
#include "platform/model.h"

// What one render showed: its picture and the bounding sphere it was framed by.
struct ContactShot {
    std::string png;
    D3DXVECTOR3 Centre;
    float Radius;
};

// Both need the holder's device. Each draws one lit frame framed by the subject's bounding sphere and saves
// the back buffer to png; false (with the reason on stderr) when nothing could be drawn or saved.
bool RenderMeshShot(LPCSTR FName, const std::string& png, ContactShot* Shot);
// Poses the character in the middle of motion MotionNo (of MotionNum) and draws it.
bool RenderPoseShot(CD3DXObject* Object, DWORD MotionNo, DWORD MotionNum, const std::string& png, ContactShot* Shot);

// Creates the window and device as the game does, renders every static mesh the game loads and both characters
// in each motion into OutDir, writes OutDir/index.txt and releases everything. Returns the number of failures.
int RunContactSheet(const std::string& OutDir);
