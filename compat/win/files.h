// Opening the game's data files: the project's own opener, which every loader (pictures, .x files,
// waves, blueprints) goes through.
#pragma once

#include <cstdio>

// Opens a game path for reading: resolved by ResolveGamePath (compat/win/win32.h), and only when it is a
// regular file. A folder, a named pipe, a device or a socket is refused at once, never waited on
// (opening a pipe to read would wait for a writer). Returns a blocking, read-only, close-on-exec
// descriptor, or -1 with errno set (ENOENT when the file is missing, EISDIR for a folder, ENODEV for
// anything else that is no regular file).
int OpenGameFile(const char* gamePath);
// The same opened as a stdio stream for binary reading, or null.
FILE* OpenGameFileStream(const char* gamePath);
