// Flexible vertex format layout.
#include "compat/d3d/fvf.h"

namespace d3dcompat {

// Offsets are assigned by walking the components in their fixed order and adding each one's size
// to a running offset. For example, an XYZ position with a normal, a diffuse colour and one
// texture set whose size bits are 0 gives position 0, normal 12, diffuse 24, tex[0] 28 and a
// stride of 36.
FvfLayout FvfLayoutOf(DWORD fvf) {
    FvfLayout l;
    l.positionType = fvf & D3DFVF_POSITION_MASK;
    UINT off = 0;
    bool knownPosition = true;
    switch (l.positionType) {
        case D3DFVF_XYZ: off = 12; break;
        case D3DFVF_XYZRHW:
        case D3DFVF_XYZW: off = 16; break;
        // Blend types leave the offset at zero here; the block below places the position and the
        // beta floats.
        case D3DFVF_XYZB1: l.blendCount = 1; break;
        case D3DFVF_XYZB2: l.blendCount = 2; break;
        case D3DFVF_XYZB3: l.blendCount = 3; break;
        case D3DFVF_XYZB4: l.blendCount = 4; break;
        case D3DFVF_XYZB5: l.blendCount = 5; break;
        default: knownPosition = false; break;
    }
    if (l.blendCount) {
        l.blend = 12;
        // The three position floats come first, then one float per beta. For example, XYZB3 puts
        // blend at 12 and the next component at 24.
        off = 12 + 4 * l.blendCount;
    }
    // The offset is still zero only for an unknown position type, so position stays -1 there.
    if (off) l.position = 0;
    // The optional components in the order they follow the position, with their sizes.
    static const struct {
        DWORD flag;
        int FvfLayout::*offset;
        UINT size;
    } kParts[] = {{D3DFVF_NORMAL, &FvfLayout::normal, 12},
                  {D3DFVF_PSIZE, &FvfLayout::psize, 4},
                  {D3DFVF_DIFFUSE, &FvfLayout::diffuse, 4},
                  {D3DFVF_SPECULAR, &FvfLayout::specular, 4}};
    for (const auto& part : kParts) {
        if (!(fvf & part.flag)) continue;
        l.*part.offset = (int)off;
        off += part.size;
    }
    UINT count = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    // Clamping keeps the loop inside the eight-entry arrays, and valid below reports that sets
    // were dropped.
    l.texCount = count < kMaxTextureSets ? count : kMaxTextureSets;
    for (UINT i = 0; i < l.texCount; ++i) {
        // Two size bits per set from bit 16: 0 two floats, 1 three, 2 four, 3 one.
        static const UINT kFloats[4] = {2, 3, 4, 1};
        l.tex[i] = (int)off;
        // For example, size bits 1 for set 0 give three floats, so that set takes 12 bytes.
        l.texSize[i] = kFloats[(fvf >> (16 + 2 * i)) & 3];
        off += 4 * l.texSize[i];
    }
    l.stride = off;
    l.valid = knownPosition && count <= kMaxTextureSets;
    return l;
}

}  // namespace d3dcompat
