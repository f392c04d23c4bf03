// D3DX meshes, buffers, intersection, bounding spheres, skin information.
#pragma once
