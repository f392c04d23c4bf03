// The lines every loader writes for a data file it tried to load and could not use.
#pragma once

#include "compat/win/win32.h"

// Why a data file the game tried to load goes unused.
enum FILE_FAULT {
    FILE_UNREAD,   // missing, a folder or pipe, damaged or not of its kind: "could not read"
    FILE_REFUSED,  // read, but the device refused what it holds: "could not use"
};

// The one place that names such a file: one line on stderr per failed load, "Brickmoor: could not read
// PATH" or "Brickmoor: could not use PATH", PATH as the game asked for the file. The game's own
// messages name no file; this line says which one and why. A load that names no file (a null or empty
// path, as a material without a picture) writes nothing.
void NameUnusableFile(const char* path, FILE_FAULT fault);

// The fault a failed D3DX load means: D3DXERR_INVALIDDATA when the file could not be read or parsed,
// any other failure the device (or the memory behind it) refused what was read.
FILE_FAULT D3DXLoadFault(HRESULT hr);
