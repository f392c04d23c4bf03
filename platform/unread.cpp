/*
 * Writes the single stderr line naming a data file a load could not use, and classifies D3DX load
 * failures.
 */
#include "platform/unread.h"

#include <cstdio>

#include "compat/d3dx/d3dx9mesh.h"

void NameUnusableFile(const char* path, FILE_FAULT fault) {
    if (!path || !*path) return;
    std::fprintf(stderr, "Brickmoor: could not %s %s\n", fault == FILE_UNREAD ? "read" : "use", path);
}

FILE_FAULT D3DXLoadFault(HRESULT hr) { return hr == D3DXERR_INVALIDDATA ? FILE_UNREAD : FILE_REFUSED; }
