// D3DX 9: math, sprite and font, meshes, textures, hierarchies and animation.
#pragma once

#include "compat/d3d/d3d9.h"
#include "compat/d3dx/d3dx9math.h"
#include "compat/d3dx/d3dx9core.h"
#include "compat/d3dx/d3dx9mesh.h"
#include "compat/d3dx/d3dx9tex.h"
#include "compat/d3dx/d3dx9anim.h"
