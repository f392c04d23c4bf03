#include "platform/unread.h"

#include <cstdio>

void NameUnreadFile(const char* path) { std::fprintf(stderr, "Brickmoor: could not read %s\n", path ? path : ""); }
