// The line every loader writes for a data file it could not read.
#pragma once

// Writes "Brickmoor: could not read PATH" on stderr, PATH as the game asked for the file. The game's
// own messages name no file; this line says which one is missing or damaged.
void NameUnreadFile(const char* path);
