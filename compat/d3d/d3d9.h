// Direct3D 9 on OpenGL: device, textures, states.
#pragma once
