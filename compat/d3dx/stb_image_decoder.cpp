// The picture decoder itself: stb_image for BMP only, reading through callbacks. Every picture the game
// names is a BMP; the decoders of other formats are left out, so a file in any of them is refused.
// Kept in its own translation unit, so the third-party code is compiled once and apart from ours.
#include "compat/d3d/d3d_internal.h"

#define STB_IMAGE_IMPLEMENTATION
// The decoder refuses what no texture could hold, even where a caller forgot to ask first.
#define STBI_MAX_DIMENSIONS ((int)d3dcompat::kMaxTextureSize)
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image.h>
#pragma GCC diagnostic pop
