// Where each component of a flexible-vertex-format vertex sits, for the device, meshes and D3DX.
#pragma once

#include "compat/d3d/d3d9.h"

namespace d3dcompat {

constexpr UINT kMaxTextureSets = 8;

// Byte offsets of a vertex's components (-1 where the format has none) and the vertex's size.
// valid is false for an unknown position type or more than eight texture coordinate sets; the
// stride still counts every component the format names (the first eight sets at most).
struct FvfLayout {
    bool valid = false;
    DWORD positionType = 0;  // fvf & D3DFVF_POSITION_MASK
    int position = -1;
    int blend = -1;  // the beta floats of XYZB1 to XYZB5
    UINT blendCount = 0;
    int normal = -1, psize = -1, diffuse = -1, specular = -1;
    UINT texCount = 0;
    int tex[kMaxTextureSets] = {-1, -1, -1, -1, -1, -1, -1, -1};
    UINT texSize[kMaxTextureSets] = {};  // floats per set, 1 to 4
    UINT stride = 0;

    // Positions that the world, view and projection transforms still apply to (XYZ, XYZB1 to XYZB5).
    bool Untransformed() const {
        return valid && positionType != D3DFVF_XYZRHW && positionType != D3DFVF_XYZW;
    }
};

FvfLayout FvfLayoutOf(DWORD fvf);

}  // namespace d3dcompat
